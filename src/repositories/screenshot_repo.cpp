/*
 * Holds the SQL for screenshots and for the markers and drawings made on them. A single-row write
 * and its read-back share one held pooled connection. Every marker or drawing insert, one or many,
 * goes through insert_each_on, which compiles one INSERT and one SELECT and reuses them for each
 * element. The bulk_replace functions delete the screenshot's current set and insert the new one
 * inside pool->transaction, so a failing element leaves the old set in place. The plain create_*
 * batch calls run without a transaction, so elements inserted before a failure stay.
 */
#include "repositories/screenshot_repo.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <span>

#include "repositories/list_query.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace korva {

namespace {

// ---- on a held connection ----

Screenshot find_screenshot_on(db::Connection& c, const std::string& id) {
  auto shot = c.fetch_optional<Screenshot>("SELECT * FROM screenshots WHERE id = ?", id);
  if (!shot) throw AppError::not_found("Screenshot", id);
  return std::move(*shot);
}

// The entity name here matches the one insert_each_on reports for markers, so both paths raise the
// same NotFound kind.
ScreenshotMarker find_marker_on(db::Connection& c, const std::string& id) {
  auto marker =
      c.fetch_optional<ScreenshotMarker>("SELECT * FROM screenshot_markers WHERE id = ?", id);
  if (!marker) throw AppError::not_found("ScreenshotMarker", id);
  return std::move(*marker);
}

// The column order must match the argument order in bind_marker: eleven placeholders and eleven
// values. is_fixed is left to the table.
constexpr const char* kInsertMarker =
    "INSERT INTO screenshot_markers (id, screenshot_id, title, description, severity, "
    "position_x, position_y, issue_id, feature_id, created_at, updated_at)\n"
    "             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

void bind_marker(db::Statement& st, const std::string& id, const std::string& now,
                 const NewScreenshotMarker& m) {
  // Severity is "info" when absent. created_at and updated_at both get the same moment.
  st.bind_all(id, m.screenshot_id, m.title, m.description, m.severity.value_or("info"),
              m.position_x, m.position_y, m.issue_id, m.feature_id, now, now);
}

// Removes the screenshot's whole marker set. It raises no error: an unknown screenshot or an empty
// set simply deletes nothing.
void delete_markers_of_on(db::Connection& c, const std::string& screenshot_id) {
  c.execute("DELETE FROM screenshot_markers WHERE screenshot_id = ?", screenshot_id);
}

ScreenshotDrawing find_drawing_on(db::Connection& c, const std::string& id) {
  auto drawing =
      c.fetch_optional<ScreenshotDrawing>("SELECT * FROM screenshot_drawings WHERE id = ?", id);
  if (!drawing) throw AppError::not_found("ScreenshotDrawing", id);
  return std::move(*drawing);
}

// Fourteen columns, bound in this same order by bind_drawing. Drawings have created_at but no
// updated_at.
constexpr const char* kInsertDrawing =
    "INSERT INTO screenshot_drawings (id, screenshot_id, tool_type, color, stroke_width, "
    "points, start_x, start_y, end_x, end_y, text_content, font_size, sort_order, created_at)\n"
    "             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

void bind_drawing(db::Statement& st, const std::string& id, const std::string& now,
                  const NewScreenshotDrawing& d) {
  // stroke_width is 3 and sort_order is 0 when absent. now is bound once, for created_at.
  st.bind_all(id, d.screenshot_id, d.tool_type, d.color, d.stroke_width.value_or(3), d.points,
              d.start_x, d.start_y, d.end_x, d.end_y, d.text_content, d.font_size,
              d.sort_order.value_or(0), now);
}

// Like delete_markers_of_on: it deletes the drawings of one screenshot and reports nothing.
void delete_drawings_of_on(db::Connection& c, const std::string& screenshot_id) {
  c.execute("DELETE FROM screenshot_drawings WHERE screenshot_id = ?", screenshot_id);
}

// Inserts each element with a new id and its own moment, and reads it back,
// in order; the first failure is thrown. One INSERT and one read-back are
// compiled for the whole list: a save of hundreds of shapes otherwise spends
// most of its time compiling the same two statements again. Outside a
// transaction every insert stands on its own, so those before a failure stay.
template <class Row, class New, class Bind>
std::vector<Row> insert_each_on(db::Connection& c, std::span<const New> input,
                                const char* insert_sql, const char* table, const char* entity,
                                Bind bind) {
  std::vector<Row> stored;
  // Returns before compiling either statement, so an empty list touches the connection not at all.
  if (input.empty()) return stored;
  stored.reserve(input.size());
  // Both statements live on the caller's connection. Inside bulk_replace that connection carries
  // the transaction, so every insert joins it.
  db::Statement insert(c.raw(), insert_sql);
  // The table name written into the text comes only from the literals passed by insert_markers_on
  // and insert_drawings_on.
  db::Statement select(c.raw(), fmt::format("SELECT * FROM {} WHERE id = ?", table));
  for (const auto& element : input) {
    // Each element gets its own id and a moment read just before its own insert.
    const std::string id = new_uuid();
    const std::string now = now_rfc3339();
    sqlite3_reset(insert.raw());  // the statements are reused: back to their start
    // bind sets every placeholder again, so no value from the previous element carries over.
    bind(insert, id, now, element);
    // Steps the insert to completion. The body is empty because an INSERT yields no rows.
    while (insert.step()) {
    }
    sqlite3_reset(select.raw());
    // Reads the new row back on the same connection. A missing row raises NotFound with the entity
    // name passed in, e.g. ("ScreenshotDrawing", id).
    select.bind(1, id);
    if (!select.step()) throw AppError::not_found(entity, id);
    db::Row row = select.row();
    // read_row<Row> picks up any read_row specialisation declared for the row type.
    stored.push_back(db::read_row<Row>(row));
  }
  return stored;
}

std::vector<ScreenshotMarker> insert_markers_on(db::Connection& c,
                                                std::span<const NewScreenshotMarker> input) {
  return insert_each_on<ScreenshotMarker>(c, input, kInsertMarker, "screenshot_markers",
                                          "ScreenshotMarker", bind_marker);
}

std::vector<ScreenshotDrawing> insert_drawings_on(db::Connection& c,
                                                  std::span<const NewScreenshotDrawing> input) {
  return insert_each_on<ScreenshotDrawing>(c, input, kInsertDrawing, "screenshot_drawings",
                                           "ScreenshotDrawing", bind_drawing);
}

}  // namespace

