// Issues through the dispatcher, with the JSON the page sends.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "harness.h"
#include "repositories/repos.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// Sends the fields under the `newIssue` key and returns the successful reply value.
Json create(Backend& b, const Json& fields) { return b.ok("create_issue", {{"newIssue", fields}}); }

// The given status "closed" is ignored: a new issue always starts "open", priority defaults to
// "medium", the first number is 1, and updated_at equals created_at.
TEST(Issues, CreateAnswersTheStoredIssueInBothInputForms) {
  Backend b;
  const std::string test = make_test(b);
  const Json i = create(b, {{"test_id", test}, {"title", "Crash on save"}, {"status", "closed"}});
  EXPECT_EQ(i.dump(), Json({{"id", i["id"]},
                            {"test_id", test},
                            {"number", 1},
                            {"title", "Crash on save"},
                            {"description", nullptr},
                            {"status", "open"},
                            {"priority", "medium"},
                            {"screenshot_id", nullptr},
                            {"recording_id", nullptr},
                            {"created_at", i["created_at"]},
                            {"updated_at", i["created_at"]}})
                          .dump());
  // Fetching by id and fetching by number both return exactly the reply that create gave.
  EXPECT_EQ(b.ok("get_issue", {{"id", i["id"]}}), i);
  EXPECT_EQ(b.ok("get_issue_by_number", {{"number", 1}}), i);

  // Array form order: test_id, title, description, priority, screenshot_id, recording_id.
  const Json a =
      b.ok("create_issue",
           Json::parse(R"({"newIssue": [null, "Typo", "in the footer", "", null, null]})"));
  EXPECT_TRUE(a["test_id"].is_null());
  EXPECT_EQ(a["description"], "in the footer");
  EXPECT_EQ(a["priority"], "");  // an empty priority is stored as given
  EXPECT_EQ(a["number"], 2);
  // A null priority falls back to "medium", while the empty text above is kept as it is.
  EXPECT_EQ(create(b, {{"title", "t"}, {"priority", nullptr}})["priority"], "medium");
  EXPECT_EQ(create(b, {{"title", "t"}, {"priority", "high"}})["priority"], "high");
}

// Numbers are shared by all tests in the database. A new issue gets the current highest number
// plus one, so deleting number 4 frees 4 again (highest 3, plus 1), while deleting number 2 leaves
// the highest at 4 and the next issue gets 5.
TEST(Issues, NumbersRunOverTheWholeDatabaseAndOnlyTheTopNumberIsReused) {
  Backend b;
  const std::string t1 = make_test(b, "one");
  const std::string t2 = make_test(b, "two");
  create(b, {{"test_id", t1}, {"title", "a"}});
  const Json second = create(b, {{"test_id", t1}, {"title", "b"}});
  EXPECT_EQ(create(b, {{"test_id", t2}, {"title", "c"}})["number"], 3);
  const Json fourth = create(b, {{"title", "no test"}});
  EXPECT_EQ(fourth["number"], 4);

  EXPECT_EQ(b.ok("delete_issue", {{"id", fourth["id"]}}), nullptr);
  EXPECT_EQ(create(b, {{"title", "d"}})["number"], 4);  // the highest was deleted: reused
  b.ok("delete_issue", {{"id", second["id"]}});
  EXPECT_EQ(create(b, {{"title", "e"}})["number"], 5);  // a lower one was deleted: gap stays
  // The list is ordered by number, highest first.
  EXPECT_EQ(values_of<int>(b.ok("list_issues", {{"filter", Json::object()}}), "number"),
            (std::vector<int>{5, 4, 3, 1}));
}

