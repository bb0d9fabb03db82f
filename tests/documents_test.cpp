// Document blocks and exploration todos through the dispatcher, with the JSON
// the page sends.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "harness.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// ---- document blocks ----

Json create_block(Backend& b, const Json& fields) {
  // Wraps the fields under the newBlock argument and returns the block as create_document_block
  // answers it.
  return b.ok("create_document_block", {{"newBlock", fields}});
}

// Returns the blocks of one test as list_document_blocks answers them. The tests below rely on
// this list being ordered by sort_order.
Json blocks_of(Backend& b, const std::string& test) {
  return b.ok("list_document_blocks", {{"testId", test}});
}

// Only test_id and block_type are given. Comparing dump() strings checks key order as well as
// values: content is empty, the optional columns are null, indent_level and sort_order are 0, and
// updated_at equals created_at.
TEST(DocumentBlocks, CreateFillsTheDefaultsAndAnswersFlagsAsIntegers) {
  Backend b;
  const std::string test = make_test(b);
  const Json blk = create_block(b, {{"test_id", test}, {"block_type", "paragraph"}});
  EXPECT_EQ(blk.dump(), Json({{"id", blk["id"]},
                              {"test_id", test},
                              {"block_type", "paragraph"},
                              {"content", ""},
                              {"checked", nullptr},
                              {"language", nullptr},
                              {"callout_type", nullptr},
                              {"image_path", nullptr},
                              {"image_caption", nullptr},
                              {"collapsed", nullptr},
                              {"indent_level", 0},
                              {"sort_order", 0},
                              {"created_at", blk["created_at"]},
                              {"updated_at", blk["created_at"]}})
                            .dump());
  // Reading the block back by id gives exactly the JSON the create answered.
  EXPECT_EQ(b.ok("get_document_block", {{"id", blk["id"]}}), blk);

  // Booleans go in as true/false but come back as integers 1 and 0. A negative indent_level is
  // stored as given.
  const Json todo = create_block(b, {{"test_id", test},
                                     {"block_type", "todo"},
                                     {"checked", true},
                                     {"collapsed", false},
                                     {"indent_level", -1},
                                     {"sort_order", 4}});
  EXPECT_EQ(todo["checked"], 1);
  EXPECT_TRUE(todo["checked"].is_number_integer());
  EXPECT_EQ(todo["collapsed"], 0);
  EXPECT_EQ(todo["indent_level"], -1);

  // newBlock may also be a positional array of 11 values, in the same field order as the object
  // dump above (test_id through sort_order). Here checked false becomes 0, collapsed true becomes
  // 1, and sort_order is 1.
  const Json arr = b.ok("create_document_block",
                        {{"newBlock", Json::array({test, "code", "int x;", false, "cpp", "warning",
                                                   "/i.png", "cap", true, 2, 1})}});
  EXPECT_EQ(arr["content"], "int x;");
  EXPECT_EQ(arr["checked"], 0);
  EXPECT_EQ(arr["language"], "cpp");
  EXPECT_EQ(arr["callout_type"], "warning");
  EXPECT_EQ(arr["image_path"], "/i.png");
  EXPECT_EQ(arr["image_caption"], "cap");
  EXPECT_EQ(arr["collapsed"], 1);
  EXPECT_EQ(arr["indent_level"], 2);
  EXPECT_EQ(values_of<int>(blocks_of(b, test), "sort_order"), (std::vector<int>{0, 1, 4}));
}

