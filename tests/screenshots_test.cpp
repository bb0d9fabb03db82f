// Screenshot records through the dispatcher, with the JSON the page sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "harness.h"
#include "media_fixtures.h"
#include "repositories/screenshot_repo.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// Wraps the record under the `newScreenshot` argument key that `create_screenshot` reads, and
// returns the answer of a call expected to succeed.
Json create(Backend& b, const Json& fields) {
  return b.ok("create_screenshot", {{"newScreenshot", fields}});
}

// An empty object as `filter` lists every screenshot, as the first case of the list test shows.
Json list(Backend& b, const Json& filter) { return b.ok("list_screenshots", {{"filter", filter}}); }

// Compares the serialized text, so an extra key such as `updated_at` would fail the check as
// surely as a wrong value; `id` and `created_at` are taken from the answer because the backend
// chooses them.
TEST(Screenshots, CreateAnswersTheStoredRecordInBothInputForms) {
  Backend b;
  // `updated_at` is not a field of the input: it is passed over, not refused, and does not appear
  // in the answer, while absent optional fields come back as null.
  const Json s = create(b, {{"title", "Login"}, {"image_path", "/shots/a.png"}, {"updated_at", 1}});
  EXPECT_EQ(s.dump(), Json({{"id", s["id"]},
                            {"app_id", nullptr},
                            {"test_id", nullptr},
                            {"title", "Login"},
                            {"description", nullptr},
                            {"image_path", "/shots/a.png"},
                            {"created_at", s["created_at"]}})
                          .dump());
  // Only the length is checked, 36 characters, not the content of the id.
  EXPECT_EQ(s["id"].get<std::string>().size(), 36u);
  // Reading the record back gives exactly the create answer, so create answers the row as stored,
  // `created_at` included.
  EXPECT_EQ(b.ok("get_screenshot", {{"id", s["id"]}}), s);

  // The same content twice is two records; nothing is checked about the path.
  const Json again = create(b, {{"title", "Login"}, {"image_path", "/shots/a.png"}});
  // There is no uniqueness on title or image path, so identical input makes a second record with a
  // new id.
  EXPECT_NE(again["id"], s["id"]);

  // A real test and its app are needed because `app_id` and `test_id` are foreign keys; unknown
  // ids are refused further down.
  const std::string test = make_test(b);
  const std::string app = b.ok("get_test", {{"id", test}})["app_id"];
  // The array form is positional: app_id, test_id, title, description, image_path, and it needs
  // exactly five elements.
  const Json arr =
      b.ok("create_screenshot",
           {{"newScreenshot", Json::array({app, test, "", "before the click", "relative/x.png"})}});
  EXPECT_EQ(arr["app_id"], app);
  EXPECT_EQ(arr["test_id"], test);
  // An empty title is accepted as it stands; only null is refused for it.
  EXPECT_EQ(arr["title"], "");
  EXPECT_EQ(arr["description"], "before the click");
  EXPECT_EQ(arr["image_path"], "relative/x.png");
  // Null is allowed in the optional positions of the array form, just as an absent key is in the
  // object form.
  const Json nulls = b.ok("create_screenshot",
                          {{"newScreenshot", Json::array({nullptr, nullptr, "t", nullptr, "p"})}});
  EXPECT_TRUE(nulls["app_id"].is_null());
  EXPECT_TRUE(nulls["description"].is_null());
}

