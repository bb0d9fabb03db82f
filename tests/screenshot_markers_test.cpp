// Screenshot markers through the dispatcher, with the JSON the page sends.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "harness.h"
#include "media_fixtures.h"
#include "repositories/screenshot_repo.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// Builds the four fields a marker needs, with default coordinates 10 and 20.
Json marker(const std::string& shot, const std::string& title, double x = 10, double y = 20) {
  return {{"screenshot_id", shot}, {"title", title}, {"position_x", x}, {"position_y", y}};
}

// Sends the fields under newMarker and returns the stored row.
Json create(Backend& b, const Json& fields) {
  return b.ok("create_screenshot_marker", {{"newMarker", fields}});
}

// Lists one screenshot's markers; the tests show creation order.
Json markers_of(Backend& b, const std::string& shot) {
  return b.ok("list_screenshot_markers", {{"screenshotId", shot}});
}

// Reduces a listing to titles in order, for compact order checks.
std::vector<std::string> titles_of(Backend& b, const std::string& shot) {
  return values_of(markers_of(b, shot), "title");
}

TEST(ScreenshotMarkers, CreateFillsTheDefaultsAndAnswersTheFlagAsABoolean) {
  Backend b;
  const std::string shot = make_screenshot(b);
  // is_fixed true and an id of "mine" are sent, but the answer below shows both are ignored on
  // create.
  const Json m = create(b, {{"screenshot_id", shot},
                            {"title", "Overlap"},
                            {"position_x", 120},
                            {"position_y", 80.5},
                            {"is_fixed", true},
                            {"id", "mine"}});
  // Defaults are checked here: severity "info", is_fixed false, null description and links.
  // updated_at equals created_at on a new row.
  EXPECT_EQ(m.dump(), Json({{"id", m["id"]},
                            {"screenshot_id", shot},
                            {"title", "Overlap"},
                            {"description", nullptr},
                            {"severity", "info"},
                            {"is_fixed", false},
                            {"position_x", 120.0},
                            {"position_y", 80.5},
                            {"issue_id", nullptr},
                            {"feature_id", nullptr},
                            {"created_at", m["created_at"]},
                            {"updated_at", m["created_at"]}})
                          .dump());
  EXPECT_NE(m["id"], "mine");
  // position_x was sent as the integer 120 and comes back as the double 120.0.
  EXPECT_NE(m.dump().find("\"position_x\":120.0"), std::string::npos);
  // A fetch by id answers exactly the row that create returned.
  EXPECT_EQ(b.ok("get_screenshot_marker", {{"id", m["id"]}}), m);

  const std::string issue = make_issue(b);
  const std::string feature = make_feature(b);
  // newMarker may be a positional array of 8 values: screenshot_id, title, description, severity,
  // position_x, position_y, issue_id and feature_id. Empty strings are accepted for title and
  // severity.
  const Json arr =
      b.ok("create_screenshot_marker",
           {{"newMarker", Json::array({shot, "", "why", "", -5, 1e4, issue, feature})}});
  EXPECT_EQ(arr["title"], "");
  EXPECT_EQ(arr["description"], "why");
  EXPECT_EQ(arr["severity"], "");  // stored as given, never checked
  EXPECT_EQ(arr["position_x"], -5.0);
  EXPECT_EQ(arr["position_y"], 10000.0);
  EXPECT_EQ(arr["issue_id"], issue);
  EXPECT_EQ(arr["feature_id"], feature);
  // An explicit null severity gets the default "info", while an empty string is stored as is.
  EXPECT_EQ(create(b, {{"screenshot_id", shot},
                       {"title", "t"},
                       {"severity", nullptr},
                       {"position_x", 0},
                       {"position_y", 0}})["severity"],
            "info");
}

