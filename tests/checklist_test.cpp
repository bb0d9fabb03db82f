// Checklist items through the dispatcher, with the JSON the page sends.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "harness.h"
#include "repositories/repos.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

Json create(Backend& b, const Json& fields) {
  // Wraps the fields in the `newItem` key that create_checklist_item reads, and answers that
  // command's reply.
  return b.ok("create_checklist_item", {{"newItem", fields}});
}

TEST(Checklist, CreateAnswersTheStoredItemInBothInputForms) {
  Backend b;
  const Json i = create(b, {{"title", "Login works"}, {"status", "passing"}});
  // The "passing" status given on create is ignored and the item starts as "untested". Being the
  // first item with no test, it gets sort_order 1.
  EXPECT_EQ(i.dump(), Json({{"id", i["id"]},
                            {"test_id", nullptr},
                            {"title", "Login works"},
                            {"description", nullptr},
                            {"status", "untested"},
                            {"sort_order", 1},
                            {"group_name", nullptr},
                            {"created_at", i["created_at"]},
                            {"updated_at", i["created_at"]}})
                          .dump());
  EXPECT_EQ(b.ok("get_checklist_item", {{"id", i["id"]}}), i);

  const std::string test = make_test(b);
  // The array form is positional: test_id, title, description, group_name, then sort_order. With a
  // null last element the position is computed. This item is the first of its test, so it gets 1
  // even though an item of no test already exists.
  const Json a =
      b.ok("create_checklist_item",
           {{"newItem", Json::array({test, "Cart", "adds items", "shopping", nullptr})}});
  EXPECT_EQ(a["test_id"], test);
  EXPECT_EQ(a["description"], "adds items");
  EXPECT_EQ(a["group_name"], "shopping");
  EXPECT_EQ(a["sort_order"], 1);
  EXPECT_EQ(create(b, {{"title", ""}})["sort_order"], 2);  // the second item of no test
}

TEST(Checklist, PositionsFollowTheHighestOfTheSameListUnlessGiven) {
  Backend b;
  const std::string t1 = make_test(b, "one");
  const std::string t2 = make_test(b, "two");
  create(b, {{"test_id", t1}, {"title", "a"}, {"sort_order", 2}});
  create(b, {{"test_id", t1}, {"title", "b"}, {"sort_order", 7}});
  create(b, {{"test_id", t2}, {"title", "c"}, {"sort_order", -3}});
  create(b, {{"title", "d"}, {"sort_order", 100}});

  struct Case {
    Json fields;
    int position;
  };
  // Without a given position, an item takes the highest sort_order of its own list plus one. For
  // t1 that is 7 → 8, for t2 it is -3 → -2, and for items of no test it is 100 → 101; a null
  // counts as absent. A given position is stored as is, even 0, a duplicate or a negative value.
  const Case cases[] = {
      {{{"test_id", t1}, {"title", "next of one"}}, 8},
      {{{"test_id", t2}, {"title", "next of two"}}, -2},
      {{{"title", "next of none"}, {"sort_order", nullptr}}, 101},
      {{{"test_id", t1}, {"title", "zero"}, {"sort_order", 0}}, 0},
      {{{"test_id", t1}, {"title", "dup"}, {"sort_order", 7}}, 7},
      {{{"test_id", t1}, {"title", "negative"}, {"sort_order", -1}}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.dump());
    EXPECT_EQ(create(b, c.fields)["sort_order"], c.position);
  }
}