// ---- screenshots ----

Screenshot find_screenshot_by_id(const ScreenshotRepo& repo, const std::string& id) {
  return repo.pool->with([&](db::Connection& c) { return find_screenshot_on(c, id); });
}

Screenshot create_screenshot(const ScreenshotRepo& repo, const NewScreenshot& input) {
  // As for recordings, the id and moment are made before the pool is held.
  const std::string id = new_uuid();
  const std::string now = now_rfc3339();
  return repo.pool->with([&](db::Connection& c) {
    c.execute(
        "INSERT INTO screenshots (id, app_id, test_id, title, description, image_path, "
        "created_at)\n"
        "             VALUES (?, ?, ?, ?, ?, ?, ?)",
        id, input.app_id, input.test_id, input.title, input.description, input.image_path, now);
    // The read-back supplies every stored column, not only those inserted.
    return find_screenshot_on(c, id);
  });
}

std::vector<Screenshot> list_screenshots(const ScreenshotRepo& repo,
                                         const ScreenshotFilter& filter) {
  // Screenshots filter on test_id and app_id only. Example: {app_id "a"} gives "... WHERE 1=1 AND
  // app_id = ? ORDER BY created_at DESC", with no LIMIT.
  return ListQuery("SELECT * FROM screenshots WHERE 1=1")
      .equal("test_id", filter.test_id)
      .equal("app_id", filter.app_id)
      .order_by("created_at DESC")
      .limit(filter.limit)
      .fetch_all<Screenshot>(*repo.pool);
}