TEST(ScreenshotMarkers, BadArgumentsMissingRowsAndForeignKeysAreRefusedAndStoreNothing) {
  Backend b;
  const std::string shot = make_screenshot(b);
  const Json kept = create(b, marker(shot, "kept"));
  // The kept marker's id is reused by the update cases, so they reach a real row.
  const std::string id = kept["id"];
  const std::string neu = "invalid args `newMarker` for command `create_screenshot_marker`: ";
  const std::string upd = "invalid args `updates` for command `update_screenshot_marker`: ";
  const std::string bulk = "invalid args `markers` for command `bulk_replace_screenshot_markers`: ";
  // A JSON fragment holding only screenshot_id, completed differently by each case.
  const std::string s = R"("screenshot_id": ")" + shot + R"(")";
  // The cases cover these failures: missing fields, including the camelCase screenshotId, which
  // does not count as screenshot_id; wrong types; positional arrays of 7 and 9 where 8 are needed;
  // null or boolean in place of an object; the wrong argument name test_id; a bad bulk element;
  // rows that are missing; and foreign keys on the screenshot, the issue and the feature. In the
  // last case the update's title must not be stored either.
  const std::vector<Refusal> cases = {
      {"create_screenshot_marker", "{}",
       neu + "command create_screenshot_marker missing required key newMarker"},
      {"create_screenshot_marker",
       R"({"newMarker": {)" + s + R"(, "title": "t", "position_y": 1}})",
       neu + "missing field `position_x`"},
      // Of several missing fields the first in declared order is named.
      {"create_screenshot_marker", R"({"newMarker": {"position_x": 1}})",
       neu + "missing field `screenshot_id`"},
      {"create_screenshot_marker",
       R"({"newMarker": {"screenshotId": "x", "title": "t", "position_x": 1, "position_y": 1}})",
       neu + "missing field `screenshot_id`"},
      {"create_screenshot_marker",
       R"({"newMarker": {)" + s + R"(, "title": "t", "position_x": null, "position_y": 1}})",
       neu + "invalid type: null, expected f64"},
      {"create_screenshot_marker",
       R"({"newMarker": {)" + s + R"(, "title": "t", "position_x": "1", "position_y": 1}})",
       neu + "invalid type: string \"1\", expected f64"},
      {"create_screenshot_marker", R"({"newMarker": ["x", "t", null, null, 1, 2, null]})",
       neu + "invalid length 7, expected struct NewScreenshotMarker with 8 elements"},
      {"create_screenshot_marker",
       R"({"newMarker": ["x", "t", null, null, 1, 2, null, null, null]})",
       neu + "invalid length 9, expected fewer elements in array"},
      {"create_screenshot_marker", R"({"newMarker": null})",
       neu + "invalid type: null, expected struct NewScreenshotMarker"},
      {"update_screenshot_marker", R"({"id": ")" + id + R"(", "updates": {"is_fixed": 1}})",
       upd + "invalid type: integer `1`, expected a boolean"},
      {"update_screenshot_marker", R"({"id": ")" + id + R"(", "updates": {"position_y": "2"}})",
       upd + "invalid type: string \"2\", expected f64"},
      {"update_screenshot_marker", R"({"id": ")" + id + R"(", "updates": [null]})",
       upd + "invalid length 1, expected struct UpdateScreenshotMarker with 8 elements"},
      {"update_screenshot_marker", R"({"id": ")" + id + R"(", "updates": true})",
       upd + "invalid type: boolean `true`, expected struct UpdateScreenshotMarker"},
      {"list_screenshot_markers_by_test", R"({"test_id": "x"})",
       "invalid args `testId` for command `list_screenshot_markers_by_test`: command "
       "list_screenshot_markers_by_test missing required key testId"},
      // One refused element refuses the whole call before the delete.
      {"bulk_replace_screenshot_markers",
       R"({"screenshotId": ")" + shot + R"(", "markers": [{)" + s +
           R"(, "title": "new", "position_x": 1, "position_y": 1}, {)" + s +
           R"(, "position_x": 1, "position_y": 1}]})",
       bulk + "missing field `title`"},
      {"bulk_create_screenshot_markers", R"({"markers": {}})",
       "invalid args `markers` for command `bulk_create_screenshot_markers`: invalid type: map, "
       "expected a sequence"},
      {"get_screenshot_marker", R"({"id": "missing"})",
       "Entity not found: ScreenshotMarker with id missing"},
      {"update_screenshot_marker", R"({"id": "missing", "updates": {"title": "x"}})",
       "Entity not found: ScreenshotMarker with id missing"},
      {"create_screenshot_marker",
       R"({"newMarker": {"screenshot_id": "no-shot", "title": "t", "position_x": 1, "position_y": 1}})",
       kForeignKeyFailed},
      {"create_screenshot_marker",
       R"({"newMarker": {)" + s +
           R"(, "title": "t", "position_x": 1, "position_y": 1, "issue_id": "no-issue"}})",
       kForeignKeyFailed},
      {"create_screenshot_marker",
       R"({"newMarker": {)" + s +
           R"(, "title": "t", "position_x": 1, "position_y": 1, "feature_id": "no-feature"}})",
       kForeignKeyFailed},
      {"update_screenshot_marker",
       R"({"id": ")" + id + R"(", "updates": {"title": "lost", "issue_id": "no-issue"}})",
       kForeignKeyFailed},
  };
  expect_refusals(b, cases);
  // The listing equals kept exactly, with the same title and updated_at. So the refused update,
  // including its title, left the row as it was.
  EXPECT_EQ(markers_of(b, shot), Json::array({kept}));
}