// Each refusal is a command, its raw JSON arguments and the exact error text. expect_refusals
// sends them all. Afterwards only the block made first may remain.
TEST(DocumentBlocks, BadArgumentsAndMissingRowsAreRefusedAndStoreNothing) {
  Backend b;
  const std::string test = make_test(b);
  const Json kept =
      create_block(b, {{"test_id", test}, {"block_type", "paragraph"}, {"content", "kept"}});
  const std::string id = kept["id"];
  const std::string neu = "invalid args `newBlock` for command `create_document_block`: ";
  const std::string upd = "invalid args `updates` for command `update_document_block`: ";
  const std::string bulk = "invalid args `blocks` for command `bulk_replace_document_blocks`: ";
  // Argument errors name the argument and the first problem found. testId inside newBlock does not
  // stand in for test_id. 2.0 is refused although it is integral. 2147483648 is one past the i32
  // maximum. Arrays of 10 or 12 values are refused because exactly 11 are needed.
  // delete_all_document_blocks wants testId at top level. In a bulk list, a bad later element
  // refuses the whole call. The last case passes parsing and fails only on the foreign key.
  const std::vector<Refusal> cases = {
      {"create_document_block", "{}",
       neu + "command create_document_block missing required key newBlock"},
      {"create_document_block", R"({"newBlock": {"testId": "x", "block_type": "p"}})",
       neu + "missing field `test_id`"},
      {"create_document_block", R"({"newBlock": {"test_id": "x"}})",
       neu + "missing field `block_type`"},
      {"create_document_block", R"({"newBlock": {"test_id": "x", "block_type": null}})",
       neu + "invalid type: null, expected a string"},
      {"create_document_block",
       R"({"newBlock": {"test_id": "x", "block_type": "p", "checked": 1}})",
       neu + "invalid type: integer `1`, expected a boolean"},
      {"create_document_block",
       R"({"newBlock": {"test_id": "x", "block_type": "p", "indent_level": 2.0}})",
       neu + "invalid type: floating point `2.0`, expected i32"},
      {"create_document_block",
       R"({"newBlock": {"test_id": "x", "block_type": "p", "sort_order": 2147483648}})",
       neu + "invalid value: integer `2147483648`, expected i32"},
      {"create_document_block",
       R"({"newBlock": ["x", "p", null, null, null, null, null, null, null, null]})",
       neu + "invalid length 10, expected struct NewDocumentBlock with 11 elements"},
      {"create_document_block",
       R"({"newBlock": ["x", "p", null, null, null, null, null, null, null, null, null, null]})",
       neu + "invalid length 12, expected fewer elements in array"},
      {"create_document_block", R"({"newBlock": "x"})",
       neu + "invalid type: string \"x\", expected struct NewDocumentBlock"},
      {"update_document_block", R"({"id": ")" + id + R"(", "updates": {"collapsed": "yes"}})",
       upd + "invalid type: string \"yes\", expected a boolean"},
      {"update_document_block", R"({"id": ")" + id + R"(", "updates": [null]})",
       upd + "invalid length 1, expected struct UpdateDocumentBlock with 10 elements"},
      {"update_document_block", R"({"id": ")" + id + R"(", "updates": null})",
       upd + "invalid type: null, expected struct UpdateDocumentBlock"},
      {"list_document_blocks", R"({"testId": 1})",
       "invalid args `testId` for command `list_document_blocks`: invalid type: integer `1`, "
       "expected a "
       "string"},
      {"delete_all_document_blocks", R"({"test_id": "x"})",
       "invalid args `testId` for command `delete_all_document_blocks`: command "
       "delete_all_document_blocks missing required key testId"},
      // A block sent back exactly as it was read carries `checked` as a number.
      {"bulk_replace_document_blocks",
       R"({"testId": ")" + test + R"(", "blocks": [{"test_id": ")" + test +
           R"(", "block_type": "p"}, {"test_id": ")" + test +
           R"(", "block_type": "todo", "checked": 1}]})",
       bulk + "invalid type: integer `1`, expected a boolean"},
      {"bulk_replace_document_blocks",
       R"({"testId": ")" + test + R"(", "blocks": [{"test_id": "x"}]})",
       bulk + "missing field `block_type`"},
      {"bulk_replace_document_blocks", R"({"testId": ")" + test + R"(", "blocks": {}})",
       bulk + "invalid type: map, expected a sequence"},
      {"get_document_block", R"({"id": "missing"})",
       "Entity not found: DocumentBlock with id missing"},
      {"update_document_block", R"({"id": "missing", "updates": {"content": "x"}})",
       "Entity not found: DocumentBlock with id missing"},
      {"create_document_block", R"({"newBlock": {"test_id": "no-such-test", "block_type": "p"}})",
       kForeignKeyFailed},
  };
  expect_refusals(b, cases);
  // None of the refused calls stored anything: the test still has just the kept block, unchanged.
  EXPECT_EQ(blocks_of(b, test), Json::array({kept}));
  // An unknown test id lists as an empty array rather than an error.
  EXPECT_EQ(b.ok("list_document_blocks", {{"testId", "missing"}}), Json::array());
}