Screenshot update_screenshot(const ScreenshotRepo& repo, const std::string& id,
                             const UpdateScreenshot& updates) {
  // Only title and description can change here. The table is given no updated_at, and image_path
  // stays as created.
  return repo.pool->with([&](db::Connection& c) {
    find_screenshot_on(c, id);  // NotFound before any write
    // An absent title or description keeps its stored value through COALESCE.
    c.execute(
        "UPDATE screenshots SET\n"
        "                title = COALESCE(?, title),\n"
        "                description = COALESCE(?, description)\n"
        "             WHERE id = ?",
        updates.title, updates.description, id);
    return find_screenshot_on(c, id);
  });
}

void delete_screenshot(const ScreenshotRepo& repo, const std::string& id) {
  if (repo.pool->execute("DELETE FROM screenshots WHERE id = ?", id) == 0) {
    throw AppError::not_found("Screenshot", id);
  }
}

// ---- markers ----

ScreenshotMarker find_screenshot_marker_by_id(const ScreenshotRepo& repo, const std::string& id) {
  return repo.pool->with([&](db::Connection& c) { return find_marker_on(c, id); });
}

ScreenshotMarker create_screenshot_marker(const ScreenshotRepo& repo,
                                          const NewScreenshotMarker& input) {
  return repo.pool->with([&](db::Connection& c) {
    // A span of one over input reuses the batch path. front() exists because insert_each_on
    // returns one row per element or throws.
    return std::move(insert_markers_on(c, std::span(&input, 1)).front());
  });
}

std::vector<ScreenshotMarker> create_screenshot_markers(
    const ScreenshotRepo& repo, const std::vector<NewScreenshotMarker>& input) {
  if (input.empty()) return {};  // no statement at all
  // No transaction: markers inserted before a failing one stay stored.
  return repo.pool->with([&](db::Connection& c) { return insert_markers_on(c, input); });
}

std::vector<ScreenshotMarker> list_screenshot_markers(const ScreenshotRepo& repo,
                                                      const std::string& screenshot_id) {
  // Markers come in the order they were created.
  return repo.pool->fetch_all<ScreenshotMarker>(
      "SELECT * FROM screenshot_markers WHERE screenshot_id = ? ORDER BY created_at ASC",
      screenshot_id);
}

std::vector<ScreenshotMarker> list_screenshot_markers_by_test(const ScreenshotRepo& repo,
                                                              const std::string& test_id) {
  // The join limits the result to markers of screenshots whose test_id matches. Screenshots with
  // no test_id never match.
  return repo.pool->fetch_all<ScreenshotMarker>(
      "SELECT m.* FROM screenshot_markers m\n"
      "             JOIN screenshots s ON m.screenshot_id = s.id\n"
      "             WHERE s.test_id = ?\n"
      "             ORDER BY m.created_at ASC",
      test_id);
}

ScreenshotMarker update_screenshot_marker(const ScreenshotRepo& repo, const std::string& id,
                                          const UpdateScreenshotMarker& updates) {
  const std::string now = now_rfc3339();
  return repo.pool->with([&](db::Connection& c) {
    // No existence check runs before the UPDATE. An unknown id matches nothing, and the
    // find_marker_on that follows raises NotFound, so nothing is stored in either case.
    c.execute(
        "UPDATE screenshot_markers SET\n"
        "                title = COALESCE(?, title),\n"
        "                description = COALESCE(?, description),\n"
        "                severity = COALESCE(?, severity),\n"
        "                is_fixed = COALESCE(?, is_fixed),\n"
        "                position_x = COALESCE(?, position_x),\n"
        "                position_y = COALESCE(?, position_y),\n"
        "                issue_id = COALESCE(?, issue_id),\n"
        "                feature_id = COALESCE(?, feature_id),\n"
        "                updated_at = ?\n"
        "             WHERE id = ?",
        updates.title, updates.description, updates.severity, updates.is_fixed, updates.position_x,
        updates.position_y, updates.issue_id, updates.feature_id, now, id);
    return find_marker_on(c, id);  // NotFound for an id of no marker
  });
}

