// Screenshot drawings through the dispatcher, with the JSON the page sends.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "harness.h"
#include "media_fixtures.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// Builds the smallest drawing the backend accepts: screenshot_id, tool_type "rectangle" and color.
// sort_order is only sent when given, so leaving it out exercises the default, which the tests
// show is 0.
Json drawing(const std::string& shot, const std::string& color, std::optional<int> order = {}) {
  Json d = {{"screenshot_id", shot}, {"tool_type", "rectangle"}, {"color", color}};
  if (order) d["sort_order"] = *order;
  return d;
}

// Wraps the fields under the newDrawing argument and returns the stored row that b.ok answers,
// including the generated id and created_at.
Json create(Backend& b, const Json& fields) {
  return b.ok("create_screenshot_drawing", {{"newDrawing", fields}});
}

// Lists one screenshot's drawings. The tests show they come back ordered by sort_order, not by
// creation.
Json drawings_of(Backend& b, const std::string& shot) {
  return b.ok("list_screenshot_drawings", {{"screenshotId", shot}});
}

// Reduces a listing to its colours in listed order, so one vector comparison checks both which
// drawings exist and their order.
std::vector<std::string> colors_of(Backend& b, const std::string& shot) {
  return values_of(drawings_of(b, shot), "color");
}

// id and created_at are generated by the backend, so they are copied from the answer; the dump
// comparison still checks every other key, its order, the defaults (stroke_width 3, sort_order 0)
// and that each unset optional field is null.
TEST(ScreenshotDrawings, CreateFillsTheDefaultsAndKeepsEveryValueAsGiven) {
  Backend b;
  const std::string shot = make_screenshot(b);
  const Json d = create(b, {{"screenshot_id", shot}, {"tool_type", "arrow"}, {"color", "#ff0000"}});
  EXPECT_EQ(d.dump(), Json({{"id", d["id"]},
                            {"screenshot_id", shot},
                            {"tool_type", "arrow"},
                            {"color", "#ff0000"},
                            {"stroke_width", 3},
                            {"points", nullptr},
                            {"start_x", nullptr},
                            {"start_y", nullptr},
                            {"end_x", nullptr},
                            {"end_y", nullptr},
                            {"text_content", nullptr},
                            {"font_size", nullptr},
                            {"sort_order", 0},
                            {"created_at", d["created_at"]}})
                          .dump());

  // Points go in as a JSON-looking string; the backend stores it as text.
  const std::string points = R"([{"x":1,"y":2},{"x":3.5,"y":4}])";
  // Every optional field is given, with edge values: stroke_width 0, sort_order -1 and a colour
  // that is not a colour. This shows no range or format checks are applied.
  const Json full = create(b, {{"screenshot_id", shot},
                               {"tool_type", "freehand"},
                               {"color", "not a colour"},
                               {"stroke_width", 0},
                               {"points", points},
                               {"start_x", 10},
                               {"start_y", 10.25},
                               {"end_x", -3},
                               {"end_y", 1e3},
                               {"text_content", "label"},
                               {"font_size", 14},
                               {"sort_order", -1}});
  EXPECT_EQ(full["stroke_width"], 0);
  EXPECT_EQ(full["points"], points);  // kept as text, never parsed
  EXPECT_EQ(full["start_x"], 10.0);
  // The coordinates are doubles, so integer inputs come back written with a decimal point: 10
  // becomes 10.0, -3 becomes -3.0 and 1e3 becomes 1000.0. The substring also pins the key order
  // start_x, start_y, end_x, end_y.
  EXPECT_NE(full.dump().find("\"start_x\":10.0,\"start_y\":10.25,\"end_x\":-3.0,\"end_y\":1000.0"),
            std::string::npos);
  EXPECT_EQ(full["text_content"], "label");
  EXPECT_EQ(full["font_size"], 14);
  EXPECT_EQ(full["sort_order"], -1);

  // newDrawing may be a positional array of exactly 12 values in field order. Here -2 is
  // stroke_width (index 3), the unparsable text is points (index 4), "hi" is text_content (index
  // 9) and 5 is sort_order (index 11).
  const Json arr =
      b.ok("create_screenshot_drawing",
           {{"newDrawing", Json::array({shot, "text", "blue", -2, "not json {", nullptr, nullptr,
                                        nullptr, nullptr, "hi", nullptr, 5})}});
  EXPECT_EQ(arr["stroke_width"], -2);
  EXPECT_EQ(arr["points"], "not json {");
  EXPECT_EQ(arr["sort_order"], 5);
  // The listing follows sort_order: -1 "not a colour", then 0 "#ff0000", then 5 "blue".
  EXPECT_EQ(colors_of(b, shot), (std::vector<std::string>{"not a colour", "#ff0000", "blue"}));
}