// Argument errors, missing rows and foreign-key failures all come back as errors. Afterwards only
// the one stored issue remains, and the next number is 2, so no refused create took a number.
TEST(Issues, BadArgumentsMissingRowsAndForeignKeysAreRefusedAndStoreNothing) {
  Backend b;
  const std::string test = make_test(b);
  const std::string id = create(b, {{"test_id", test}, {"title", "kept"}})["id"];
  const Json before = b.ok("get_issue", {{"id", id}});
  const std::string upd = "invalid args `updates` for command `update_issue`: ";
  const std::string neu = "invalid args `newIssue` for command `create_issue`: ";
  const std::string fil = "invalid args `filter` for command `list_issues`: ";
  // Every argument error text begins with the offending key and command in backticks.
  const std::string num = "invalid args `number` for command `get_issue_by_number`: ";
  const std::vector<Refusal> cases = {
      {"create_issue", "{}", neu + "command create_issue missing required key newIssue"},
      {"create_issue", R"({"newIssue": null})",
       neu + "invalid type: null, expected struct NewIssue"},
      {"create_issue", R"({"newIssue": {"description": "d"}})", neu + "missing field `title`"},
      {"create_issue", R"({"newIssue": {"title": null}})",
       neu + "invalid type: null, expected a string"},
      {"create_issue", R"({"newIssue": {"title": "t", "priority": 3}})",
       neu + "invalid type: integer `3`, expected a string"},
      {"create_issue", R"({"newIssue": [null, "t", null, null, null]})",
       neu + "invalid length 5, expected struct NewIssue with 6 elements"},
      {"create_issue", R"({"newIssue": [null, "t", null, null, null, null, null]})",
       neu + "invalid length 7, expected fewer elements in array"},
      {"get_issue_by_number", R"({"number": 1.5})",
       num + "invalid type: floating point `1.5`, expected i32"},
      {"get_issue_by_number", R"({"number": 2.0})",
       num + "invalid type: floating point `2.0`, expected i32"},
      {"get_issue_by_number", R"({"number": "1"})",
       num + "invalid type: string \"1\", expected i32"},
      {"get_issue_by_number", R"({"number": null})", num + "invalid type: null, expected i32"},
      {"get_issue_by_number", R"({"number": 2147483648})",
       num + "invalid value: integer `2147483648`, expected i32"},
      {"list_issues", "{}", fil + "command list_issues missing required key filter"},
      {"list_issues", R"({"filter": null})",
       fil + "invalid type: null, expected struct IssueFilter"},
      {"list_issues", R"({"filter": {"limit": -2147483649}})",
       fil + "invalid value: integer `-2147483649`, expected i32"},
      {"list_issues", R"({"filter": [null, null, null]})",
       fil + "invalid length 3, expected struct IssueFilter with 4 elements"},
      {"update_issue", R"({"updates": {}})",
       "invalid args `id` for command `update_issue`: command update_issue missing required key "
       "id"},
      {"update_issue", R"({"id": ")" + id + R"(", "updates": [null, null, null, null, null]})",
       upd + "invalid length 5, expected struct UpdateIssue with 6 elements"},
      {"update_issue", R"({"id": ")" + id + R"(", "updates": {"status": false}})",
       upd + "invalid type: boolean `false`, expected a string"},
      {"count_issues_by_status", "{}",
       "invalid args `status` for command `count_issues_by_status`: command count_issues_by_status "
       "missing required key status"},
      {"count_issues_by_priority", R"({"priority": null})",
       "invalid args `priority` for command `count_issues_by_priority`: invalid type: null, "
       "expected a "
       "string"},
      {"get_issue", R"({"id": "missing"})", "Entity not found: Issue with id missing"},
      {"update_issue", R"({"id": "missing", "updates": {"title": "x"}})",
       "Entity not found: Issue with id missing"},
      {"delete_issue", R"({"id": "missing"})", "Entity not found: Issue with id missing"},
      {"get_issue_by_number", R"({"number": 7})", "Entity not found: Issue with id 7"},
      {"get_issue_by_number", R"({"number": -5})", "Entity not found: Issue with id -5"},
      {"create_issue", R"({"newIssue": {"test_id": "no-such-test", "title": "t"}})",
       kForeignKeyFailed},
      {"create_issue", R"({"newIssue": {"title": "t", "screenshot_id": "no-such-shot"}})",
       kForeignKeyFailed},
      {"create_issue", R"({"newIssue": {"title": "t", "recording_id": "no-such-rec"}})",
       kForeignKeyFailed},
      {"update_issue",
       R"({"id": ")" + id + R"(", "updates": {"title": "x", "screenshot_id": "nope"}})",
       kForeignKeyFailed},
  };
  // Every case is sent first; the store is checked only once, afterwards, against the state
  // captured in `before`.
  expect_refusals(b, cases);
  EXPECT_EQ(b.ok("list_issues", {{"filter", Json::object()}}), Json::array({before}));
  EXPECT_EQ(create(b, {{"title", "next"}})["number"], 2);
}