void delete_screenshot_marker(const ScreenshotRepo& repo, const std::string& id) {
  // The affected-row count is not checked: an unknown id returns normally, unlike
  // delete_screenshot.
  repo.pool->execute("DELETE FROM screenshot_markers WHERE id = ?", id);
}

void delete_screenshot_markers_of(const ScreenshotRepo& repo, const std::string& screenshot_id) {
  // Takes a connection from the pool so it can share the helper that bulk_replace runs inside its
  // transaction.
  repo.pool->with([&](db::Connection& c) { delete_markers_of_on(c, screenshot_id); });
}

std::vector<ScreenshotMarker> bulk_replace_screenshot_markers(
    const ScreenshotRepo& repo, const std::string& screenshot_id,
    const std::vector<NewScreenshotMarker>& markers) {
  // One transaction: this is the editor's save, and a bad element (a linked
  // issue deleted meanwhile, say) must not leave the screenshot's markers gone.
  return repo.pool->transaction([&](db::Connection& c) {
    // The delete and the inserts run on the transaction's connection. An empty markers list ends
    // with the screenshot having no markers.
    delete_markers_of_on(c, screenshot_id);
    return insert_markers_on(c, markers);
  });
}

// ---- drawings ----

ScreenshotDrawing find_screenshot_drawing_by_id(const ScreenshotRepo& repo, const std::string& id) {
  return repo.pool->with([&](db::Connection& c) { return find_drawing_on(c, id); });
}

ScreenshotDrawing create_screenshot_drawing(const ScreenshotRepo& repo,
                                            const NewScreenshotDrawing& input) {
  return repo.pool->with([&](db::Connection& c) {
    // Same single-element path as create_screenshot_marker, through the shared batch insert.
    return std::move(insert_drawings_on(c, std::span(&input, 1)).front());
  });
}

std::vector<ScreenshotDrawing> create_screenshot_drawings(
    const ScreenshotRepo& repo, const std::vector<NewScreenshotDrawing>& input) {
  if (input.empty()) return {};  // no statement at all
  // No transaction here either: drawings inserted before a failing one stay stored.
  return repo.pool->with([&](db::Connection& c) { return insert_drawings_on(c, input); });
}

std::vector<ScreenshotDrawing> list_screenshot_drawings(const ScreenshotRepo& repo,
                                                        const std::string& screenshot_id) {
  // Draw order comes from sort_order, which is 0 when not given, so such drawings all share one
  // position.
  return repo.pool->fetch_all<ScreenshotDrawing>(
      "SELECT * FROM screenshot_drawings WHERE screenshot_id = ? ORDER BY sort_order ASC",
      screenshot_id);
}

void delete_screenshot_drawing(const ScreenshotRepo& repo, const std::string& id) {
  // As with markers, deleting an unknown id returns without an error.
  repo.pool->execute("DELETE FROM screenshot_drawings WHERE id = ?", id);
}

void delete_screenshot_drawings_of(const ScreenshotRepo& repo, const std::string& screenshot_id) {
  repo.pool->with([&](db::Connection& c) { delete_drawings_of_on(c, screenshot_id); });
}

std::vector<ScreenshotDrawing> bulk_replace_screenshot_drawings(
    const ScreenshotRepo& repo, const std::string& screenshot_id,
    const std::vector<NewScreenshotDrawing>& drawings) {
  // All or nothing, as for the markers: the editor saves the whole set here.
  return repo.pool->transaction([&](db::Connection& c) {
    // The screenshot's drawings are cleared and rewritten within the one transaction. A failed
    // insert rolls the delete back along with it.
    delete_drawings_of_on(c, screenshot_id);
    return insert_drawings_on(c, drawings);
  });
}

}  // namespace korva