// The 5 ms sleep lets the update's timestamp differ from creation. An empty updates object changes
// nothing but updated_at.
TEST(DocumentBlocks, UpdateChangesOnlyTheGivenFieldsAndAlwaysTheTime) {
  Backend b;
  const std::string test = make_test(b);
  const Json blk = create_block(
      b, {{"test_id", test}, {"block_type", "todo"}, {"content", "c"}, {"checked", true}});
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Json same = b.ok("update_document_block", {{"id", blk["id"]}, {"updates", Json::object()}});
  Json expected = blk;
  expected["updated_at"] = same["updated_at"];
  EXPECT_NE(same["updated_at"], blk["updated_at"]);
  EXPECT_EQ(same, expected);

  // Of these fields, null checked keeps the stored 1 and empty content is written. collapsed,
  // block_type and indent_level are applied. test_id in updates is ignored, so the block stays
  // with its test and no foreign-key check fails on x.
  const Json changed = b.ok("update_document_block", {{"id", blk["id"]},
                                                      {"updates",
                                                       {{"checked", nullptr},
                                                        {"content", ""},
                                                        {"collapsed", true},
                                                        {"block_type", "toggle"},
                                                        {"indent_level", 3},
                                                        {"test_id", "x"}}}});
  EXPECT_EQ(changed["checked"], 1);  // null keeps the stored flag
  EXPECT_EQ(changed["content"], "");
  EXPECT_EQ(changed["collapsed"], 1);
  EXPECT_EQ(changed["block_type"], "toggle");
  EXPECT_EQ(changed["indent_level"], 3);
  EXPECT_EQ(changed["test_id"], test);
  EXPECT_EQ(changed["created_at"], blk["created_at"]);
  // The update may also be a 10-value array. Position 2 sets checked to false, which is stored as
  // 0, and position 9 sets sort_order to 9. The null positions keep their stored values.
  const Json by_array = b.ok("update_document_block",
                             {{"id", blk["id"]},
                              {"updates", Json::array({nullptr, nullptr, false, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr, nullptr, 9})}});
  EXPECT_EQ(by_array["checked"], 0);
  EXPECT_EQ(by_array["sort_order"], 9);
}

// Deleting a missing id, or every block of an unknown test, answers null just as a real delete
// does. delete_all only touches the named test, and deleting a test also removes its blocks.
TEST(DocumentBlocks, DeletesAnswerNullWhetherOrNotARowWent) {
  Backend b;
  const std::string t1 = make_test(b, "one");
  const std::string t2 = make_test(b, "two");
  const Json a = create_block(b, {{"test_id", t1}, {"block_type", "p"}, {"content", "a"}});
  create_block(b, {{"test_id", t1}, {"block_type", "p"}, {"content", "b"}});
  create_block(b, {{"test_id", t2}, {"block_type", "p"}, {"content", "other"}});

  EXPECT_EQ(b.ok("delete_document_block", {{"id", a["id"]}}), nullptr);
  EXPECT_EQ(b.ok("delete_document_block", {{"id", a["id"]}}), nullptr);
  EXPECT_EQ(values_of(blocks_of(b, t1), "content"), (std::vector<std::string>{"b"}));
  EXPECT_EQ(b.ok("delete_all_document_blocks", {{"testId", t1}}), nullptr);
  EXPECT_EQ(b.ok("delete_all_document_blocks", {{"testId", "no-such-test"}}), nullptr);
  EXPECT_EQ(blocks_of(b, t1), Json::array());
  EXPECT_EQ(values_of(blocks_of(b, t2), "content"), (std::vector<std::string>{"other"}));

  b.ok("delete_test", {{"id", t2}});
  EXPECT_EQ(blocks_of(b, t2), Json::array());
}

