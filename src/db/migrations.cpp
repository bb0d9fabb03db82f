/*
 * Brings a SQLite file to kSchemaVersion. The embedded schema script is cut at semicolons into
 * cleaned statements. run_migrations reads the highest version in _migrations and either lays the
 * whole script on a file of version 0 or 1, or runs the numbered steps from the next version up.
 * It then writes kSchemaVersion once. Steps use run, whose failure ends the migration, or
 * run_ignored, which swallows AppError so a repeated column addition does no harm; many copy the
 * script's own CREATE TABLE text through script_table. Two paths turn foreign keys off on one held
 * connection through ForeignKeysOff.
 */
#include "db/migrations.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <iterator>

#include "db/init.h"

namespace korva::embedded {
// Defined in another unit; schema_sql takes the length from kSchemaSqlSize, so the bytes need no
// terminator.
extern const char kSchemaSql[];
extern const std::size_t kSchemaSqlSize;
}  // namespace korva::embedded

namespace korva::db {

namespace {

// Run before the version is read, so an empty file has a table to query; schema_statements leaves
// the script's own copy of this statement out.
constexpr const char* kCreateMigrationsTable =
    "CREATE TABLE IF NOT EXISTS _migrations (\n"
    "    version INTEGER PRIMARY KEY,\n"
    "    applied_at TEXT NOT NULL\n"
    ")";

// Returns a view into s from the first to the last non-whitespace byte, or an empty view when s is
// all whitespace: for "  a b \r\n" it gives "a b". The view is only good while the bytes of s
// live.
std::string_view trim(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n\f\v";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// Splits a piece into lines, keeps those that schema_line_filter passes and joins them with single
// newlines. For "\r\n-- note\r\nCREATE x\r\n" only CREATE x is kept, and the trimmed result is
// that line.
std::string clean_piece(std::string_view piece) {
  std::string out;
  std::size_t pos = 0;
  // The <= lets the last line run even without a closing newline; when the piece ends in a
  // newline, the extra pass sees an empty line, which the filter drops.
  while (pos <= piece.size()) {
    auto nl = piece.find('\n', pos);
    if (nl == std::string_view::npos) nl = piece.size();
    std::string_view line = piece.substr(pos, nl - pos);
    // The script has CRLF ends; cutting the one trailing CR keeps it out of the joined text, which
    // uses plain newlines.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (schema_line_filter(line)) {
      if (!out.empty()) out += '\n';
      out.append(line);
    }
    pos = nl + 1;
  }
  // trim returns a view into out, so it is copied into a new string before out is destroyed.
  return std::string(trim(out));
}

}  // namespace

std::string_view schema_sql() {
  return std::string_view(embedded::kSchemaSql, embedded::kSchemaSqlSize);
}

// Only whole-line comments are dropped: a line with SQL before a "--" is kept as it is, and an
// indented comment line is dropped because the test runs after trim.
bool schema_line_filter(std::string_view line) {
  const std::string_view t = trim(line);
  return !t.empty() && !t.starts_with("--");
}

// The text after the last ';' is a piece too, so a final statement without a semicolon is still
// returned: "A;\r\n-- x\r\nB" gives A then B. The ';' itself is never part of a statement.
std::vector<std::string> schema_statements(std::string_view script) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (true) {
    const auto semi = script.find(';', pos);
    const std::string_view piece =
        script.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
    std::string stmt = clean_piece(piece);
    // Skipped because run_migrations has already run kCreateMigrationsTable; the test is a
    // substring match, so any statement containing that text is left out.
    if (!stmt.empty() && stmt.find("CREATE TABLE IF NOT EXISTS _migrations") == std::string::npos) {
      out.push_back(std::move(stmt));
    }
    if (semi == std::string_view::npos) break;
    pos = semi + 1;
  }
  return out;
}

// Statements run one by one on the pool, with no transaction opened here, so those before a
// failing one stay applied.
void apply_schema(Pool& pool) {
  for (const std::string& stmt : schema_statements(schema_sql())) {
    try {
      pool.execute(stmt);
    } catch (const AppError& e) {
      // Only AppError is reported. The bare throw passes the same error on, so callers see its
      // original type and payload.
      std::cerr << fmt::format("Migration failed on statement:\n{}\nError: {}\n", stmt, e.payload())
                << std::flush;
      throw;
    }
  }
}