TEST(Checklist, APositionPastThe32BitRangeIsRefusedAndNothingIsStored) {
  Backend b;
  const std::string test = make_test(b);
  create(b, {{"test_id", test}, {"title", "last"}, {"sort_order", 2147483647}});
  // The list already holds 2147483647, so adding one would pass the i32 maximum. The create is
  // refused with a validation error rather than wrapping.
  EXPECT_EQ(
      b.err("create_checklist_item", {{"newItem", {{"test_id", test}, {"title", "one more"}}}}),
      "Validation error: no room for a new checklist item: the highest sort_order of its list "
      "is 2147483647, the largest allowed is 2147483647");
  // Only "last" exists, so the refused create stored nothing.
  EXPECT_EQ(values_of(b.ok("list_checklist_items", {{"filter", Json::object()}}), "title"),
            (std::vector<std::string>{"last"}));
  // Other lists and given positions are not affected.
  EXPECT_EQ(create(b, {{"title", "of no test"}})["sort_order"], 1);
  EXPECT_EQ(create(b, {{"test_id", test}, {"title", "given"}, {"sort_order", 5}})["sort_order"], 5);
}

TEST(Checklist, BadArgumentsMissingRowsAndForeignKeysAreRefusedAndStoreNothing) {
  Backend b;
  const std::string id = create(b, {{"title", "kept"}})["id"];
  const Json before = b.ok("get_checklist_item", {{"id", id}});
  // These prefixes begin the argument-decoding errors of the three commands that take a struct.
  const std::string neu = "invalid args `newItem` for command `create_checklist_item`: ";
  const std::string upd = "invalid args `updates` for command `update_checklist_item`: ";
  const std::string fil = "invalid args `filter` for command `list_checklist_items`: ";
  // sort_order must be an integer within i32, so a string, 1.5 and even 2.0 are refused. The array
  // forms need exactly five elements for items and updates and three for the filter. Reorder ids
  // must all be strings. An unknown test_id fails the foreign key, and unknown item ids give the
  // not-found text.
  const std::vector<Refusal> cases = {
      {"create_checklist_item", "{}",
       neu + "command create_checklist_item missing required key newItem"},
      {"create_checklist_item", R"({"newItem": {"test_id": null}})", neu + "missing field `title`"},
      {"create_checklist_item", R"({"newItem": {"title": null}})",
       neu + "invalid type: null, expected a string"},
      {"create_checklist_item", R"({"newItem": {"title": "t", "sort_order": 2147483648}})",
       neu + "invalid value: integer `2147483648`, expected i32"},
      {"create_checklist_item", R"({"newItem": {"title": "t", "sort_order": 1.5}})",
       neu + "invalid type: floating point `1.5`, expected i32"},
      {"create_checklist_item", R"({"newItem": {"title": "t", "sort_order": "1"}})",
       neu + "invalid type: string \"1\", expected i32"},
      {"create_checklist_item", R"({"newItem": [null, "t", null, null]})",
       neu + "invalid length 4, expected struct NewChecklistItem with 5 elements"},
      {"create_checklist_item", R"({"newItem": [null, "t", null, null, null, null]})",
       neu + "invalid length 6, expected fewer elements in array"},
      {"create_checklist_item", R"({"newItem": true})",
       neu + "invalid type: boolean `true`, expected struct NewChecklistItem"},
      {"list_checklist_items", "{}",
       fil + "command list_checklist_items missing required key filter"},
      {"list_checklist_items", R"({"filter": null})",
       fil + "invalid type: null, expected struct ChecklistFilter"},
      {"list_checklist_items", R"({"filter": [null, null]})",
       fil + "invalid length 2, expected struct ChecklistFilter with 3 elements"},
      {"update_checklist_item", R"({"id": ")" + id + R"(", "updates": {"sort_order": 2.0}})",
       upd + "invalid type: floating point `2.0`, expected i32"},
      {"update_checklist_item", R"({"id": ")" + id + R"(", "updates": [null, null, null, null]})",
       upd + "invalid length 4, expected struct UpdateChecklistItem with 5 elements"},
      {"reorder_checklist_items", "{}",
       "invalid args `ids` for command `reorder_checklist_items`: command reorder_checklist_items "
       "missing required key ids"},
      {"reorder_checklist_items", R"({"ids": [")" + id + R"(", 3]})",
       "invalid args `ids` for command `reorder_checklist_items`: invalid type: integer `3`, "
       "expected a "
       "string"},
      {"get_checklist_item", R"({"id": "missing"})",
       "Entity not found: ChecklistItem with id missing"},
      {"update_checklist_item", R"({"id": "missing", "updates": {"title": "x"}})",
       "Entity not found: ChecklistItem with id missing"},
      {"delete_checklist_item", R"({"id": "missing"})",
       "Entity not found: ChecklistItem with id missing"},
      {"create_checklist_item", R"({"newItem": {"test_id": "no-such-test", "title": "t"}})",
       kForeignKeyFailed},
  };
  expect_refusals(b, cases);
  // Only the first item remains, and it is unchanged by all the refused calls.
  EXPECT_EQ(b.ok("list_checklist_items", {{"filter", Json::object()}}), Json::array({before}));
}