// The test's old blocks are replaced by the list in the given order. sort_order is reassigned from
// the list position (7, 3, 5 become 0, 1, 2), and the answer holds every stored element.
TEST(DocumentBlocks, BulkReplaceStoresTheListInOrderWithFreshIds) {
  Backend b;
  const std::string test = make_test(b, "mine");
  const std::string other = make_test(b, "other");
  create_block(b, {{"test_id", test}, {"block_type", "p"}, {"content", "old"}});
  create_block(b, {{"test_id", other}, {"block_type", "p"}, {"content", "other's"}});

  const Json list = Json::array(
      {{{"test_id", test}, {"block_type", "heading1"}, {"content", "x"}, {"sort_order", 7}},
       {{"test_id", test}, {"block_type", "p"}, {"content", "y"}, {"sort_order", 3}},
       {{"test_id", other}, {"block_type", "p"}, {"content", "moved"}, {"sort_order", 5}}});
  const Json first = b.ok("bulk_replace_document_blocks", {{"testId", test}, {"blocks", list}});
  EXPECT_EQ(values_of(first, "content"), (std::vector<std::string>{"x", "y", "moved"}));
  EXPECT_EQ(values_of<int>(first, "sort_order"), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(first[0]["block_type"], "heading1");
  // Listing the test afterwards shows only the two elements that belong to it.
  EXPECT_EQ(blocks_of(b, test), Json::array({first[0], first[1]}));
  // An element of another test is stored there; that test's blocks stay.
  EXPECT_EQ(values_of(blocks_of(b, other), "content"),
            (std::vector<std::string>{"other's", "moved"}));

  // Saving the same elements again gives them new ids, so ids from an earlier read no longer exist
  // after a save. An empty list clears the test and answers [].
  const Json second = b.ok("bulk_replace_document_blocks",
                           {{"testId", test}, {"blocks", Json::array({list[0], list[1]})}});
  std::set<std::string> ids;
  for (const auto& blk : first) ids.insert(blk["id"]);
  for (const auto& blk : second) EXPECT_FALSE(ids.count(blk["id"])) << "ids are new on every save";
  EXPECT_EQ(b.ok("bulk_replace_document_blocks", {{"testId", test}, {"blocks", Json::array()}}),
            Json::array());
  EXPECT_EQ(blocks_of(b, test), Json::array());
}

// The editor's only save: one bad element must leave the stored document as it was.
TEST(DocumentBlocks, BulkReplaceWithABadElementChangesNothing) {
  Backend b;
  const std::string test = make_test(b);
  const Json saved = b.ok(
      "bulk_replace_document_blocks",
      {{"testId", test},
       {"blocks", Json::array({{{"test_id", test}, {"block_type", "p"}, {"content", "one"}},
                               {{"test_id", test}, {"block_type", "p"}, {"content", "two"}}})}});
  // The middle element passes parsing and fails only when inserted, on the foreign key. Removing
  // the old rows and inserting the first new one would already have run, so those must be undone
  // for saved to come back unchanged.
  const Json bad =
      Json::array({{{"test_id", test}, {"block_type", "p"}, {"content", "new one"}},
                   {{"test_id", "no-such-test"}, {"block_type", "p"}, {"content", "stale"}},
                   {{"test_id", test}, {"block_type", "p"}, {"content", "new three"}}});
  EXPECT_EQ(b.err("bulk_replace_document_blocks", {{"testId", test}, {"blocks", bad}}),
            kForeignKeyFailed);
  EXPECT_EQ(blocks_of(b, test), saved);

  // The connection is usable afterwards, outside any transaction.
  create_block(b,
               {{"test_id", test}, {"block_type", "p"}, {"content", "after"}, {"sort_order", 9}});
  // The later block gets sort_order 9, so it lists after the saved 0 and 1.
  EXPECT_EQ(values_of(blocks_of(b, test), "content"),
            (std::vector<std::string>{"one", "two", "after"}));
}

// ---- exploration todos ----

Json create_todo(Backend& b, const Json& fields) {
  return b.ok("create_exploration_todo", {{"newTodo", fields}});
}

Json todos_of(Backend& b, const std::string& test) {
  return b.ok("list_exploration_todos", {{"testId", test}});
}

TEST(ExplorationTodos, CreateFillsTheDefaultsAndAnswersCheckedAsAnInteger) {
  Backend b;
  const std::string test = make_test(b);
  const Json t = create_todo(b, {{"test_id", test}});
  EXPECT_EQ(t.dump(), Json({{"id", t["id"]},
                            {"test_id", test},
                            {"content", ""},
                            {"checked", 0},
                            {"sort_order", 0},
                            {"created_at", t["created_at"]},
                            {"updated_at", t["created_at"]}})
                          .dump());
  EXPECT_EQ(b.ok("get_exploration_todo", {{"id", t["id"]}}), t);

  // The positional form has four values: test_id, content, checked, sort_order. A null content is
  // stored as an empty string.
  const Json arr =
      b.ok("create_exploration_todo", {{"newTodo", Json::array({test, nullptr, true, 3})}});
  EXPECT_EQ(arr["content"], "");
  EXPECT_EQ(arr["checked"], 1);
  EXPECT_EQ(arr["sort_order"], 3);
  // The unknown key x is ignored, and a negative sort_order is kept as given.
  EXPECT_EQ(
      create_todo(
          b, {{"test_id", test}, {"content", "look"}, {"sort_order", -1}, {"x", 1}})["sort_order"],
      -1);
  EXPECT_EQ(values_of(todos_of(b, test), "content"), (std::vector<std::string>{"look", "", ""}));
}

TEST(ExplorationTodos, BadArgumentsAndMissingRowsAreRefusedAndStoreNothing) {
  Backend b;
  const std::string test = make_test(b);
  const Json kept = create_todo(b, {{"test_id", test}, {"content", "kept"}});
  const std::string id = kept["id"];
  const std::string neu = "invalid args `newTodo` for command `create_exploration_todo`: ";
  const std::string upd = "invalid args `updates` for command `update_exploration_todo`: ";
  const std::string bulk = "invalid args `todos` for command `bulk_replace_exploration_todos`: ";
  const std::vector<Refusal> cases = {
      {"create_exploration_todo", "{}",
       neu + "command create_exploration_todo missing required key newTodo"},
      {"create_exploration_todo", R"({"newTodo": {"content": "x"}})",
       neu + "missing field `test_id`"},
      {"create_exploration_todo", R"({"newTodo": {"test_id": null}})",
       neu + "invalid type: null, expected a string"},
      {"create_exploration_todo", R"({"newTodo": {"test_id": "x", "checked": 1}})",
       neu + "invalid type: integer `1`, expected a boolean"},
      {"create_exploration_todo", R"({"newTodo": {"test_id": "x", "sort_order": 1.5}})",
       neu + "invalid type: floating point `1.5`, expected i32"},
      {"create_exploration_todo", R"({"newTodo": {"test_id": "x", "sort_order": 2147483648}})",
       neu + "invalid value: integer `2147483648`, expected i32"},
      {"create_exploration_todo", R"({"newTodo": ["x", null, true]})",
       neu + "invalid length 3, expected struct NewExplorationTodo with 4 elements"},
      {"create_exploration_todo", R"({"newTodo": ["x", null, true, 3, null]})",
       neu + "invalid length 5, expected fewer elements in array"},
      {"create_exploration_todo", R"({"newTodo": 3})",
       neu + "invalid type: integer `3`, expected struct NewExplorationTodo"},
      {"update_exploration_todo", R"({"id": ")" + id + R"(", "updates": {"content": 5}})",
       upd + "invalid type: integer `5`, expected a string"},
      {"update_exploration_todo", R"({"id": ")" + id + R"(", "updates": [null, null]})",
       upd + "invalid length 2, expected struct UpdateExplorationTodo with 3 elements"},
      {"bulk_replace_exploration_todos",
       R"({"testId": ")" + test + R"(", "todos": [{"test_id": ")" + test +
           R"("}, {"content": "no test"}]})",
       bulk + "missing field `test_id`"},
      {"bulk_replace_exploration_todos", R"({"testId": ")" + test + R"("})",
       bulk + "command bulk_replace_exploration_todos missing required key todos"},
      {"get_exploration_todo", R"({"id": "missing"})",
       "Entity not found: ExplorationTodo with id missing"},
      {"update_exploration_todo", R"({"id": "missing", "updates": {"checked": true}})",
       "Entity not found: ExplorationTodo with id missing"},
      {"create_exploration_todo", R"({"newTodo": {"test_id": "no-such-test"}})", kForeignKeyFailed},
  };
  expect_refusals(b, cases);
  EXPECT_EQ(todos_of(b, test), Json::array({kept}));
  // An unknown test lists as an empty array.
  EXPECT_EQ(todos_of(b, "no-such-test"), Json::array());
}