// An update changes only the fields it is given, yet it always stamps a new updated_at, even for
// an empty update.
TEST(Issues, UpdateChangesOnlyTheGivenFieldsAndAlwaysTheTime) {
  Backend b;
  const std::string test = make_test(b);
  const Json i = create(b, {{"test_id", test}, {"title", "t"}, {"description", "d"}});
  // The wait ensures the new time stamp differs from created_at; without it the EXPECT_NE could
  // fail on a fast machine.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Json same = b.ok("update_issue", {{"id", i["id"]}, {"updates", Json::object()}});
  EXPECT_NE(same["updated_at"], i["updated_at"]);
  Json expected = i;
  expected["updated_at"] = same["updated_at"];
  EXPECT_EQ(same, expected);

  // A null description and a null test_id keep their stored values. `number` is not an updatable
  // field and is ignored, so the issue stays number 1.
  const Json changed = b.ok("update_issue", Json::parse(R"({"id": ")" + i["id"].get<std::string>() +
                                                        R"(", "updates": {"description": null,
                                                          "status": "verified", "priority": "low",
                                                          "number": 99, "test_id": null}})"));
  EXPECT_EQ(changed["description"], "d");  // null keeps the stored value
  EXPECT_EQ(changed["status"], "verified");
  EXPECT_EQ(changed["priority"], "low");
  EXPECT_EQ(changed["number"], 1);
  EXPECT_EQ(changed["test_id"], test);
  EXPECT_EQ(changed["created_at"], i["created_at"]);

  // The first slot of the update array form is title; the nulls leave the other five fields
  // unchanged.
  const Json by_array =
      b.ok("update_issue",
           {{"id", i["id"]},
            {"updates", Json::array({"T2", nullptr, nullptr, nullptr, nullptr, nullptr})}});
  EXPECT_EQ(by_array["title"], "T2");
  EXPECT_EQ(b.ok("delete_issue", {{"id", i["id"]}}), nullptr);
  // A second delete of the same id reports not-found.
  EXPECT_EQ(b.err("delete_issue", {{"id", i["id"]}}),
            "Entity not found: Issue with id " + i["id"].get<std::string>());
}