TEST(Checklist, UpdateChangesOnlyTheGivenFieldsAndAlwaysTheTime) {
  Backend b;
  const std::string test = make_test(b);
  const Json i =
      create(b, {{"test_id", test}, {"title", "t"}, {"description", "d"}, {"group_name", "g"}});
  // A short pause lets the update's timestamp differ from the creation time.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Json same = b.ok("update_checklist_item", {{"id", i["id"]}, {"updates", Json::object()}});
  Json expected = i;
  expected["updated_at"] = same["updated_at"];
  EXPECT_NE(same["updated_at"], i["updated_at"]);
  EXPECT_EQ(same, expected);

  // The null description keeps "d". The update does not change test_id: the "x" has no effect and
  // the item stays with its test.
  const Json changed = b.ok(
      "update_checklist_item",
      {{"id", i["id"]},
       {"updates",
        {{"description", nullptr}, {"status", "blocked"}, {"sort_order", -1}, {"test_id", "x"}}}});
  EXPECT_EQ(changed["description"], "d");
  EXPECT_EQ(changed["group_name"], "g");
  EXPECT_EQ(changed["status"], "blocked");
  EXPECT_EQ(changed["sort_order"], -1);
  EXPECT_EQ(changed["test_id"], test);
  EXPECT_EQ(b.ok("get_checklist_counts"), Json::array({0, 0, 0}));  // "blocked" is not counted

  // A successful delete replies null. The second delete then finds no item.
  EXPECT_EQ(b.ok("delete_checklist_item", {{"id", i["id"]}}), nullptr);
  EXPECT_EQ(b.err("delete_checklist_item", {{"id", i["id"]}}),
            "Entity not found: ChecklistItem with id " + i["id"].get<std::string>());
}

TEST(Checklist, ListFiltersExactlyInAscendingPosition) {
  Backend b;
  const std::string t1 = make_test(b, "one");
  const std::string t2 = make_test(b, "two");
  const std::string a =
      create(b, {{"test_id", t1}, {"title", "a"}, {"sort_order", 3}, {"group_name", "G"}})["id"];
  create(b, {{"test_id", t1}, {"title", "b"}, {"sort_order", 1}});
  const std::string c = create(b, {{"test_id", t2}, {"title", "c"}, {"sort_order", 2}})["id"];
  create(b, {{"title", "d"}, {"sort_order", 0}});
  b.ok("update_checklist_item", {{"id", a}, {"updates", {{"status", "failing"}}}});
  b.ok("update_checklist_item", {{"id", c}, {"updates", {{"status", "failing"}}}});

  struct Case {
    std::string filter;
    std::vector<std::string> titles;
  };
  // With no filter, items come in ascending sort_order: d 0, b 1, c 2, a 3. Filters match exactly,
  // so "Failing" finds nothing. Given filters must all match. The array form puts status second,
  // and unknown keys are ignored.
  const Case cases[] = {
      {"{}", {"d", "b", "c", "a"}},
      {R"({"test_id": ")" + t1 + R"("})", {"b", "a"}},
      {R"({"status": "failing"})", {"c", "a"}},
      {R"({"status": "Failing"})", {}},
      {R"({"group_name": "G", "test_id": ")" + t1 + R"("})", {"a"}},
      {R"({"test_id": "no-such-test"})", {}},
      {R"([null, "failing", null])", {"c", "a"}},
      {R"({"status": "untested", "other": 1})", {"d", "b"}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.filter);
    EXPECT_EQ(
        values_of(b.ok("list_checklist_items", {{"filter", Json::parse(cs.filter)}}), "title"),
        cs.titles);
  }
}