// An empty update changes only updated_at. Null content keeps c, while checked and a negative
// sort_order are applied. In the three-value array, an empty string empties content, false stores
// 0 and null keeps sort_order at -4.
TEST(ExplorationTodos, UpdateChangesOnlyTheGivenFieldsAndAlwaysTheTime) {
  Backend b;
  const std::string test = make_test(b);
  const Json t = create_todo(b, {{"test_id", test}, {"content", "c"}});
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Json same = b.ok("update_exploration_todo", {{"id", t["id"]}, {"updates", Json::object()}});
  Json expected = t;
  expected["updated_at"] = same["updated_at"];
  EXPECT_NE(same["updated_at"], t["updated_at"]);
  EXPECT_EQ(same, expected);

  const Json kept =
      b.ok("update_exploration_todo",
           {{"id", t["id"]},
            {"updates", {{"content", nullptr}, {"checked", true}, {"sort_order", -4}}}});
  EXPECT_EQ(kept["content"], "c");
  EXPECT_EQ(kept["checked"], 1);
  EXPECT_EQ(kept["sort_order"], -4);
  const Json emptied = b.ok("update_exploration_todo",
                            {{"id", t["id"]}, {"updates", Json::array({"", false, nullptr})}});
  EXPECT_EQ(emptied["content"], "");
  EXPECT_EQ(emptied["checked"], 0);
  EXPECT_EQ(emptied["sort_order"], -4);
}