TEST(Screenshots, BadArgumentsMissingRowsAndForeignKeysAreRefusedAndStoreNothing) {
  Backend b;
  const Json kept = create(b, {{"title", "kept"}, {"image_path", "/k.png"}});
  const std::string id = kept["id"];
  // Ids are matched exactly, so the uppercase spelling of an existing id reads as not found.
  std::string upper = id;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Argument errors start with a prefix naming the argument and the command, followed by the
  // parser's own message.
  const std::string neu = "invalid args `newScreenshot` for command `create_screenshot`: ";
  const std::string fil = "invalid args `filter` for command `list_screenshots`: ";
  const std::string upd = "invalid args `updates` for command `update_screenshot`: ";
  // Field names are snake_case only, so `imagePath` leaves `image_path` missing. Arrays must hold
  // exactly five elements for a new screenshot and three for a filter, while updates take at most
  // two. A limit of 2147483648 is one past the largest i32 and is refused rather than clamped.
  const std::vector<Refusal> cases = {
      {"create_screenshot", "{}",
       neu + "command create_screenshot missing required key newScreenshot"},
      {"create_screenshot", R"({"newScreenshot": {"title": "t"}})",
       neu + "missing field `image_path`"},
      {"create_screenshot", R"({"newScreenshot": {"imagePath": "p", "title": "t"}})",
       neu + "missing field `image_path`"},
      {"create_screenshot", R"({"newScreenshot": {"title": null, "image_path": "p"}})",
       neu + "invalid type: null, expected a string"},
      {"create_screenshot", R"({"newScreenshot": [null, null, "t", null]})",
       neu + "invalid length 4, expected struct NewScreenshot with 5 elements"},
      {"create_screenshot", R"({"newScreenshot": [null, null, "t", null, "p", null]})",
       neu + "invalid length 6, expected fewer elements in array"},
      {"create_screenshot", R"({"newScreenshot": null})",
       neu + "invalid type: null, expected struct NewScreenshot"},
      {"list_screenshots", "{}", fil + "command list_screenshots missing required key filter"},
      {"list_screenshots", R"({"filter": {"limit": 2.5}})",
       fil + "invalid type: floating point `2.5`, expected i32"},
      {"list_screenshots", R"({"filter": {"limit": 2147483648}})",
       fil + "invalid value: integer `2147483648`, expected i32"},
      {"list_screenshots", R"({"filter": [null, null]})",
       fil + "invalid length 2, expected struct ScreenshotFilter with 3 elements"},
      {"update_screenshot", R"({"id": ")" + id + R"(", "updates": {"title": 5}})",
       upd + "invalid type: integer `5`, expected a string"},
      {"update_screenshot", R"({"id": ")" + id + R"(", "updates": [null, null, null]})",
       upd + "invalid length 3, expected fewer elements in array"},
      {"update_screenshot", R"({"id": ")" + id + R"("})",
       upd + "command update_screenshot missing required key updates"},
      {"get_screenshot", R"({"id": "missing"})", "Entity not found: Screenshot with id missing"},
      {"get_screenshot", R"({"id": ")" + upper + R"("})",
       "Entity not found: Screenshot with id " + upper},
      {"update_screenshot", R"({"id": "missing", "updates": {"title": "x"}})",
       "Entity not found: Screenshot with id missing"},
      {"delete_screenshot", R"({"id": "missing"})", "Entity not found: Screenshot with id missing"},
      {"create_screenshot",
       R"({"newScreenshot": {"app_id": "no-app", "title": "t", "image_path": "p"}})",
       kForeignKeyFailed},
      {"create_screenshot",
       R"({"newScreenshot": {"test_id": "no-test", "title": "t", "image_path": "p"}})",
       kForeignKeyFailed},
  };
  // Each case is expected to fail with its exact message.
  expect_refusals(b, cases);
  // After every refusal only the first record exists, so no refused call stored a row.
  EXPECT_EQ(list(b, Json::object()), Json::array({kept}));
}