TEST(ScreenshotMarkers, UpdateChangesOnlyTheGivenFieldsAndAlwaysTheTime) {
  Backend b;
  const std::string shot = make_screenshot(b);
  const std::string other = make_screenshot(b, {}, "other");
  const std::string issue = make_issue(b);
  Json fields = marker(shot, "t", 1, 2);
  fields["issue_id"] = issue;
  const Json m = create(b, fields);
  // The 5 ms pause lets the next updated_at differ from created_at.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // An empty updates object still refreshes updated_at and changes nothing else.
  const Json same =
      b.ok("update_screenshot_marker", {{"id", m["id"]}, {"updates", Json::object()}});
  Json expected = m;
  expected["updated_at"] = same["updated_at"];
  EXPECT_NE(same["updated_at"], m["updated_at"]);
  EXPECT_EQ(same, expected);

  const std::string feature = make_feature(b);
  // Every updatable field is sent. A null issue_id and a new screenshot_id are included to show
  // how each is treated.
  const Json changed = b.ok("update_screenshot_marker", {{"id", m["id"]},
                                                         {"updates",
                                                          {{"title", "moved"},
                                                           {"severity", "error"},
                                                           {"is_fixed", true},
                                                           {"position_x", 300},
                                                           {"position_y", -1.25},
                                                           {"issue_id", nullptr},
                                                           {"feature_id", feature},
                                                           {"screenshot_id", other}}}});
  EXPECT_EQ(changed["title"], "moved");
  EXPECT_EQ(changed["severity"], "error");
  EXPECT_EQ(changed["is_fixed"], true);
  EXPECT_EQ(changed["position_x"], 300.0);
  EXPECT_EQ(changed["position_y"], -1.25);
  EXPECT_EQ(changed["issue_id"], issue);  // null keeps the stored link
  EXPECT_EQ(changed["feature_id"], feature);
  EXPECT_EQ(changed["screenshot_id"], shot);  // a marker never moves
  EXPECT_EQ(changed["created_at"], m["created_at"]);

  // updates may also be a positional array of 8 values. Index 0 is title (null keeps "moved"),
  // index 1 is description and index 3 is is_fixed, so false clears the flag.
  const Json unfixed =
      b.ok("update_screenshot_marker",
           {{"id", m["id"]},
            {"updates",
             Json::array({nullptr, "", nullptr, false, nullptr, nullptr, nullptr, nullptr})}});
  EXPECT_EQ(unfixed["is_fixed"], false);
  EXPECT_EQ(unfixed["description"], "");
  EXPECT_EQ(unfixed["title"], "moved");
}

TEST(ScreenshotMarkers, ListsAreInCreationOrderPerScreenshotAndAcrossATest) {
  Backend b;
  const std::string test = make_test(b, "mine");
  const std::string elsewhere = make_test(b, "other");
  const std::string s1 = make_screenshot(b, test, "one");
  const std::string s2 = make_screenshot(b, test, "two");
  const std::string s3 = make_screenshot(b, elsewhere, "three");
  const std::string loose = make_screenshot(b, {}, "loose");
  // Markers are created interleaved across screenshots, a second test and a screenshot with no
  // test, so each list must pick its own markers in creation order.
  for (const auto& [shot, title] :
       std::vector<std::pair<std::string, std::string>>{{s1, "B"},
                                                        {s2, "x"},
                                                        {s1, "A"},
                                                        {s3, "other test"},
                                                        {loose, "no test"},
                                                        {s2, "y"},
                                                        {s1, "C"}}) {
    create(b, marker(shot, title));
  }
  EXPECT_EQ(titles_of(b, s1), (std::vector<std::string>{"B", "A", "C"}));
  // The by-test list covers s1 and s2 but not s3 or the loose screenshot, and it keeps creation
  // order across both screenshots.
  EXPECT_EQ(values_of(b.ok("list_screenshot_markers_by_test", {{"testId", test}}), "title"),
            (std::vector<std::string>{"B", "x", "A", "y", "C"}));
  // Unknown screenshot and test ids answer empty arrays, not errors.
  EXPECT_EQ(b.ok("list_screenshot_markers", {{"screenshotId", "no-shot"}}), Json::array());
  EXPECT_EQ(b.ok("list_screenshot_markers_by_test", {{"testId", "no-test"}}), Json::array());
}