namespace {

// One statement whose failure ends the step.
void run(Pool& pool, std::string_view sql) { pool.execute(sql); }

// One statement whose failure is meant to be ignored (a column that exists
// already, or a table that is not there): the step goes on.
void run_ignored(Pool& pool, std::string_view sql) {
  // Only AppError is swallowed; any other exception still ends the step.
  try {
    pool.execute(sql);
  } catch (const AppError&) {  // ignored by design: column additions may repeat
  }
}

// The script's own CREATE TABLE statement for `table`.
std::string script_table(std::string_view table) {
  // The head ends in " (", so a name that is the start of a longer one does not match. The script
  // must write each name with exactly one space before the parenthesis. The whole script is parsed
  // again on each call, and the first match wins.
  const std::string head = fmt::format("CREATE TABLE IF NOT EXISTS {} (", table);
  for (std::string& stmt : schema_statements(schema_sql())) {
    if (stmt.starts_with(head)) return std::move(stmt);
  }
  // Raised as an internal error; through run it ends the migration.
  throw AppError::internal(fmt::format("schema script has no table {}", table));
}

// The name is bound, not spliced into the SQL. Only rows of type table count, so an index or view
// of that name gives false.
bool table_exists(Connection& c, std::string_view table) {
  return c.fetch_one<std::int64_t>(
             "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", table) > 0;
}

// Foreign-key enforcement off on the held connection for as long as this
// lives. SQLite ignores the pragma inside a transaction, so any transaction
// must have ended (committed or rolled back) before this is destroyed.
class ForeignKeysOff {
 public:
  explicit ForeignKeysOff(Connection& c) : c_(c) { c_.execute_batch("PRAGMA foreign_keys=OFF"); }
  ~ForeignKeysOff() {
    // Outside a transaction this does not fail, and a destructor has no one to tell.
    try {
      c_.execute_batch("PRAGMA foreign_keys=ON");
    } catch (const AppError&) {
    }
  }
  ForeignKeysOff(const ForeignKeysOff&) = delete;
  ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

 private:
  Connection& c_;
};

// Counts violations across the whole file, not one table, which is why migrate_v7 compares a count
// taken before the rebuild with one taken after.
std::int64_t foreign_key_violations(Connection& c) {
  return c.fetch_one<std::int64_t>("SELECT COUNT(*) FROM pragma_foreign_key_check");
}

// Names of the first-generation tables, dropped only when the recorded version is 1.
constexpr const char* kLegacyTables[] = {"annotations",     "taggables", "screenshots",
                                         "checklist_items", "issues",    "sessions",
                                         "codex_entries",   "versions",  "ai_providers"};

// First-generation tables go with foreign keys off: with them on, a drop runs
// an implicit DELETE that could cascade into the tables that stay, or be
// refused by them.
void drop_legacy_tables(Pool& pool) {
  pool.with([](Connection& c) {
    ForeignKeysOff off(c);
    for (const char* name : kLegacyTables) {
      try {
        c.execute(fmt::format("DROP TABLE IF EXISTS {}", name));
      } catch (const AppError&) {  // a failed legacy drop is ignored; the next name follows
      }
    }
  });
}

}  // namespace