TEST(Screenshots, ListFiltersByTestAndAppNewestFirst) {
  Backend b;
  const std::string t1 = make_test(b, "one");
  const std::string t2 = make_test(b, "two");
  const std::string a1 = b.ok("get_test", {{"id", t1}})["app_id"];
  const std::string a2 = b.ok("get_test", {{"id", t2}})["app_id"];
  // Four records are made in this order; the list answers newest first, which is the reverse of
  // this order.
  create(b, {{"app_id", a1}, {"test_id", t1}, {"title", "a1 t1"}, {"image_path", "1"}});
  create(b, {{"app_id", a1}, {"title", "a1 only"}, {"image_path", "2"}});
  create(b, {{"app_id", a2}, {"test_id", t1}, {"title", "a2 t1"}, {"image_path", "3"}});
  create(b, {{"title", "loose"}, {"image_path", "4"}});

  using V = std::vector<std::string>;
  struct Case {
    Json filter;
    V titles;
  };
  // Filters combine, so test and app together leave only their common record. An unknown key such
  // as `testId` is ignored and lists everything. A limit of 0 gives nothing, -1 gives no limit,
  // and 2 keeps the two newest. The array form is test_id, app_id, limit: t1 with limit 1 keeps
  // the newest t1 record, "a2 t1".
  const std::vector<Case> cases = {
      {Json::object(), {"loose", "a2 t1", "a1 only", "a1 t1"}},
      {{{"test_id", t1}}, {"a2 t1", "a1 t1"}},
      {{{"app_id", a1}}, {"a1 only", "a1 t1"}},
      {{{"test_id", t1}, {"app_id", a1}}, {"a1 t1"}},
      {{{"test_id", t2}}, {}},
      {{{"testId", t2}}, {"loose", "a2 t1", "a1 only", "a1 t1"}},  // names no field
      {{{"limit", 0}}, {}},
      {{{"limit", -1}}, {"loose", "a2 t1", "a1 only", "a1 t1"}},
      {{{"limit", 2}}, {"loose", "a2 t1"}},
      {Json::array({t1, nullptr, 1}), {"a2 t1"}},
  };
  for (const auto& c : cases) {
    // Labels any failure inside the loop with the filter that caused it.
    SCOPED_TRACE(c.filter.dump());
    // Compares only the titles, in the order they were answered, so the ordering is part of each
    // check.
    EXPECT_EQ(values_of(list(b, c.filter), "title"), c.titles);
  }
}

TEST(Screenshots, UpdateChangesTitleAndDescriptionOnly) {
  Backend b;
  const std::string test = make_test(b);
  const Json s =
      create(b, {{"test_id", test}, {"title", "t"}, {"description", "d"}, {"image_path", "/p"}});
  // Empty updates change nothing and answer the record as it was.
  EXPECT_EQ(b.ok("update_screenshot", {{"id", s["id"]}, {"updates", Json::object()}}), s);

  // Only title and description are applied. A null description keeps the current text, and
  // `image_path`, `test_id` and `created_at` are ignored, even the last with a wrong type.
  const Json kept = b.ok("update_screenshot", {{"id", s["id"]},
                                               {"updates",
                                                {{"title", "new"},
                                                 {"description", nullptr},
                                                 {"image_path", "/moved"},
                                                 {"test_id", nullptr},
                                                 {"created_at", "x"}}}});
  Json expected = s;
  expected["title"] = "new";
  EXPECT_EQ(kept, expected);  // description null keeps it; other keys have no effect

  // The array form is title, description: a null title keeps "new", while "" replaces the
  // description with empty text, which differs from null.
  const Json emptied =
      b.ok("update_screenshot", {{"id", s["id"]}, {"updates", Json::array({nullptr, ""})}});
  expected["description"] = "";
  EXPECT_EQ(emptied, expected);
  // Reading back shows the update was stored and not only answered.
  EXPECT_EQ(b.ok("get_screenshot", {{"id", s["id"]}}), expected);
}

TEST(Screenshots, DeleteTakesMarkersDrawingsAndIssueLinksButLeavesTheImageFile) {
  Backend b;
  const std::string test = make_test(b);
  // A real file is written under the data folder so the test can show that deleting the record
  // leaves it on disk.
  const auto image = b.data_dir() / "screenshots" / "kept.png";
  std::filesystem::create_directories(image.parent_path());
  std::ofstream(image) << "png";
  const Json s = create(b, {{"test_id", test}, {"title", "t"}, {"image_path", image.string()}});
  const std::string id = s["id"];
  // A marker, a drawing and an issue all point at the screenshot, one for each way deletion treats
  // dependent rows.
  b.ok("create_screenshot_marker",
       {{"newMarker",
         {{"screenshot_id", id}, {"title", "m"}, {"position_x", 1}, {"position_y", 2}}}});
  b.ok("create_screenshot_drawing",
       {{"newDrawing", {{"screenshot_id", id}, {"tool_type", "arrow"}, {"color", "#f00"}}}});
  const std::string issue =
      b.ok("create_issue", {{"newIssue", {{"title", "bug"}, {"screenshot_id", id}}}})["id"];

  // A successful delete answers null.
  EXPECT_EQ(b.ok("delete_screenshot", {{"id", id}}), nullptr);
  EXPECT_EQ(b.err("get_screenshot", {{"id", id}}), "Entity not found: Screenshot with id " + id);
  // A second delete of the same id is refused as not found; deleting twice is an error here.
  EXPECT_EQ(b.err("delete_screenshot", {{"id", id}}), "Entity not found: Screenshot with id " + id);
  // Markers and drawings go with the screenshot. These list commands take the camelCase argument
  // `screenshotId`.
  EXPECT_EQ(b.ok("list_screenshot_markers", {{"screenshotId", id}}), Json::array());
  EXPECT_EQ(b.ok("list_screenshot_drawings", {{"screenshotId", id}}), Json::array());
  // The issue survives, and its link to the deleted screenshot is cleared to null.
  EXPECT_TRUE(b.ok("get_issue", {{"id", issue}})["screenshot_id"].is_null());
  EXPECT_TRUE(std::filesystem::exists(image));
}

