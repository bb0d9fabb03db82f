// Screenshot records with their markers and drawings. All SQL of the three
// tables; no operation here touches an image file. Capture, demos and
// rendering create and read screenshots through create_screenshot and
// find_screenshot_by_id, and decode their own `screenshots` rows as
// `Screenshot`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/codec.h"
#include "repositories/fixed_flag.h"
#include "repositories/repos.h"

namespace korva {

// ---- screenshots ----

// One row of `screenshots`. There is no updated_at: the table has none.
struct Screenshot {
  std::string id;
  std::optional<std::string> app_id;
  std::optional<std::string> test_id;
  std::string title;
  std::optional<std::string> description;
  std::string image_path;
  std::string created_at;
};
KORVA_RECORD(Screenshot, id, app_id, test_id, title, description, image_path, created_at)

struct NewScreenshot {
  std::optional<std::string> app_id;
  std::optional<std::string> test_id;
  std::string title;
  std::optional<std::string> description;
  std::string image_path;
};
KORVA_RECORD(NewScreenshot, app_id, test_id, title, description, image_path)

struct UpdateScreenshot {
  std::optional<std::string> title;
  std::optional<std::string> description;
};
KORVA_RECORD(UpdateScreenshot, title, description)

struct ScreenshotFilter {
  std::optional<std::string> test_id;
  std::optional<std::string> app_id;
  std::optional<std::int32_t> limit;
};
KORVA_RECORD(ScreenshotFilter, test_id, app_id, limit)

// ---- markers ----

// One row of `screenshot_markers`; positions are image pixels, stored as given.
struct ScreenshotMarker {
  std::string id;
  std::string screenshot_id;
  std::string title;
  std::optional<std::string> description;
  std::string severity;
  bool is_fixed = false;
  double position_x = 0;
  double position_y = 0;
  std::optional<std::string> issue_id;
  std::optional<std::string> feature_id;
  std::string created_at;
  std::string updated_at;
};
KORVA_RECORD(ScreenshotMarker, id, screenshot_id, title, description, severity, is_fixed,
             position_x, position_y, issue_id, feature_id, created_at, updated_at)

struct NewScreenshotMarker {
  std::string screenshot_id;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> severity;
  double position_x = 0;
  double position_y = 0;
  std::optional<std::string> issue_id;
  std::optional<std::string> feature_id;
};
KORVA_RECORD(NewScreenshotMarker, screenshot_id, title, description, severity, position_x,
             position_y, issue_id, feature_id)

struct UpdateScreenshotMarker {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> severity;
  std::optional<bool> is_fixed;
  std::optional<double> position_x;
  std::optional<double> position_y;
  std::optional<std::string> issue_id;
  std::optional<std::string> feature_id;
};
KORVA_RECORD(UpdateScreenshotMarker, title, description, severity, is_fixed, position_x, position_y,
             issue_id, feature_id)

// ---- drawings ----

// One row of `screenshot_drawings`. `points` is the page's JSON text, kept as
// text and never parsed here.
struct ScreenshotDrawing {
  std::string id;
  std::string screenshot_id;
  std::string tool_type;
  std::string color;
  std::int32_t stroke_width = 3;
  std::optional<std::string> points;
  std::optional<double> start_x;
  std::optional<double> start_y;
  std::optional<double> end_x;
  std::optional<double> end_y;
  std::optional<std::string> text_content;
  std::optional<std::int32_t> font_size;
  std::int32_t sort_order = 0;
  std::string created_at;
};
KORVA_RECORD(ScreenshotDrawing, id, screenshot_id, tool_type, color, stroke_width, points, start_x,
             start_y, end_x, end_y, text_content, font_size, sort_order, created_at)

struct NewScreenshotDrawing {
  std::string screenshot_id;
  std::string tool_type;
  std::string color;
  std::optional<std::int32_t> stroke_width;
  std::optional<std::string> points;
  std::optional<double> start_x;
  std::optional<double> start_y;
  std::optional<double> end_x;
  std::optional<double> end_y;
  std::optional<std::string> text_content;
  std::optional<std::int32_t> font_size;
  std::optional<std::int32_t> sort_order;
};
KORVA_RECORD(NewScreenshotDrawing, screenshot_id, tool_type, color, stroke_width, points, start_x,
             start_y, end_x, end_y, text_content, font_size, sort_order)

namespace db {
template <>
inline ScreenshotMarker read_row<ScreenshotMarker>(Row& row) {
  return read_row_flag_optional<ScreenshotMarker>(row);
}
}  // namespace db

// ---- screenshots ----

// The screenshot, or NotFound("Screenshot", id).
Screenshot find_screenshot_by_id(const ScreenshotRepo& repo, const std::string& id);
// Stores the record as given (the image file is not looked at) and answers it
// read back. Unknown app or test ids fail at the foreign keys.
Screenshot create_screenshot(const ScreenshotRepo& repo, const NewScreenshot& input);
// Newest created_at first.
std::vector<Screenshot> list_screenshots(const ScreenshotRepo& repo,
                                         const ScreenshotFilter& filter);
// Title and description only; absent fields keep their stored value.
Screenshot update_screenshot(const ScreenshotRepo& repo, const std::string& id,
                             const UpdateScreenshot& updates);
// NotFound when no row had the id. Markers and drawings go with the row; the
// image file stays.
void delete_screenshot(const ScreenshotRepo& repo, const std::string& id);

// ---- markers ----

// The marker, or NotFound("ScreenshotMarker", id).
ScreenshotMarker find_screenshot_marker_by_id(const ScreenshotRepo& repo, const std::string& id);
// Severity "info" when absent; a new marker is never fixed.
ScreenshotMarker create_screenshot_marker(const ScreenshotRepo& repo,
                                          const NewScreenshotMarker& input);
// Created one by one in order; the first failure ends it and the markers
// created before it stay.
std::vector<ScreenshotMarker> create_screenshot_markers(
    const ScreenshotRepo& repo, const std::vector<NewScreenshotMarker>& input);
// Oldest created_at first.
std::vector<ScreenshotMarker> list_screenshot_markers(const ScreenshotRepo& repo,
                                                      const std::string& screenshot_id);
// The markers of every screenshot of the test, oldest created_at first.
std::vector<ScreenshotMarker> list_screenshot_markers_by_test(const ScreenshotRepo& repo,
                                                              const std::string& test_id);
// Absent fields keep their stored value; updated_at always changes. NotFound
// (and nothing stored) for an id of no marker.
ScreenshotMarker update_screenshot_marker(const ScreenshotRepo& repo, const std::string& id,
                                          const UpdateScreenshotMarker& updates);
// Silent when no row had the id.
void delete_screenshot_marker(const ScreenshotRepo& repo, const std::string& id);
void delete_screenshot_markers_of(const ScreenshotRepo& repo, const std::string& screenshot_id);
// Deletes the markers of `screenshot_id`, then stores each element under its
// own screenshot_id, in one transaction: on the first failure nothing at all
// has changed. The stored markers, in list order.
std::vector<ScreenshotMarker> bulk_replace_screenshot_markers(
    const ScreenshotRepo& repo, const std::string& screenshot_id,
    const std::vector<NewScreenshotMarker>& markers);

// ---- drawings ----

// The drawing, or NotFound("ScreenshotDrawing", id).
ScreenshotDrawing find_screenshot_drawing_by_id(const ScreenshotRepo& repo, const std::string& id);
// stroke_width 3 and sort_order 0 when absent.
ScreenshotDrawing create_screenshot_drawing(const ScreenshotRepo& repo,
                                            const NewScreenshotDrawing& input);
// Created one by one in order, each with its own sort_order; the first
// failure ends it and the drawings created before it stay.
std::vector<ScreenshotDrawing> create_screenshot_drawings(
    const ScreenshotRepo& repo, const std::vector<NewScreenshotDrawing>& input);
// Ascending sort_order.
std::vector<ScreenshotDrawing> list_screenshot_drawings(const ScreenshotRepo& repo,
                                                        const std::string& screenshot_id);
// Silent when no row had the id.
void delete_screenshot_drawing(const ScreenshotRepo& repo, const std::string& id);
void delete_screenshot_drawings_of(const ScreenshotRepo& repo, const std::string& screenshot_id);
// As bulk_replace_screenshot_markers, for the drawings: all or nothing.
std::vector<ScreenshotDrawing> bulk_replace_screenshot_drawings(
    const ScreenshotRepo& repo, const std::string& screenshot_id,
    const std::vector<NewScreenshotDrawing>& drawings);

}  // namespace korva