TEST(ScreenshotMarkers, DeletesAnswerNullWhetherOrNotARowWent) {
  Backend b;
  const std::string s1 = make_screenshot(b, {}, "one");
  const std::string s2 = make_screenshot(b, {}, "two");
  const Json a = create(b, marker(s1, "a"));
  create(b, marker(s1, "b"));
  create(b, marker(s2, "other"));

  EXPECT_EQ(b.ok("delete_screenshot_marker", {{"id", a["id"]}}), nullptr);
  // A second delete of the same id still answers null.
  EXPECT_EQ(b.ok("delete_screenshot_marker", {{"id", a["id"]}}), nullptr);
  EXPECT_EQ(titles_of(b, s1), (std::vector<std::string>{"b"}));
  EXPECT_EQ(b.ok("delete_all_screenshot_markers", {{"screenshotId", s1}}), nullptr);
  // delete_all on an unknown screenshot answers null too.
  EXPECT_EQ(b.ok("delete_all_screenshot_markers", {{"screenshotId", "no-shot"}}), nullptr);
  EXPECT_EQ(markers_of(b, s1), Json::array());
  EXPECT_EQ(titles_of(b, s2), (std::vector<std::string>{"other"}));
}

// Nothing is replaced here, so what was stored before a failure stays.
TEST(ScreenshotMarkers, BulkCreateStopsAtTheFirstFailureAndKeepsTheEarlierMarkers) {
  Backend b;
  const std::string s1 = make_screenshot(b, {}, "one");
  const std::string s2 = make_screenshot(b, {}, "two");
  // An empty batch is accepted and answers an empty array.
  EXPECT_EQ(b.ok("bulk_create_screenshot_markers", {{"markers", Json::array()}}), Json::array());

  const Json made = b.ok("bulk_create_screenshot_markers",
                         {{"markers", Json::array({marker(s1, "a"), marker(s2, "b")})}});
  EXPECT_EQ(values_of(made, "title"), (std::vector<std::string>{"a", "b"}));
  // made[0] is exactly the stored row, so the answer reflects what was written.
  EXPECT_EQ(markers_of(b, s1), Json::array({made[0]}));

  // The second element names a missing screenshot. The first is kept, and the third is never
  // tried.
  EXPECT_EQ(b.err("bulk_create_screenshot_markers",
                  {{"markers", Json::array({marker(s1, "first"), marker("no-shot", "bad"),
                                            marker(s2, "never tried")})}}),
            kForeignKeyFailed);
  EXPECT_EQ(titles_of(b, s1), (std::vector<std::string>{"a", "first"}));
  EXPECT_EQ(titles_of(b, s2), (std::vector<std::string>{"b"}));
}

TEST(ScreenshotMarkers, BulkReplaceStoresTheNewSetWithFreshIdsAndTimes) {
  Backend b;
  const std::string s = make_screenshot(b, {}, "mine");
  const std::string t = make_screenshot(b, {}, "other");
  create(b, marker(s, "old one"));
  const Json old_fixed = create(b, marker(s, "old two"));
  // Setting the flag on one listed marker shows that the replace below does not carry it over.
  b.ok("update_screenshot_marker", {{"id", old_fixed["id"]}, {"updates", {{"is_fixed", true}}}});
  create(b, marker(t, "other's"));

  // The page saves what it listed: ids, times and flags in the elements are ignored.
  const Json listed = markers_of(b, s);
  const Json saved =
      b.ok("bulk_replace_screenshot_markers", {{"screenshotId", s}, {"markers", listed}});
  ASSERT_EQ(saved.size(), 2u);
  for (std::size_t i = 0; i < saved.size(); ++i) {
    // Each saved row gets a new id, a new created_at and is_fixed false; only the field values
    // such as title carry over.
    EXPECT_NE(saved[i]["id"], listed[i]["id"]);
    EXPECT_NE(saved[i]["created_at"], listed[i]["created_at"]);
    EXPECT_EQ(saved[i]["is_fixed"], false);
    EXPECT_EQ(saved[i]["title"], listed[i]["title"]);
  }
  EXPECT_EQ(markers_of(b, s), saved);

  // An element naming another screenshot is added there; that one's markers stay.
  const Json moved = b.ok(
      "bulk_replace_screenshot_markers",
      {{"screenshotId", s}, {"markers", Json::array({marker(s, "new"), marker(t, "to other")})}});
  EXPECT_EQ(values_of(moved, "title"), (std::vector<std::string>{"new", "to other"}));
  EXPECT_EQ(titles_of(b, s), (std::vector<std::string>{"new"}));
  EXPECT_EQ(titles_of(b, t), (std::vector<std::string>{"other's", "to other"}));

  // An empty set clears s and answers an empty array.
  EXPECT_EQ(
      b.ok("bulk_replace_screenshot_markers", {{"screenshotId", s}, {"markers", Json::array()}}),
      Json::array());
  EXPECT_EQ(markers_of(b, s), Json::array());
}