// Inline texts give each table as it stood at this version, and later steps change them:
// document_blocks gets image_caption in migrate_v4, and screenshot_markers gets feature_id in
// migrate_v17 and is_fixed in migrate_v21. The other two tables are copied from the script.
void migrate_v3(Pool& pool) {
  run(pool, script_table("screenshot_drawings"));
  run(pool,
      "CREATE TABLE IF NOT EXISTS screenshot_markers (\n"
      "id TEXT PRIMARY KEY,\n"
      "screenshot_id TEXT NOT NULL REFERENCES screenshots(id) ON DELETE CASCADE,\n"
      "title TEXT NOT NULL,\n"
      "description TEXT,\n"
      "severity TEXT NOT NULL DEFAULT 'info',\n"
      "position_x REAL NOT NULL,\n"
      "position_y REAL NOT NULL,\n"
      "issue_id TEXT REFERENCES issues(id) ON DELETE SET NULL,\n"
      "created_at TEXT NOT NULL,\n"
      "updated_at TEXT NOT NULL\n"
      ")");
  run(pool,
      "CREATE TABLE IF NOT EXISTS document_blocks (\n"
      "id TEXT PRIMARY KEY,\n"
      "test_id TEXT NOT NULL REFERENCES tests(id) ON DELETE CASCADE,\n"
      "block_type TEXT NOT NULL,\n"
      "content TEXT NOT NULL DEFAULT '',\n"
      "checked INTEGER,\n"
      "language TEXT,\n"
      "callout_type TEXT,\n"
      "image_path TEXT,\n"
      "collapsed INTEGER,\n"
      "indent_level INTEGER NOT NULL DEFAULT 0,\n"
      "sort_order INTEGER NOT NULL DEFAULT 0,\n"
      "created_at TEXT NOT NULL,\n"
      "updated_at TEXT NOT NULL\n"
      ")");
  run(pool, script_table("exploration_todos"));
  // Indexes come after the tables they name: CREATE INDEX on a missing table fails, and run would
  // end the step.
  run(pool,
      "CREATE INDEX IF NOT EXISTS idx_screenshot_drawings_screenshot ON "
      "screenshot_drawings(screenshot_id)");
  run(pool,
      "CREATE INDEX IF NOT EXISTS idx_screenshot_markers_screenshot ON "
      "screenshot_markers(screenshot_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_document_blocks_test ON document_blocks(test_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_exploration_todos_test ON exploration_todos(test_id)");
}

// On a file that already has the column the ALTER fails and is ignored, so the step can be
// repeated.
void migrate_v4(Pool& pool) {
  run_ignored(pool, "ALTER TABLE document_blocks ADD COLUMN image_caption TEXT");
}

// diagrams is inline in its version-5 shape, with test_id NOT NULL and no architecture_doc_id;
// migrate_v6 adds that column and migrate_v7 relaxes test_id.
void migrate_v5(Pool& pool) {
  run(pool,
      "CREATE TABLE IF NOT EXISTS diagrams (\n"
      "id TEXT PRIMARY KEY,\n"
      "test_id TEXT NOT NULL REFERENCES tests(id) ON DELETE CASCADE,\n"
      "name TEXT NOT NULL,\n"
      "diagram_type TEXT NOT NULL,\n"
      "viewport_x REAL NOT NULL DEFAULT 0,\n"
      "viewport_y REAL NOT NULL DEFAULT 0,\n"
      "viewport_zoom REAL NOT NULL DEFAULT 1,\n"
      "created_at TEXT NOT NULL,\n"
      "updated_at TEXT NOT NULL\n"
      ")");
  run(pool, script_table("diagram_nodes"));
  run(pool, script_table("diagram_edges"));
  run(pool, script_table("node_attachments"));
  run(pool, script_table("architecture_docs"));
  run(pool, script_table("architecture_doc_blocks"));
  run(pool, "CREATE INDEX IF NOT EXISTS idx_diagrams_test ON diagrams(test_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_diagrams_type ON diagrams(diagram_type)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_diagram_nodes_diagram ON diagram_nodes(diagram_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_diagram_nodes_parent ON diagram_nodes(parent_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_diagram_edges_diagram ON diagram_edges(diagram_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_diagram_edges_source ON diagram_edges(source_node_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_diagram_edges_target ON diagram_edges(target_node_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_node_attachments_node ON node_attachments(node_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_architecture_docs_app ON architecture_docs(app_id)");
  run(pool,
      "CREATE INDEX IF NOT EXISTS idx_architecture_doc_blocks_doc ON "
      "architecture_doc_blocks(doc_id)");
}

void migrate_v6(Pool& pool) {
  // SQLite lets ADD COLUMN carry a REFERENCES clause only with a NULL default, which this column
  // has.
  run_ignored(pool,
              "ALTER TABLE diagrams ADD COLUMN architecture_doc_id TEXT REFERENCES "
              "architecture_docs(id) ON DELETE CASCADE");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_diagrams_arch_doc ON diagrams(architecture_doc_id)");
}