// The four issues are numbered 1 to 4 in creation order. Issue 3 is later set to "fixed", and
// issue 4 has no test and an empty priority.
TEST(Issues, ListFiltersExactlyOrdersByNumberAndWritesTheLimit) {
  Backend b;
  const std::string t1 = make_test(b, "one");
  const std::string t2 = make_test(b, "two");
  create(b, {{"test_id", t1}, {"title", "1"}, {"priority", "high"}});            // 1
  create(b, {{"test_id", t1}, {"title", "2"}});                                  // 2
  const std::string third = create(b, {{"test_id", t2}, {"title", "3"}})["id"];  // 3
  create(b, {{"title", "4"}, {"priority", ""}});                                 // 4
  b.ok("update_issue", {{"id", third}, {"updates", {{"status", "fixed"}}}});

  struct Case {
    std::string filter;
    std::vector<int> numbers;
  };
  // Filters match exact text ("OPEN" finds nothing, while "" matches issue 4), results come
  // highest number first, a limit of 0 gives nothing, a negative limit gives everything, and
  // unknown keys are ignored. Array form order: test_id, status, priority, limit.
  const Case cases[] = {
      {"{}", {4, 3, 2, 1}},
      {R"({"test_id": ")" + t1 + R"("})", {2, 1}},
      {R"({"test_id": ")" + t2 + R"(", "status": "fixed"})", {3}},
      {R"({"status": "open"})", {4, 2, 1}},
      {R"({"status": "OPEN"})", {}},
      {R"({"priority": ""})", {4}},
      {R"({"priority": "medium", "status": "open"})", {2}},
      {R"({"test_id": "no-such-test"})", {}},
      {R"({"limit": 2})", {4, 3}},
      {R"({"limit": 0})", {}},
      {R"({"limit": -1})", {4, 3, 2, 1}},
      {R"({"status": "open", "limit": 1, "unknown": 1})", {4}},
      {R"([null, "open", "high", null])", {1}},
      {R"([null, null, null, 3])", {4, 3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(values_of<int>(b.ok("list_issues", {{"filter", Json::parse(c.filter)}}), "number"),
              c.numbers);
  }
}

// Statuses are set through update because create always stores "open". Four issues have high
// priority, but the two "verified" ones are left out of the priority count, which gives 2. The
// medium count of 1 is the "other" issue.
TEST(Issues, CountsByStatusAndByPriorityLeaveOutVerifiedOnlyForPriority) {
  Backend b;
  const std::string test = make_test(b);
  const std::string statuses[] = {"open", "verified", "fixed", "verified"};
  for (const auto& s : statuses) {
    const Json i = create(b, {{"test_id", test}, {"title", s}, {"priority", "high"}});
    b.ok("update_issue", {{"id", i["id"]}, {"updates", {{"status", s}}}});
  }
  create(b, {{"title", "other"}});  // medium, open, no test

  struct Case {
    const char* cmd;
    const char* key;
    const char* value;
    int count;
  };
  // Status text is matched exactly, so "Verified" and "" count nothing.
  const Case cases[] = {
      {"count_issues_by_status", "status", "open", 2},
      {"count_issues_by_status", "status", "verified", 2},
      {"count_issues_by_status", "status", "Verified", 0},
      {"count_issues_by_status", "status", "", 0},
      {"count_issues_by_priority", "priority", "high", 2},
      {"count_issues_by_priority", "priority", "medium", 1},
      {"count_issues_by_priority", "priority", "low", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " " + c.value);
    // The reply is a bare integer count.
    EXPECT_EQ(b.ok(c.cmd, {{c.key, c.value}}), c.count);
  }
}

// Deleting a screenshot clears the link on its issue, and deleting a test removes that test's
// issues. `linked` was created first and is number 1, so after the test's issue (number 2) goes,
// only number 1 is left.
TEST(Issues, DeletingTheTestOrTheLinkedRecordsActsThroughTheSchema) {
  Backend b;
  const std::string test = make_test(b);
  // The pool is used directly to insert and delete a screenshot row without going through any
  // command.
  auto& pool = *b.repo<korva::IssueRepo>().pool;
  pool.execute(
      "INSERT INTO screenshots (id, title, image_path, created_at) VALUES ('s1', 's', '/x.png', "
      "'now')");
  const Json linked = create(b, {{"title", "linked"}, {"screenshot_id", "s1"}});
  EXPECT_EQ(linked["screenshot_id"], "s1");
  create(b, {{"test_id", test}, {"title", "of the test"}});

  pool.execute("DELETE FROM screenshots WHERE id = 's1'");
  EXPECT_TRUE(b.ok("get_issue", {{"id", linked["id"]}})["screenshot_id"].is_null());
  b.ok("delete_test", {{"id", test}});
  EXPECT_EQ(values_of<int>(b.ok("list_issues", {{"filter", Json::object()}}), "number"),
            (std::vector<int>{1}));
}

// Many creates at once through the task pool: each gets its own number.
TEST(Issues, ConcurrentCreatesGetDistinctNumbers) {
  // Each create goes straight to invoke_handler with a callback that fills its own promise, so
  // replies may arrive on pool threads in any order.
  Backend b;
  constexpr int kCreates = 50;
  std::vector<std::future<korva::Reply>> replies;
  for (int n = 0; n < kCreates; ++n) {
    // The promise is held in a shared_ptr so that each copy of the callback shares it and the
    // future outlives the request.
    auto done = std::make_shared<std::promise<korva::Reply>>();
    replies.push_back(done->get_future());
    korva::ipc::Payload payload;
    payload.value = Json{{"newIssue", {{"title", "issue " + std::to_string(n)}}}};
    korva::CommandRequest req{"create_issue", std::move(payload),
                              [done](korva::Reply r) { done->set_value(std::move(r)); }};
    // invoke_handler must accept each request; a false result ends the test at once.
    ASSERT_TRUE(b.dispatcher().invoke_handler(std::move(req)));
  }
  std::set<int> numbers;
  for (auto& f : replies) {
    // Each reply gets up to 60 seconds, so a hang fails the test instead of blocking it forever.
    ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const korva::Reply r = f.get();
    ASSERT_TRUE(r.ok) << r.value.dump();
    numbers.insert(r.value["number"].get<int>());
  }
  // Fifty distinct numbers with a minimum of 1 and a maximum of 50 can only be exactly 1 to 50,
  // with no gaps and no duplicates.
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kCreates));
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), kCreates);
}

// A row inserted directly at the i32 maximum leaves no next number. The create is refused with a
// validation error, and the count of open issues and the lookup by number show that nothing else
// was stored.
TEST(Issues, ANumberPastThe32BitRangeIsRefusedAndNothingIsStored) {
  Backend b;
  b.repo<korva::IssueRepo>().pool->execute(
      "INSERT INTO issues (id, number, title, created_at, updated_at) VALUES ('top', 2147483647, "
      "'top', 'now', 'now')");
  EXPECT_EQ(
      b.err("create_issue", {{"newIssue", {{"title", "one too many"}}}}),
      "Validation error: no room for a new issue: the highest issue number is 2147483647, the "
      "largest allowed is 2147483647");
  EXPECT_EQ(b.ok("count_issues_by_status", {{"status", "open"}}), 1);
  EXPECT_EQ(b.ok("get_issue_by_number", {{"number", 2147483647}})["id"], "top");

  // Once the top issue is gone, the numbers go on from the highest left.
  b.ok("delete_issue", {{"id", "top"}});
  // With no issues left, the highest number counts as none and the next issue starts again at 1.
  EXPECT_EQ(create(b, {{"title", "fresh"}})["number"], 1);
}

}  // namespace