TEST(ScreenshotDrawings, BadArgumentsAndForeignKeysAreRefusedAndStoreNothing) {
  Backend b;
  const std::string shot = make_screenshot(b);
  // One stored drawing that every refused call below must leave untouched.
  const Json kept = create(b, drawing(shot, "kept"));
  // Argument errors read as this prefix followed by the decoder's reason.
  const std::string neu = "invalid args `newDrawing` for command `create_screenshot_drawing`: ";
  const std::string bulk =
      "invalid args `drawings` for command `bulk_replace_screenshot_drawings`: ";
  // A fragment with screenshot_id and tool_type but no color, so each case adds color in some form
  // or leaves it out.
  const std::string s = R"("screenshot_id": ")" + shot + R"(", "tool_type": "arrow")";
  // Each case is command, raw JSON arguments and the exact error text. 2147483648 is one past the
  // largest i32. Positional arrays of 11 and 13 values fail because exactly 12 are needed. points
  // must be a string, not an array.
  const std::vector<Refusal> cases = {
      {"create_screenshot_drawing", "{}",
       neu + "command create_screenshot_drawing missing required key newDrawing"},
      {"create_screenshot_drawing", R"({"newDrawing": {)" + s + "}}",
       neu + "missing field `color`"},
      {"create_screenshot_drawing", R"({"newDrawing": {)" + s + R"(, "color": null}})",
       neu + "invalid type: null, expected a string"},
      {"create_screenshot_drawing",
       R"({"newDrawing": {)" + s + R"(, "color": "c", "points": [{"x": 1, "y": 2}]}})",
       neu + "invalid type: sequence, expected a string"},
      {"create_screenshot_drawing",
       R"({"newDrawing": {)" + s + R"(, "color": "c", "stroke_width": 2.5}})",
       neu + "invalid type: floating point `2.5`, expected i32"},
      {"create_screenshot_drawing",
       R"({"newDrawing": {)" + s + R"(, "color": "c", "font_size": 2147483648}})",
       neu + "invalid value: integer `2147483648`, expected i32"},
      {"create_screenshot_drawing",
       R"({"newDrawing": {)" + s + R"(, "color": "c", "start_x": "1"}})",
       neu + "invalid type: string \"1\", expected f64"},
      {"create_screenshot_drawing",
       R"({"newDrawing": ["x", "arrow", "c", null, null, null, null, null, null, null, null]})",
       neu + "invalid length 11, expected struct NewScreenshotDrawing with 12 elements"},
      {"create_screenshot_drawing",
       R"({"newDrawing": ["x", "arrow", "c", null, null, null, null, null, null, null, null, null, null]})",
       neu + "invalid length 13, expected fewer elements in array"},
      {"list_screenshot_drawings", R"({"screenshotId": null})",
       "invalid args `screenshotId` for command `list_screenshot_drawings`: invalid type: null, "
       "expected a string"},
      // One refused element refuses the whole call before the delete.
      {"bulk_replace_screenshot_drawings",
       R"({"screenshotId": ")" + shot + R"(", "drawings": [{)" + s + R"(, "color": "new"}, {)" + s +
           "}]}",
       bulk + "missing field `color`"},
      {"create_screenshot_drawing",
       R"({"newDrawing": {"screenshot_id": "no-shot", "tool_type": "arrow", "color": "c"}})",
       kForeignKeyFailed},
  };
  expect_refusals(b, cases);
  // The listing equals just the kept drawing, so none of the refused calls wrote a row.
  EXPECT_EQ(drawings_of(b, shot), Json::array({kept}));
}