// The editor's save: a bad element must leave the stored markers as they were.
TEST(ScreenshotMarkers, BulkReplaceWithABadSecondElementChangesNothing) {
  Backend b;
  const std::string s = make_screenshot(b);
  const std::string other = make_screenshot(b, {}, "other");
  const Json saved =
      b.ok("bulk_replace_screenshot_markers",
           {{"screenshotId", s}, {"markers", Json::array({marker(s, "one"), marker(s, "two")})}});
  // Names an issue that does not exist, so the foreign key check fails on the issue rather than
  // the screenshot.
  Json stale_link = marker(s, "stale link");
  stale_link["issue_id"] = "deleted-issue";
  // Two kinds of bad second element are tried: a missing screenshot and a missing linked issue.
  const std::vector<Json> bad_seconds = {marker("no-shot", "stale"), stale_link};
  for (const auto& bad : bad_seconds) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(
        b.err("bulk_replace_screenshot_markers",
              {{"screenshotId", s},
               {"markers", Json::array({marker(s, "new one"), bad, marker(other, "third")})}}),
        kForeignKeyFailed);
    // The first element, already inserted, is undone, and nothing reaches other.
    EXPECT_EQ(markers_of(b, s), saved);
    EXPECT_EQ(markers_of(b, other), Json::array());
  }

  // The connection is usable afterwards, outside any transaction.
  create(b, marker(s, "after"));
  EXPECT_EQ(titles_of(b, s), (std::vector<std::string>{"one", "two", "after"}));
}

TEST(ScreenshotMarkers, DeletingALinkedIssueOrFeatureClearsOnlyTheLink) {
  Backend b;
  const std::string shot = make_screenshot(b);
  const std::string issue = make_issue(b);
  const std::string feature = make_feature(b);
  Json fields = marker(shot, "linked");
  fields["issue_id"] = issue;
  fields["feature_id"] = feature;
  const Json m = create(b, fields);

  // Deleting the issue nulls only issue_id. The expected row keeps m's updated_at, so the time is
  // not touched either.
  b.ok("delete_issue", {{"id", issue}});
  Json expected = m;
  expected["issue_id"] = nullptr;
  EXPECT_EQ(b.ok("get_screenshot_marker", {{"id", m["id"]}}), expected);
  // Deleting the feature then clears feature_id the same way, and the issue link stays null.
  b.ok("delete_feature", {{"id", feature}});
  expected["feature_id"] = nullptr;
  EXPECT_EQ(b.ok("get_screenshot_marker", {{"id", m["id"]}}), expected);
}

// A row selected without the fixed flag (the table's shape before the flag
// was added) reads as not fixed; other missing columns still fail.
TEST(ScreenshotMarkers, ARowWithoutTheFixedFlagReadsAsNotFixed) {
  Backend b;
  const std::string shot = make_screenshot(b);
  const Json m = create(b, marker(shot, "old shape"));
  b.ok("update_screenshot_marker", {{"id", m["id"]}, {"updates", {{"is_fixed", true}}}});
  // Reads through the repository's pool directly, bypassing the dispatcher, so a query can leave
  // out columns.
  auto& pool = *b.repo<korva::ScreenshotRepo>().pool;
  // The SELECT leaves out is_fixed, which is stored as true, so the false read comes from the
  // absent column and not from the data.
  const auto row = pool.fetch_one<korva::ScreenshotMarker>(
      "SELECT id, screenshot_id, title, description, severity, position_x, position_y, issue_id, "
      "feature_id, created_at, updated_at FROM screenshot_markers");
  EXPECT_FALSE(row.is_fixed);
  EXPECT_EQ(row.title, "old shape");
  try {
    // A row missing every column but id and is_fixed must throw AppError. The message names
    // screenshot_id.
    pool.fetch_one<korva::ScreenshotMarker>("SELECT id, is_fixed FROM screenshot_markers");
    ADD_FAILURE() << "a row without its other columns was read";
  } catch (const korva::AppError& e) {
    EXPECT_EQ(e.display(), "Database error: no column found for name: screenshot_id");
  }
}

}  // namespace