TEST(Checklist, ReorderGivesListPositionsAndLeavesTheTimes) {
  Backend b;
  const std::string test = make_test(b);
  const Json a = create(b, {{"test_id", test}, {"title", "a"}});
  const Json bb = create(b, {{"test_id", test}, {"title", "b"}});
  const Json c = create(b, {{"title", "c"}, {"sort_order", 10}});
  auto positions = [&] {
    std::map<std::string, int> out;
    for (const auto& i : b.ok("list_checklist_items", {{"filter", Json::object()}})) {
      out[i["title"]] = i["sort_order"];
    }
    return out;
  };

  // Reorder sets each listed id's sort_order to its index, so b gets 0 and a gets 1. c is not
  // listed and keeps 10, and updated_at is not touched.
  EXPECT_EQ(b.ok("reorder_checklist_items", {{"ids", {bb["id"], a["id"]}}}), nullptr);
  EXPECT_EQ(positions(), (std::map<std::string, int>{{"a", 1}, {"b", 0}, {"c", 10}}));
  EXPECT_EQ(b.ok("get_checklist_item", {{"id", a["id"]}})["updated_at"], a["updated_at"]);

  // An unknown id uses up its place; a repeated id ends at its later place;
  // items of another list can be placed in the same call.
  b.ok("reorder_checklist_items", {{"ids", {"unknown", a["id"], c["id"], a["id"]}}});
  // "unknown" takes index 0, a takes 1 and then 3, and c takes 2, while b keeps the 0 it was given
  // before.
  EXPECT_EQ(positions(), (std::map<std::string, int>{{"a", 3}, {"b", 0}, {"c", 2}}));
  // An empty id list changes no position.
  b.ok("reorder_checklist_items", {{"ids", Json::array()}});
  EXPECT_EQ(positions(), (std::map<std::string, int>{{"a", 3}, {"b", 0}, {"c", 2}}));
}

TEST(Checklist, CountsCoverEveryListAndOnlyTheThreeWords) {
  Backend b;
  EXPECT_EQ(b.ok("get_checklist_counts"), Json::array({0, 0, 0}));
  const std::string t1 = make_test(b, "one");
  const std::string t2 = make_test(b, "two");
  const std::pair<std::string, std::string> items[] = {{t1, "passing"}, {t1, "failing"},
                                                       {t2, "passing"}, {"", "untested"},
                                                       {t2, "Passing"}, {"", "skipped"}};
  for (const auto& [test, status] : items) {
    Json fields = {{"title", status}};
    // An empty test string means the item is created with no test_id.
    if (!test.empty()) fields["test_id"] = test;
    const Json i = create(b, fields);
    // The status is set by an update because create ignores a given status.
    b.ok("update_checklist_item", {{"id", i["id"]}, {"updates", {{"status", status}}}});
  }
  // The counts come as [passing, failing, untested]: two "passing", one "failing" and one
  // "untested". "Passing" and "skipped" match none of the three words exactly. The payload's keys
  // are not read.
  EXPECT_EQ(b.ok("get_checklist_counts", Json::parse(R"({"ignored": 1})")), Json::array({2, 1, 1}));

  b.ok("delete_test", {{"id", t1}});  // its items go with it; items of no test stay
  // Deleting t1 removes its passing and failing items, leaving t2's passing item and the untested
  // item of no test: [1, 0, 1].
  EXPECT_EQ(b.ok("get_checklist_counts"), Json::array({1, 0, 1}));
}

}  // namespace