TEST(ScreenshotDrawings, ListIsBySortOrderAndDeletesAnswerNull) {
  Backend b;
  const std::string s1 = make_screenshot(b, {}, "one");
  const std::string s2 = make_screenshot(b, {}, "two");
  // Drawings are created in sort_order 2, 0, 1, so a listing in creation order would differ from
  // one in sort_order.
  create(b, drawing(s1, "two", 2));
  const Json zero = create(b, drawing(s1, "zero", 0));
  create(b, drawing(s1, "one", 1));
  // A drawing on a second screenshot checks that listing and delete_all are limited to one
  // screenshot.
  create(b, drawing(s2, "other"));
  EXPECT_EQ(colors_of(b, s1), (std::vector<std::string>{"zero", "one", "two"}));
  // An unknown screenshot id lists as empty rather than failing.
  EXPECT_EQ(drawings_of(b, "no-shot"), Json::array());

  EXPECT_EQ(b.ok("delete_screenshot_drawing", {{"id", zero["id"]}}), nullptr);
  // Deleting an id that is already gone still answers null, not an error.
  EXPECT_EQ(b.ok("delete_screenshot_drawing", {{"id", zero["id"]}}), nullptr);
  EXPECT_EQ(colors_of(b, s1), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(b.ok("delete_all_screenshot_drawings", {{"screenshotId", s1}}), nullptr);
  // delete_all on a screenshot with no drawings also answers null.
  EXPECT_EQ(b.ok("delete_all_screenshot_drawings", {{"screenshotId", "no-shot"}}), nullptr);
  EXPECT_EQ(drawings_of(b, s1), Json::array());
  EXPECT_EQ(colors_of(b, s2), (std::vector<std::string>{"other"}));
}

// Nothing is replaced here, so what was stored before a failure stays.
TEST(ScreenshotDrawings, BulkCreateStopsAtTheFirstFailureAndKeepsTheEarlierDrawings) {
  // Bulk create calls have no screenshotId of their own; each element names its screenshot.
  Backend b;
  const std::string s1 = make_screenshot(b, {}, "one");
  const std::string s2 = make_screenshot(b, {}, "two");
  // An empty batch is accepted and answers an empty array.
  EXPECT_EQ(b.ok("bulk_create_screenshot_drawings", {{"drawings", Json::array()}}), Json::array());
  const Json made =
      b.ok("bulk_create_screenshot_drawings",
           {{"drawings", Json::array({drawing(s1, "a", 4), drawing(s2, "b"), drawing(s1, "c")})}});
  EXPECT_EQ(values_of(made, "color"), (std::vector<std::string>{"a", "b", "c"}));
  // Elements keep the sort_order they were given (4) or get the default 0; the batch does not
  // number them by position.
  EXPECT_EQ(values_of<int>(made, "sort_order"), (std::vector<int>{4, 0, 0}));  // not renumbered

  // The second element names a missing screenshot. b.err returns the error text, and the third
  // element is never attempted.
  EXPECT_EQ(b.err("bulk_create_screenshot_drawings",
                  {{"drawings", Json::array({drawing(s2, "first", 1), drawing("no-shot", "bad"),
                                             drawing(s2, "never tried", 2)})}}),
            kForeignKeyFailed);
  // s2 holds "b" from the earlier batch plus "first", which was stored before the failure.
  EXPECT_EQ(colors_of(b, s2), (std::vector<std::string>{"b", "first"}));
}

TEST(ScreenshotDrawings, BulkReplaceStoresTheNewSetKeepingEachElementsOwnScreenshot) {
  Backend b;
  const std::string s = make_screenshot(b, {}, "mine");
  const std::string t = make_screenshot(b, {}, "other");
  create(b, drawing(s, "old"));
  // sort_order 9 places this drawing after anything later added to t with the default 0.
  create(b, drawing(t, "other's", 9));

  // The replace targets s, but the third element names t. It is added to t, and t's existing
  // drawing is not deleted.
  const Json saved =
      b.ok("bulk_replace_screenshot_drawings",
           {{"screenshotId", s},
            {"drawings", Json::array({drawing(s, "x"), drawing(s, "y"), drawing(t, "to other")})}});
  EXPECT_EQ(values_of(saved, "color"), (std::vector<std::string>{"x", "y", "to other"}));
  EXPECT_EQ(values_of<int>(saved, "sort_order"), (std::vector<int>{0, 0, 0}));
  // Only x and y remain on s, so the old drawing was deleted.
  EXPECT_EQ(colors_of(b, s).size(), 2u);
  // On t, "to other" (sort_order 0) lists before "other's" (sort_order 9), even though it was
  // added later.
  EXPECT_EQ(colors_of(b, t), (std::vector<std::string>{"to other", "other's"}));

  // Replacing with an empty set clears the screenshot and answers an empty array.
  EXPECT_EQ(
      b.ok("bulk_replace_screenshot_drawings", {{"screenshotId", s}, {"drawings", Json::array()}}),
      Json::array());
  EXPECT_EQ(drawings_of(b, s), Json::array());
}

// The editor's save: a bad element must leave the stored drawings as they were.
TEST(ScreenshotDrawings, BulkReplaceWithABadElementChangesNothing) {
  Backend b;
  const std::string s = make_screenshot(b);
  const std::string other = make_screenshot(b, {}, "other");
  // This listing is the reference state that each failed replace below must restore exactly.
  const Json saved =
      b.ok("bulk_replace_screenshot_drawings",
           {{"screenshotId", s},
            {"drawings", Json::array({drawing(s, "one", 0), drawing(s, "two", 1)})}});
  struct Case {
    const char* what;
    Json drawings;
  };
  // The bad element is second or third, and later elements name another screenshot. Every element
  // before the failure, including ones on other, must be undone too.
  const std::vector<Case> cases = {
      {"second bad", Json::array({drawing(s, "new", 0), drawing("no-shot", "bad"),
                                  drawing(other, "never tried")})},
      {"third of five bad",
       Json::array({drawing(s, "1"), drawing(other, "2"), drawing("no-shot", "3"),
                    drawing(other, "4"), drawing(other, "5")})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        b.err("bulk_replace_screenshot_drawings", {{"screenshotId", s}, {"drawings", c.drawings}}),
        kForeignKeyFailed);
    // The comparison to saved shows the old drawings are back and no new one remains.
    EXPECT_EQ(drawings_of(b, s), saved);
    EXPECT_EQ(drawings_of(b, other), Json::array());
  }

  // A plain create still works after the failed calls. Its sort_order 5 lists it after "one" (0)
  // and "two" (1).
  create(b, drawing(s, "after", 5));
  EXPECT_EQ(colors_of(b, s), (std::vector<std::string>{"one", "two", "after"}));
}

}  // namespace