TEST(ExplorationTodos, DeletesAnswerNullWhetherOrNotARowWent) {
  Backend b;
  const std::string t1 = make_test(b, "one");
  const std::string t2 = make_test(b, "two");
  const Json a = create_todo(b, {{"test_id", t1}, {"content", "a"}});
  create_todo(b, {{"test_id", t1}, {"content", "b"}});
  create_todo(b, {{"test_id", t2}, {"content", "other"}});

  EXPECT_EQ(b.ok("delete_exploration_todo", {{"id", a["id"]}}), nullptr);
  EXPECT_EQ(b.ok("delete_exploration_todo", {{"id", a["id"]}}), nullptr);
  EXPECT_EQ(values_of(todos_of(b, t1), "content"), (std::vector<std::string>{"b"}));
  EXPECT_EQ(b.ok("delete_all_exploration_todos", {{"testId", t1}}), nullptr);
  EXPECT_EQ(b.ok("delete_all_exploration_todos", {{"testId", t1}}), nullptr);
  EXPECT_EQ(todos_of(b, t1), Json::array());
  EXPECT_EQ(values_of(todos_of(b, t2), "content"), (std::vector<std::string>{"other"}));

  b.ok("delete_test", {{"id", t2}});
  EXPECT_EQ(todos_of(b, t2), Json::array());
}

TEST(ExplorationTodos, BulkReplaceStoresTheListInOrderWithFreshIds) {
  Backend b;
  const std::string test = make_test(b, "mine");
  const std::string other = make_test(b, "other");
  create_todo(b, {{"test_id", test}, {"content", "old"}});
  create_todo(b, {{"test_id", other}, {"content", "other's"}});

  const Json list =
      Json::array({{{"test_id", test}, {"content", "x"}, {"sort_order", 7}, {"checked", true}},
                   {{"test_id", test}, {"content", "y"}, {"sort_order", 7}},
                   {{"test_id", other}, {"content", "moved"}}});
  const Json first = b.ok("bulk_replace_exploration_todos", {{"testId", test}, {"todos", list}});
  EXPECT_EQ(values_of(first, "content"), (std::vector<std::string>{"x", "y", "moved"}));
  EXPECT_EQ(values_of<int>(first, "sort_order"), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(first[0]["checked"], 1);
  EXPECT_EQ(first[1]["checked"], 0);
  EXPECT_EQ(todos_of(b, test), Json::array({first[0], first[1]}));
  EXPECT_EQ(values_of(todos_of(b, other), "content"),
            (std::vector<std::string>{"other's", "moved"}));

  const Json second =
      b.ok("bulk_replace_exploration_todos", {{"testId", test}, {"todos", Json::array({list[0]})}});
  // Each save gives fresh ids, so the re-saved first element has a new id.
  EXPECT_NE(second[0]["id"], first[0]["id"]);
  EXPECT_EQ(b.ok("bulk_replace_exploration_todos", {{"testId", test}, {"todos", Json::array()}}),
            Json::array());
  EXPECT_EQ(todos_of(b, test), Json::array());
}

TEST(ExplorationTodos, BulkReplaceWithABadElementChangesNothing) {
  Backend b;
  const std::string test = make_test(b);
  const Json saved = b.ok("bulk_replace_exploration_todos",
                          {{"testId", test},
                           {"todos", Json::array({{{"test_id", test}, {"content", "one"}},
                                                  {{"test_id", test}, {"content", "two"}}})}});
  const Json bad = Json::array({{{"test_id", test}, {"content", "new one"}},
                                {{"test_id", "no-such-test"}, {"content", "stale"}},
                                {{"test_id", test}, {"content", "new three"}}});
  EXPECT_EQ(b.err("bulk_replace_exploration_todos", {{"testId", test}, {"todos", bad}}),
            kForeignKeyFailed);
  EXPECT_EQ(todos_of(b, test), saved);

  create_todo(b, {{"test_id", test}, {"content", "after"}, {"sort_order", 9}});
  EXPECT_EQ(values_of(todos_of(b, test), "content"),
            (std::vector<std::string>{"one", "two", "after"}));
}

}  // namespace