// Deleting a test only clears `test_id` on its screenshots, while deleting an app removes the
// screenshots that hold its id.
TEST(Screenshots, DeletingTheTestClearsTheLinkAndDeletingTheAppTheRecord) {
  Backend b;
  const std::string test = make_test(b);
  const std::string app = b.ok("get_test", {{"id", test}})["app_id"];
  const std::string by_test = make_screenshot(b, test, "by test");
  const std::string by_app =
      create(b, {{"app_id", app}, {"title", "by app"}, {"image_path", "/a"}})["id"];

  b.ok("delete_test", {{"id", test}});
  EXPECT_TRUE(b.ok("get_screenshot", {{"id", by_test}})["test_id"].is_null());
  b.ok("delete_app", {{"id", app}});
  EXPECT_EQ(b.err("get_screenshot", {{"id", by_app}}),
            "Entity not found: Screenshot with id " + by_app);
  // The record made through `make_screenshot` survives the deletion of the app, so only the record
  // holding `app_id` was removed.
  EXPECT_EQ(values_of(list(b, Json::object()), "title"), (std::vector<std::string>{"by test"}));
}

// What capture and demos do without the dispatcher: store a record for a file
// they wrote, read it back, and read rows of their own queries as screenshots.
TEST(Screenshots, RepositoryFunctionsServeTheOtherSubsystems) {
  Backend b;
  const std::string test = make_test(b);
  // The repository is used directly, with no dispatcher or JSON arguments.
  const auto& repo = b.repo<korva::ScreenshotRepo>();
  korva::NewScreenshot input;
  input.test_id = test;
  input.title = "Screen capture";
  // Nothing writes this file; the repository stores the path as given.
  input.image_path = (b.data_dir() / "screenshots" / "capture.png").string();
  // Goes through the same function the create command's answer is compared against below.
  const korva::Screenshot made = korva::create_screenshot(repo, input);
  // The repository record serializes to exactly what `get_screenshot` answers, so both paths share
  // one form.
  EXPECT_EQ(korva::ipc::to_json(made), b.ok("get_screenshot", {{"id", made.id}}));
  EXPECT_EQ(korva::find_screenshot_by_id(repo, made.id).image_path, input.image_path);

  // Extra columns of a join are passed over; the seven are found by name.
  const auto joined = repo.pool->fetch_all<korva::Screenshot>(
      "SELECT t.name AS test_name, s.* FROM screenshots s JOIN tests t ON s.test_id = t.id");
  // There is one screenshot, and it has a test, so the join yields one row.
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(korva::ipc::to_json(joined[0]), korva::ipc::to_json(made));
  // A query that lacks some of the seven columns throws `AppError` rather than filling in
  // defaults.
  try {
    repo.pool->fetch_all<korva::Screenshot>("SELECT id, title FROM screenshots");
    ADD_FAILURE() << "a row without image_path was read";
  } catch (const korva::AppError& e) {
    // The message names `app_id`.
    EXPECT_EQ(e.display(), "Database error: no column found for name: app_id");
  }
}

}  // namespace