// Makes diagrams.test_id nullable by rebuilding the table. The rebuild runs
// with foreign keys off: with them on, DROP TABLE diagrams deletes every row
// first and the cascade takes every node, edge and attachment with it. All of
// it is one transaction, so a stop in the middle leaves the old table as it
// was; a diagrams_new left behind by an older program's interrupted run is
// cleared (diagrams still exists) or taken over (diagrams is gone).
void migrate_v7(Pool& pool) {
  pool.with([](Connection& c) {
    // Empty when diagrams or its test_id column is absent; otherwise 1 for NOT NULL and 0 for
    // nullable.
    const auto notnull = c.fetch_optional<std::int32_t>(
        "SELECT \"notnull\" FROM pragma_table_info('diagrams') WHERE name = 'test_id'");
    // True for a file where diagrams is gone but diagrams_new remains; only the rename and the
    // indexes are left to do.
    const bool finish_rename =
        !notnull && !table_exists(c, "diagrams") && table_exists(c, "diagrams_new");
    // Returns for a nullable test_id (0), for a file with neither table, or for a diagrams without
    // test_id; only notnull 1 or finish_rename go on.
    if (!finish_rename && (!notnull || *notnull != 1)) return;

    // Declared before the transaction, so it is destroyed after the transaction has committed or
    // rolled back, as ForeignKeysOff requires.
    ForeignKeysOff off(c);
    c.transaction([&](Connection& t) {
      // Violations already in the file form the baseline, so only ones the rebuild adds can fail
      // it.
      const std::int64_t violations_before = foreign_key_violations(t);
      if (!finish_rename) {
        t.execute("DROP TABLE IF EXISTS diagrams_new");
        t.execute(
            "CREATE TABLE IF NOT EXISTS diagrams_new (\n"
            "id TEXT PRIMARY KEY,\n"
            "test_id TEXT REFERENCES tests(id) ON DELETE CASCADE,\n"
            "architecture_doc_id TEXT REFERENCES architecture_docs(id) ON DELETE CASCADE,\n"
            "name TEXT NOT NULL,\n"
            "diagram_type TEXT NOT NULL,\n"
            "viewport_x REAL NOT NULL DEFAULT 0,\n"
            "viewport_y REAL NOT NULL DEFAULT 0,\n"
            "viewport_zoom REAL NOT NULL DEFAULT 1,\n"
            "created_at TEXT NOT NULL,\n"
            "updated_at TEXT NOT NULL\n"
            ")");
        // Columns are named on both sides, so the copy does not depend on column order in the old
        // table. Ids stay the same, so rows that point at diagrams still match.
        t.execute(
            "INSERT INTO diagrams_new (id, test_id, architecture_doc_id, name, diagram_type, "
            "viewport_x, viewport_y, viewport_zoom, created_at, updated_at)\n"
            "SELECT id, test_id, architecture_doc_id, name, diagram_type, viewport_x, viewport_y, "
            "viewport_zoom, created_at, updated_at FROM diagrams");
        // Dropping the table also drops its indexes, which is why both are made again after the
        // rename.
        t.execute("DROP TABLE diagrams");
      }
      t.execute("ALTER TABLE diagrams_new RENAME TO diagrams");
      t.execute("CREATE INDEX IF NOT EXISTS idx_diagrams_test ON diagrams(test_id)");
      t.execute(
          "CREATE INDEX IF NOT EXISTS idx_diagrams_arch_doc ON diagrams(architecture_doc_id)");
      // The copy keeps every id, so the rebuild cannot add a broken reference;
      // if it ever did, nothing of it is kept. Older breakage is not ours to judge.
      if (foreign_key_violations(t) > violations_before) {
        throw sqlite_error(SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed");
      }
    });
  });
}

// demo_clips is inline in its version-8 shape; migrate_v14 adds speed, and migrate_v15 adds the
// freeze, transition and fade columns.
void migrate_v8(Pool& pool) {
  run(pool, script_table("demos"));
  run(pool, script_table("demo_backgrounds"));
  run(pool, script_table("demo_tracks"));
  run(pool,
      "CREATE TABLE IF NOT EXISTS demo_clips (\n"
      "id TEXT PRIMARY KEY,\n"
      "track_id TEXT NOT NULL REFERENCES demo_tracks(id) ON DELETE CASCADE,\n"
      "name TEXT NOT NULL,\n"
      "source_path TEXT NOT NULL,\n"
      "source_type TEXT NOT NULL,\n"
      "source_duration_ms INTEGER,\n"
      "start_time_ms INTEGER NOT NULL DEFAULT 0,\n"
      "duration_ms INTEGER NOT NULL,\n"
      "in_point_ms INTEGER NOT NULL DEFAULT 0,\n"
      "out_point_ms INTEGER,\n"
      "position_x REAL,\n"
      "position_y REAL,\n"
      "scale REAL,\n"
      "rotation REAL,\n"
      "crop_top REAL,\n"
      "crop_bottom REAL,\n"
      "crop_left REAL,\n"
      "crop_right REAL,\n"
      "corner_radius REAL,\n"
      "opacity REAL,\n"
      "shadow_enabled INTEGER NOT NULL DEFAULT 0,\n"
      "shadow_blur REAL,\n"
      "shadow_offset_x REAL,\n"
      "shadow_offset_y REAL,\n"
      "shadow_color TEXT,\n"
      "volume REAL NOT NULL DEFAULT 1.0,\n"
      "muted INTEGER NOT NULL DEFAULT 0,\n"
      "linked_clip_id TEXT REFERENCES demo_clips(id) ON DELETE SET NULL,\n"
      "created_at TEXT NOT NULL,\n"
      "updated_at TEXT NOT NULL\n"
      ")");
  run(pool, script_table("demo_zoom_clips"));
  run(pool, script_table("demo_blur_clips"));
  run(pool, script_table("demo_assets"));
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demos_app ON demos(app_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demos_created ON demos(created_at DESC)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_backgrounds_demo ON demo_backgrounds(demo_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_tracks_demo ON demo_tracks(demo_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_tracks_sort ON demo_tracks(sort_order)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_clips_track ON demo_clips(track_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_clips_start ON demo_clips(start_time_ms)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_zoom_clips_track ON demo_zoom_clips(track_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_blur_clips_track ON demo_blur_clips(track_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_assets_demo ON demo_assets(demo_id)");
}

// After app_id is added, each screenshot or recording with a test_id and no app_id takes its
// test's app_id. A row whose test_id matches no test gets NULL from the subquery and stays NULL.
// Rows that already have app_id are untouched, so a rerun changes nothing.
void migrate_v9(Pool& pool) {
  run_ignored(
      pool, "ALTER TABLE screenshots ADD COLUMN app_id TEXT REFERENCES apps(id) ON DELETE CASCADE");
  run_ignored(
      pool, "ALTER TABLE recordings ADD COLUMN app_id TEXT REFERENCES apps(id) ON DELETE CASCADE");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_screenshots_app ON screenshots(app_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_recordings_app ON recordings(app_id)");
  run(pool,
      "UPDATE screenshots SET app_id = (\n"
      "SELECT t.app_id FROM tests t WHERE t.id = screenshots.test_id\n"
      ") WHERE test_id IS NOT NULL AND app_id IS NULL");
  run(pool,
      "UPDATE recordings SET app_id = (\n"
      "SELECT t.app_id FROM tests t WHERE t.id = recordings.test_id\n"
      ") WHERE test_id IS NOT NULL AND app_id IS NULL");
}

void migrate_v10(Pool& pool) {
  run_ignored(pool, "ALTER TABLE recordings ADD COLUMN webcam_path TEXT");
}

void migrate_v11(Pool& pool) {
  run(pool, script_table("demo_recordings"));
  run(pool, script_table("demo_screenshots"));
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_recordings_demo ON demo_recordings(demo_id)");
  run(pool,
      "CREATE INDEX IF NOT EXISTS idx_demo_recordings_recording ON demo_recordings(recording_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_screenshots_demo ON demo_screenshots(demo_id)");
  run(pool,
      "CREATE INDEX IF NOT EXISTS idx_demo_screenshots_screenshot ON "
      "demo_screenshots(screenshot_id)");
}

void migrate_v12(Pool& pool) {
  run(pool, script_table("demo_pan_clips"));
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_pan_clips_track ON demo_pan_clips(track_id)");
}

// demo_videos is inline without editor_demo_id, added in migrate_v16, and frame_rate, added in
// migrate_v18.
void migrate_v13(Pool& pool) {
  run(pool,
      "CREATE TABLE IF NOT EXISTS demo_videos (\n"
      "id TEXT PRIMARY KEY,\n"
      "demo_id TEXT NOT NULL REFERENCES demos(id) ON DELETE CASCADE,\n"
      "name TEXT NOT NULL,\n"
      "file_path TEXT NOT NULL,\n"
      "thumbnail_path TEXT,\n"
      "duration_ms INTEGER NOT NULL,\n"
      "width INTEGER NOT NULL,\n"
      "height INTEGER NOT NULL,\n"
      "file_size INTEGER,\n"
      "format TEXT NOT NULL DEFAULT 'mp4',\n"
      "created_at TEXT NOT NULL,\n"
      "updated_at TEXT NOT NULL\n"
      ")");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_videos_demo ON demo_videos(demo_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_demo_videos_created ON demo_videos(created_at DESC)");
}

// A NOT NULL column needs a non-null default to be added to a table with rows; existing clips read
// 1.0.
void migrate_v14(Pool& pool) {
  run_ignored(pool, "ALTER TABLE demo_clips ADD COLUMN speed REAL NOT NULL DEFAULT 1.0");
}

// Each ALTER is ignored on its own, so a file that has some of these columns still gets the rest.
void migrate_v15(Pool& pool) {
  run_ignored(pool, "ALTER TABLE demo_clips ADD COLUMN freeze_frame INTEGER NOT NULL DEFAULT 0");
  run_ignored(pool, "ALTER TABLE demo_clips ADD COLUMN freeze_frame_time_ms INTEGER");
  run_ignored(pool, "ALTER TABLE demo_clips ADD COLUMN transition_in_type TEXT");
  run_ignored(pool, "ALTER TABLE demo_clips ADD COLUMN transition_in_duration_ms INTEGER");
  run_ignored(pool, "ALTER TABLE demo_clips ADD COLUMN transition_out_type TEXT");
  run_ignored(pool, "ALTER TABLE demo_clips ADD COLUMN transition_out_duration_ms INTEGER");
  run_ignored(pool, "ALTER TABLE demo_clips ADD COLUMN audio_fade_in_ms INTEGER");
  run_ignored(pool, "ALTER TABLE demo_clips ADD COLUMN audio_fade_out_ms INTEGER");
}

void migrate_v16(Pool& pool) {
  run(pool, script_table("features"));
  run(pool, "CREATE INDEX IF NOT EXISTS idx_features_app ON features(app_id)");
  run_ignored(
      pool,
      "ALTER TABLE demo_videos ADD COLUMN editor_demo_id TEXT REFERENCES demos(id) ON DELETE "
      "SET NULL");
  run_ignored(
      pool,
      "ALTER TABLE annotations ADD COLUMN feature_id TEXT REFERENCES features(id) ON DELETE "
      "SET NULL");
}

void migrate_v17(Pool& pool) {
  run_ignored(
      pool,
      "ALTER TABLE screenshot_markers ADD COLUMN feature_id TEXT REFERENCES features(id) ON "
      "DELETE SET NULL");
}

namespace {
// Called by migrate_v18 and migrate_v19. Because each ALTER is ignored on failure, a column the
// table already has is kept and only the missing ones are added.
void add_video_clip_appearance(Pool& pool) {
  run_ignored(pool, "ALTER TABLE video_clips ADD COLUMN shadow_opacity REAL");
  run_ignored(pool, "ALTER TABLE video_clips ADD COLUMN border_enabled INTEGER NOT NULL DEFAULT 0");
  run_ignored(pool, "ALTER TABLE video_clips ADD COLUMN border_width REAL");
  run_ignored(pool, "ALTER TABLE video_clips ADD COLUMN border_color TEXT");
  run_ignored(pool, "ALTER TABLE video_clips ADD COLUMN has_audio INTEGER");
}
}  // namespace

void migrate_v18(Pool& pool) {
  run_ignored(pool, "ALTER TABLE demo_videos ADD COLUMN frame_rate INTEGER NOT NULL DEFAULT 60");
  run(pool, script_table("video_backgrounds"));
  run(pool, script_table("video_tracks"));
  run(pool, script_table("video_clips"));
  run(pool, script_table("video_zoom_clips"));
  run(pool, script_table("video_blur_clips"));
  run(pool, script_table("video_pan_clips"));
  run(pool, script_table("video_assets"));
  add_video_clip_appearance(pool);
  run(pool,
      "CREATE INDEX IF NOT EXISTS idx_video_backgrounds_video ON video_backgrounds(video_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_video_tracks_video ON video_tracks(video_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_video_tracks_sort ON video_tracks(sort_order)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_video_clips_track ON video_clips(track_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_video_clips_start ON video_clips(start_time_ms)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_video_zoom_clips_track ON video_zoom_clips(track_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_video_blur_clips_track ON video_blur_clips(track_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_video_pan_clips_track ON video_pan_clips(track_id)");
  run(pool, "CREATE INDEX IF NOT EXISTS idx_video_assets_video ON video_assets(video_id)");
}

void migrate_v19(Pool& pool) { add_video_clip_appearance(pool); }

void migrate_v20(Pool& pool) {
  run_ignored(pool, "ALTER TABLE recordings ADD COLUMN watch_progress_ms INTEGER DEFAULT 0");
}

void migrate_v21(Pool& pool) {
  run_ignored(pool, "ALTER TABLE annotations ADD COLUMN is_fixed INTEGER NOT NULL DEFAULT 0");
  run_ignored(pool,
              "ALTER TABLE screenshot_markers ADD COLUMN is_fixed INTEGER NOT NULL DEFAULT 0");
}

namespace {
using Step = void (*)(Pool&);
// kSteps[i] brings a file from version i + 2 to i + 3.
constexpr Step kSteps[] = {migrate_v3,  migrate_v4,  migrate_v5,  migrate_v6,  migrate_v7,
                           migrate_v8,  migrate_v9,  migrate_v10, migrate_v11, migrate_v12,
                           migrate_v13, migrate_v14, migrate_v15, migrate_v16, migrate_v17,
                           migrate_v18, migrate_v19, migrate_v20, migrate_v21};
// 19 steps cover versions 3 through 21; raising kSchemaVersion without appending a step stops the
// build here.
static_assert(std::size(kSteps) == kSchemaVersion - 2);
}  // namespace

void run_migrations(Pool& pool) {
  pool.execute(kCreateMigrationsTable);
  // COALESCE turns an empty table into 0, the version of a new file.
  const auto version =
      pool.fetch_one<std::int32_t>("SELECT COALESCE(MAX(version), 0) FROM _migrations");
  // A file already at 21, or one recorded by a newer schema, is left untouched, and nothing is
  // written.
  if (version > kSchemaVersion - 1) return;
  // Version 1 marks a first-generation file: its old tables go before the full script runs.
  if (version == 1) drop_legacy_tables(pool);
  if (version <= 1) {
    apply_schema(pool);
  } else {
    // From version 5, v runs 6 to 21 and calls kSteps[3] (migrate_v6) through kSteps[18]
    // (migrate_v21); from version 2 it starts at kSteps[0], migrate_v3.
    for (int v = version + 1; v <= kSchemaVersion; ++v) kSteps[v - 3](pool);
  }
  // Only kSchemaVersion is written, and only after every step has passed. A step that throws
  // leaves the old version recorded, so the next start repeats the steps, and IF NOT EXISTS and
  // ignored ALTERs let them run again.
  pool.execute(
      "INSERT OR REPLACE INTO _migrations (version, applied_at) VALUES (?, datetime('now'))",
      kSchemaVersion);
}

}  // namespace korva::db
