// Older korva.db files brought forward to version 21. Each fixture is built
// here with the SQL of the version it stands for, migrated through the real
// start-up, and compared with the documented shape of a migrated file by
// catalogue (columns, indexes, foreign keys), never by SQL text.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "db/init.h"
#include "db/migrations.h"
#include "harness.h"

namespace korva::db {
namespace {

using korva::testing::TempDir;

// ---- shape of a file, read from the catalogue ----

struct Column {
  std::string name, type;
  int notnull = 0;
  // Holds the DEFAULT clause as text, or nullopt when the column has none; migrated_shape clears
  // it for three demo_videos columns.
  std::optional<std::string> dflt;
  // Position of the column within the primary key, 0 when the column is not part of it.
  int pk = 0;
  bool operator==(const Column&) const = default;
};
struct Table {
  // Kept in cid order and compared element by element, so a column that an ALTER TABLE appended
  // sits at the end and no longer equals the fresh schema's order; move_last in migrated_shape
  // accounts for that.
  std::vector<Column> columns;
  // Sets, so index order does not matter; each entry carries the name, uniqueness and key columns,
  // so a changed key column or a lost DESC still fails the check.
  std::set<std::string> indexes;  // "name unique=U (col, col DESC)"
  std::set<std::string> fks;      // "from -> table(to) ON DELETE x"
  bool operator==(const Table&) const = default;
};
using Shape = std::map<std::string, Table>;

// Prints one table's columns, indexes and foreign keys on separate lines, for the failure messages
// of expect_same_shape and of the interrupted-rebuild test.
std::ostream& operator<<(std::ostream& os, const Table& t) {
  for (const auto& c : t.columns)
    os << "\n  " << c.name << " " << c.type << (c.notnull ? " NOT NULL" : "")
       << (c.dflt ? " DEFAULT " + *c.dflt : "") << (c.pk ? " PK" : "");
  for (const auto& i : t.indexes) os << "\n  index " << i;
  for (const auto& f : t.fks) os << "\n  fk " << f;
  return os;
}

// One struct per catalogue query; each is listed with KORVA_RECORD and read back through
// pool.fetch_all by read_shape.
struct NameRow {
  std::string name;
};
KORVA_RECORD(NameRow, name)
struct ColumnRow {
  std::string name, type;
  // notnull and pk come back as 64-bit integers; read_shape narrows them to int for Column.
  std::int64_t notnull;
  std::optional<std::string> dflt_value;
  std::int64_t pk;
};
KORVA_RECORD(ColumnRow, name, type, notnull, dflt_value, pk)
struct IndexRow {
  std::string name;
  std::int64_t unique;
};
KORVA_RECORD(IndexRow, name, unique)
struct IndexColumnRow {
  std::optional<std::string> name;
  std::int64_t desc;
};
KORVA_RECORD(IndexColumnRow, name, desc)
struct FkRow {
  std::string table, from;
  std::optional<std::string> to;
  std::string on_delete;
};
KORVA_RECORD(FkRow, table, from, to, on_delete)

Shape read_shape(Pool& pool) {
  Shape shape;
  // Internal sqlite_ tables are skipped; _migrations is a normal table, so it is part of every
  // shape.
  for (const auto& t : pool.fetch_all<NameRow>(
           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
    Table& table = shape[t.name];
    // ORDER BY cid keeps declaration order, which the vector comparison depends on.
    for (const auto& c :
         pool.fetch_all<ColumnRow>("SELECT * FROM pragma_table_info(?) ORDER BY cid", t.name))
      table.columns.push_back(
          {c.name, c.type, static_cast<int>(c.notnull), c.dflt_value, static_cast<int>(c.pk)});
    // The list also holds the automatic indexes SQLite makes for PRIMARY KEY and UNIQUE
    // constraints, so those are compared as well.
    for (const auto& i :
         pool.fetch_all<IndexRow>("SELECT name, \"unique\" FROM pragma_index_list(?)", t.name)) {
      std::string cols;
      // key = 1 drops the trailing rowid entry that index_xinfo adds, and seqno keeps key order;
      // an index on (demo_id, created_at DESC) reads "demo_id, created_at DESC".
      for (const auto& k : pool.fetch_all<IndexColumnRow>(
               "SELECT name, desc FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno",
               i.name)) {
        if (!cols.empty()) cols += ", ";
        cols += k.name.value_or("<expr>") + (k.desc ? " DESC" : "");
      }
      // E.g. "idx_tests_app unique=0 (app_id)"; the trailing space after the name is what
      // drop_index matches on.
      table.indexes.insert(i.name + " unique=" + std::to_string(i.unique) + " (" + cols + ")");
    }
    // E.g. "test_id -> tests(id) ON DELETE SET NULL"; a reference with no ON DELETE clause reads
    // "NO ACTION".
    for (const auto& f : pool.fetch_all<FkRow>("SELECT * FROM pragma_foreign_key_list(?)", t.name))
      table.fks.insert(f.from + " -> " + f.table + "(" + f.to.value_or("") + ") ON DELETE " +
                       f.on_delete);
  }
  return shape;
}

// ---- the documented differences of a migrated file ----

std::vector<Column>::iterator find_column(Table& t, const std::string& name) {
  // Linear search by name; a missing column is recorded as a non-fatal failure naming it.
  auto it = std::find_if(t.columns.begin(), t.columns.end(),
                         [&](const Column& c) { return c.name == name; });
  EXPECT_NE(it, t.columns.end()) << name;
  return it;
}
// Takes the columns out and appends them in the given order.
void move_last(Table& t, const std::vector<std::string>& names) {
  // Each name is taken out and appended in list order, so the tail ends in the given order: [a,
  // feature_id, b, is_fixed] with {"feature_id", "is_fixed"} becomes [a, b, feature_id, is_fixed].
  for (const auto& n : names) {
    auto it = find_column(t, n);
    // Copied before erase, because erase invalidates the iterator.
    Column c = *it;
    t.columns.erase(it);
    t.columns.push_back(c);
  }
}
void drop_index(Table& t, const std::string& name) {
  // The count check asserts that exactly one index went away, so a misspelt name fails instead of
  // passing silently.
  const auto before = t.indexes.size();
  // Matching the name plus a space stops an index whose name merely begins with `name` from going
  // too.
  std::erase_if(t.indexes, [&](const std::string& i) { return i.starts_with(name + " "); });
  EXPECT_EQ(t.indexes.size() + 1, before) << name;
}

// What a file that ran every step from migrate_v3 on looks like: the fresh
// schema with the differences that the steps leave behind.
Shape migrated_shape(Shape s) {
  // Works on a copy of the fresh shape: columns that steps add by ALTER TABLE go to the end in the
  // order they were added, and indexes that the fresh script creates but no step creates are
  // dropped.
  auto& markers = s["screenshot_markers"];
  move_last(markers, {"feature_id", "is_fixed"});
  drop_index(markers, "idx_screenshot_markers_severity");
  drop_index(s["screenshot_drawings"], "idx_screenshot_drawings_sort");
  move_last(s["document_blocks"], {"image_caption"});
  drop_index(s["document_blocks"], "idx_document_blocks_sort");
  drop_index(s["exploration_todos"], "idx_exploration_todos_sort");
  drop_index(s["diagrams"], "idx_diagrams_type");
  move_last(s["demo_clips"],
            {"speed", "freeze_frame", "freeze_frame_time_ms", "transition_in_type",
             "transition_in_duration_ms", "transition_out_type", "transition_out_duration_ms",
             "audio_fade_in_ms", "audio_fade_out_ms"});
  auto& videos = s["demo_videos"];
  // A migrated file has no defaults on these three columns, while the fresh one does;
  // RowsGetTheDefaultsOfTheAddedColumns checks width.
  for (const char* n : {"duration_ms", "width", "height"}) find_column(videos, n)->dflt.reset();
  // editor_demo_id is appended rather than moved, so the expected shape holds it, with its foreign
  // key, only through these two lines.
  videos.columns.push_back({"editor_demo_id", "TEXT", 0, std::nullopt, 0});
  videos.fks.insert("editor_demo_id -> demos(id) ON DELETE SET NULL");
  // frame_rate follows editor_demo_id, as version 18 added it after version 16.
  move_last(videos, {"frame_rate"});
  drop_index(s["features"], "idx_features_status");
  drop_index(s["features"], "idx_features_sort");
  move_last(s["screenshots"], {"app_id"});
  move_last(s["recordings"], {"app_id", "webcam_path", "watch_progress_ms"});
  move_last(s["annotations"], {"feature_id", "is_fixed"});
  return s;
}

// Table names are compared as sets first, so a missing or extra table shows as one diff; then each
// expected table is compared whole.
void expect_same_shape(const Shape& actual, const Shape& expected) {
  std::set<std::string> a, e;
  for (const auto& [n, _] : actual) a.insert(n);
  for (const auto& [n, _] : expected) e.insert(n);
  EXPECT_EQ(a, e);
  for (const auto& [name, table] : expected) {
    auto it = actual.find(name);
    // A table missing from the file is already reported by the name check, so it is skipped here.
    if (it == actual.end()) continue;
    EXPECT_EQ(it->second, table) << "table " << name << "\nactual:" << it->second
                                 << "\nexpected:" << table;
  }
}

// ---- fixtures: a file as the program of version N left it ----

// The schema script's own statement for a table or index.
std::string script(const std::string& name) {
  // Scans the schema script's statements for the CREATE TABLE or CREATE INDEX of that name; the "
  // (" and " ON" after the name keep it from matching a longer name that begins with it.
  for (const auto& s : schema_statements(schema_sql())) {
    if (s.starts_with("CREATE TABLE IF NOT EXISTS " + name + " (") ||
        s.starts_with("CREATE INDEX IF NOT EXISTS " + name + " ON"))
      return s;
  }
  // A name that is not in the script is recorded as a failure and an empty statement is returned.
  ADD_FAILURE() << "not in the script: " << name;
  return {};
}

// What each version added, as that version's program wrote it.
std::vector<std::string> version_sql(int v) {
  // Tables that later steps change are written out in their old form, because the current script
  // already holds the change; tables unchanged since their version come from the script itself.
  // Versions with nothing of their own here fall to the default.
  switch (v) {
    case 2:
      // Version 2 is the first one build_fixture replays; screenshots, recordings and annotations
      // appear in their shape before app_id, webcam_path, watch_progress_ms, feature_id and
      // is_fixed.
      return {script("settings"),
              script("tags"),
              script("apps"),
              script("tests"),
              script("checklist_items"),
              "CREATE TABLE screenshots (id TEXT PRIMARY KEY, test_id TEXT REFERENCES tests(id) ON "
              "DELETE SET NULL, "
              "title TEXT NOT NULL, description TEXT, image_path TEXT NOT NULL, created_at TEXT "
              "NOT NULL)",
              "CREATE TABLE recordings (id TEXT PRIMARY KEY, test_id TEXT REFERENCES tests(id) ON "
              "DELETE SET NULL, "
              "name TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'ready', recording_path TEXT, "
              "duration_ms INTEGER, "
              "thumbnail_path TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
              script("issues"),
              "CREATE TABLE annotations (id TEXT PRIMARY KEY, recording_id TEXT NOT NULL "
              "REFERENCES recordings(id) ON "
              "DELETE CASCADE, timestamp_ms INTEGER NOT NULL, title TEXT NOT NULL, description "
              "TEXT, severity TEXT NOT "
              "NULL DEFAULT 'info', issue_id TEXT REFERENCES issues(id) ON DELETE SET NULL, "
              "created_at TEXT NOT NULL, "
              "updated_at TEXT NOT NULL)",
              script("taggables"),
              script("ai_providers"),
              script("idx_apps_name"),
              script("idx_apps_created"),
              script("idx_tests_app"),
              script("idx_tests_status"),
              script("idx_tests_created"),
              script("idx_checklist_test"),
              script("idx_checklist_status"),
              script("idx_checklist_sort"),
              script("idx_screenshots_test"),
              script("idx_screenshots_created"),
              script("idx_recordings_test"),
              script("idx_recordings_status"),
              script("idx_recordings_created"),
              script("idx_issues_test"),
              script("idx_issues_status"),
              script("idx_issues_priority"),
              script("idx_issues_number"),
              script("idx_annotations_recording"),
              script("idx_annotations_timestamp"),
              script("idx_taggables_type_id")};
    case 3:
      // screenshot_markers lacks feature_id and is_fixed, and document_blocks lacks image_caption;
      // later steps append them, which is what migrated_shape moves last.
      return {script("screenshot_drawings"),
              "CREATE TABLE screenshot_markers (id TEXT PRIMARY KEY, screenshot_id TEXT NOT NULL "
              "REFERENCES "
              "screenshots(id) ON DELETE CASCADE, title TEXT NOT NULL, description TEXT, severity "
              "TEXT NOT NULL "
              "DEFAULT 'info', position_x REAL NOT NULL, position_y REAL NOT NULL, issue_id TEXT "
              "REFERENCES "
              "issues(id) ON DELETE SET NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
              "CREATE TABLE document_blocks (id TEXT PRIMARY KEY, test_id TEXT NOT NULL REFERENCES "
              "tests(id) ON "
              "DELETE CASCADE, block_type TEXT NOT NULL, content TEXT NOT NULL DEFAULT '', checked "
              "INTEGER, language "
              "TEXT, callout_type TEXT, image_path TEXT, collapsed INTEGER, indent_level INTEGER "
              "NOT NULL DEFAULT 0, "
              "sort_order INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT "
              "NOT NULL)",
              script("exploration_todos"),
              script("idx_screenshot_drawings_screenshot"),
              script("idx_screenshot_markers_screenshot"),
              script("idx_document_blocks_test"),
              script("idx_exploration_todos_test")};
    // Added by ALTER TABLE, so it lands after updated_at in the migrated file.
    case 4: return {"ALTER TABLE document_blocks ADD COLUMN image_caption TEXT"};
    case 5:
      // The first diagrams: test_id NOT NULL and no architecture_doc_id; it comes with
      // idx_diagrams_type, which the version 7 rebuild does not bring back.
      return {
          "CREATE TABLE diagrams (id TEXT PRIMARY KEY, test_id TEXT NOT NULL REFERENCES tests(id) "
          "ON DELETE "
          "CASCADE, name TEXT NOT NULL, diagram_type TEXT NOT NULL, viewport_x REAL NOT NULL "
          "DEFAULT 0, "
          "viewport_y REAL NOT NULL DEFAULT 0, viewport_zoom REAL NOT NULL DEFAULT 1, created_at "
          "TEXT NOT NULL, "
          "updated_at TEXT NOT NULL)",
          script("diagram_nodes"),
          script("diagram_edges"),
          script("node_attachments"),
          script("architecture_docs"),
          script("architecture_doc_blocks"),
          script("idx_diagrams_test"),
          script("idx_diagrams_type"),
          script("idx_diagram_nodes_diagram"),
          script("idx_diagram_nodes_parent"),
          script("idx_diagram_edges_diagram"),
          script("idx_diagram_edges_source"),
          script("idx_diagram_edges_target"),
          script("idx_node_attachments_node"),
          script("idx_architecture_docs_app"),
          script("idx_architecture_doc_blocks_doc")};
    case 6:
      // Added by ALTER TABLE, so on a version 6 file architecture_doc_id sits at the end until the
      // rebuild of version 7.
      return {
          "ALTER TABLE diagrams ADD COLUMN architecture_doc_id TEXT REFERENCES "
          "architecture_docs(id) ON "
          "DELETE CASCADE",
          script("idx_diagrams_arch_doc")};
    // DROP TABLE also drops the table's indexes, so idx_diagrams_type is gone from here on; this
    // is why migrated_shape drops it. The fixture has no rows yet, so nothing is lost.
    case 7:  // the rebuilt table, on an empty fixture
      return {"DROP TABLE diagrams", script("diagrams"), script("idx_diagrams_test"),
              script("idx_diagrams_arch_doc")};
    case 8:
      // demo_clips without the columns that versions 14 and 15 append.
      return {script("demos"),
              script("demo_backgrounds"),
              script("demo_tracks"),
              "CREATE TABLE demo_clips (id TEXT PRIMARY KEY, track_id TEXT NOT NULL REFERENCES "
              "demo_tracks(id) ON "
              "DELETE CASCADE, name TEXT NOT NULL, source_path TEXT NOT NULL, source_type TEXT NOT "
              "NULL, "
              "source_duration_ms INTEGER, start_time_ms INTEGER NOT NULL DEFAULT 0, duration_ms "
              "INTEGER NOT NULL, "
              "in_point_ms INTEGER NOT NULL DEFAULT 0, out_point_ms INTEGER, position_x REAL, "
              "position_y REAL, scale "
              "REAL, rotation REAL, crop_top REAL, crop_bottom REAL, crop_left REAL, crop_right "
              "REAL, corner_radius "
              "REAL, opacity REAL, shadow_enabled INTEGER NOT NULL DEFAULT 0, shadow_blur REAL, "
              "shadow_offset_x "
              "REAL, shadow_offset_y REAL, shadow_color TEXT, volume REAL NOT NULL DEFAULT 1.0, "
              "muted INTEGER NOT "
              "NULL DEFAULT 0, linked_clip_id TEXT REFERENCES demo_clips(id) ON DELETE SET NULL, "
              "created_at TEXT "
              "NOT NULL, updated_at TEXT NOT NULL)",
              script("demo_zoom_clips"),
              script("demo_blur_clips"),
              script("demo_assets"),
              script("idx_demos_app"),
              script("idx_demos_created"),
              script("idx_demo_backgrounds_demo"),
              script("idx_demo_tracks_demo"),
              script("idx_demo_tracks_sort"),
              script("idx_demo_clips_track"),
              script("idx_demo_clips_start"),
              script("idx_demo_zoom_clips_track"),
              script("idx_demo_blur_clips_track"),
              script("idx_demo_assets_demo")};
    case 9:
      // app_id is appended to both tables; migrated_shape moves it last in screenshots and
      // recordings.
      return {
          "ALTER TABLE screenshots ADD COLUMN app_id TEXT REFERENCES apps(id) ON DELETE CASCADE",
          "ALTER TABLE recordings ADD COLUMN app_id TEXT REFERENCES apps(id) ON DELETE CASCADE",
          script("idx_screenshots_app"), script("idx_recordings_app")};
    case 10: return {"ALTER TABLE recordings ADD COLUMN webcam_path TEXT"};
    case 11:
      return {script("demo_recordings"),           script("demo_screenshots"),
              script("idx_demo_recordings_demo"),  script("idx_demo_recordings_recording"),
              script("idx_demo_screenshots_demo"), script("idx_demo_screenshots_screenshot")};
    case 12: return {script("demo_pan_clips"), script("idx_demo_pan_clips_track")};
    case 13:
      // demo_videos with duration_ms, width and height NOT NULL and without editor_demo_id or
      // frame_rate.
      return {
          "CREATE TABLE demo_videos (id TEXT PRIMARY KEY, demo_id TEXT NOT NULL REFERENCES "
          "demos(id) ON DELETE "
          "CASCADE, name TEXT NOT NULL, file_path TEXT NOT NULL, thumbnail_path TEXT, duration_ms "
          "INTEGER NOT "
          "NULL, width INTEGER NOT NULL, height INTEGER NOT NULL, file_size INTEGER, format TEXT "
          "NOT NULL "
          "DEFAULT 'mp4', created_at TEXT NOT NULL, updated_at TEXT NOT NULL)",
          script("idx_demo_videos_demo"), script("idx_demo_videos_created")};
    case 14: return {"ALTER TABLE demo_clips ADD COLUMN speed REAL NOT NULL DEFAULT 1.0"};
    case 15:
      return {"ALTER TABLE demo_clips ADD COLUMN freeze_frame INTEGER NOT NULL DEFAULT 0",
              "ALTER TABLE demo_clips ADD COLUMN freeze_frame_time_ms INTEGER",
              "ALTER TABLE demo_clips ADD COLUMN transition_in_type TEXT",
              "ALTER TABLE demo_clips ADD COLUMN transition_in_duration_ms INTEGER",
              "ALTER TABLE demo_clips ADD COLUMN transition_out_type TEXT",
              "ALTER TABLE demo_clips ADD COLUMN transition_out_duration_ms INTEGER",
              "ALTER TABLE demo_clips ADD COLUMN audio_fade_in_ms INTEGER",
              "ALTER TABLE demo_clips ADD COLUMN audio_fade_out_ms INTEGER"};
    case 16:
      return {script("features"), script("idx_features_app"),
              "ALTER TABLE demo_videos ADD COLUMN editor_demo_id TEXT REFERENCES demos(id) ON "
              "DELETE SET NULL",
              "ALTER TABLE annotations ADD COLUMN feature_id TEXT REFERENCES features(id) ON "
              "DELETE SET NULL"};
    case 17:
      return {
          "ALTER TABLE screenshot_markers ADD COLUMN feature_id TEXT REFERENCES features(id) ON "
          "DELETE SET NULL"};
    case 18:
      // The default of 60 is what RowsGetTheDefaultsOfTheAddedColumns expects for a row written
      // before this column existed.
      return {"ALTER TABLE demo_videos ADD COLUMN frame_rate INTEGER NOT NULL DEFAULT 60",
              script("video_backgrounds"),
              script("video_tracks"),
              script("video_clips"),
              script("video_zoom_clips"),
              script("video_blur_clips"),
              script("video_pan_clips"),
              script("video_assets"),
              script("idx_video_backgrounds_video"),
              script("idx_video_tracks_video"),
              script("idx_video_tracks_sort"),
              script("idx_video_clips_track"),
              script("idx_video_clips_start"),
              script("idx_video_zoom_clips_track"),
              script("idx_video_blur_clips_track"),
              script("idx_video_pan_clips_track"),
              script("idx_video_assets_video")};
    // Declared with DEFAULT 0, so rows present before it read 0, as
    // RowsGetTheDefaultsOfTheAddedColumns checks.
    case 20: return {"ALTER TABLE recordings ADD COLUMN watch_progress_ms INTEGER DEFAULT 0"};
    // Version 1, versions 19 and 21, and any other version not listed add nothing to a fixture.
    default: return {};
  }
}

// Raw access to a fixture file, outside the layer under test.
class RawDb {
 public:
  // Opens the file through the SQLite C API directly; sqlite3_open creates the file if it is
  // absent, and a failed open is recorded, not fatal.
  explicit RawDb(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
  }
  // Closing at scope end is what the tests' inner braces rely on, so the fixture's connection is
  // gone before init_database opens the file.
  ~RawDb() { sqlite3_close(db_); }
  void exec(const std::string& sql) {
    char* err = nullptr;
    // sqlite3_exec runs every statement in the string; a failure records the SQL and SQLite's
    // message, and the message buffer is freed.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      ADD_FAILURE() << sql << "\n" << (err ? err : "");
      sqlite3_free(err);
    }
  }

 private:
  sqlite3* db_ = nullptr;
};

// One row per stamped version; build_fixture and the version 1 test create it by hand.
const char* kMigrationsTable =
    "CREATE TABLE _migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)";

// A data folder whose korva.db stands at `version`.
void build_fixture(const std::filesystem::path& dir, int version) {
  RawDb raw(dir / "korva.db");
  raw.exec(kMigrationsTable);
  for (int v = 2; v <= version; ++v)
    for (const auto& s : version_sql(v)) raw.exec(s);
  raw.exec("INSERT INTO _migrations VALUES (" + std::to_string(version) +
           ", '2024-01-01 00:00:00')");
}

// Shape of a data folder that init_database creates from nothing; the reference every migrated
// file is compared with.
Shape fresh_shape() {
  TempDir dir;
  return read_shape(*init_database(dir.path()));
}

// Stamped versions in ascending order, to compare with an exact list.
std::vector<int> stamped_versions(Pool& pool) {
  return pool.fetch_all<int>("SELECT version FROM _migrations ORDER BY version");
}

// ---- tests ----

class DbMigrateFrom : public ::testing::TestWithParam<int> {};

// After migration the file must match the fresh shape with its documented differences, hold only
// the starting stamp and 21, and report no foreign key violations.
TEST_P(DbMigrateFrom, ReachesTheMigratedShapeAndStampsTwentyOne) {
  TempDir dir;
  build_fixture(dir.path(), GetParam());
  PoolHandle pool = init_database(dir.path());
  expect_same_shape(read_shape(*pool), migrated_shape(fresh_shape()));
  EXPECT_EQ(stamped_versions(*pool), (std::vector<int>{GetParam(), 21}));
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

// 2 replays every step; 6 stops before the diagrams rebuild; 13 stops before the demo_videos
// changes; 20 leaves a single step.
INSTANTIATE_TEST_SUITE_P(Versions, DbMigrateFrom, ::testing::Values(2, 6, 13, 20));

// Rows in diagrams, nodes, edges and attachments at version 6 must survive the version 7 rebuild
// of diagrams unchanged.
TEST(DbMigrate, VersionSixDiagramsKeepNodesEdgesAndAttachmentsThroughTheRebuild) {
  TempDir dir;
  build_fixture(dir.path(), 6);
  {
    RawDb raw(dir.path() / "korva.db");
    // Enforcement is off on a raw SQLite connection unless turned on, so these inserts are checked
    // against their references.
    raw.exec("PRAGMA foreign_keys=ON");
    // Positional insert into all seven columns of apps.
    raw.exec("INSERT INTO apps VALUES ('a1', 'App', NULL, NULL, NULL, 'c', 'u')");
    raw.exec(
        "INSERT INTO tests (id, app_id, name, created_at, updated_at) VALUES ('t1', 'a1', 'T', "
        "'c', 'u')");
    raw.exec(
        "INSERT INTO architecture_docs (id, app_id, name, created_at, updated_at) VALUES ('ad', "
        "'a1', 'D', 'c', 'u')");
    raw.exec("INSERT INTO screenshots VALUES ('s1', 't1', 'S', NULL, '/p.png', 'c')");
    // d1 carries a non-default viewport_x and no document; d2 points at architecture doc 'ad', so
    // both values of architecture_doc_id are checked.
    raw.exec(
        "INSERT INTO diagrams (id, test_id, name, diagram_type, viewport_x, created_at, "
        "updated_at, "
        "architecture_doc_id) VALUES ('d1', 't1', 'Map', 'mindmap', 12.5, 'c1', 'u1', NULL), "
        "('d2', 't1', 'Flow', 'userflow', 0, 'c2', 'u2', 'ad')");
    raw.exec(
        "INSERT INTO diagram_nodes (id, diagram_id, node_type, created_at, updated_at) VALUES "
        "('n1', 'd1', 'root', 'c', 'u'), ('n2', 'd1', 'leaf', 'c', 'u'), ('n3', 'd2', 'step', 'c', "
        "'u')");
    // n2's parent is set by a separate update, once n1 is in the table.
    raw.exec("UPDATE diagram_nodes SET parent_id = 'n1' WHERE id = 'n2'");
    raw.exec(
        "INSERT INTO diagram_edges (id, diagram_id, source_node_id, target_node_id, created_at) "
        "VALUES "
        "('e1', 'd1', 'n1', 'n2', 'c')");
    raw.exec(
        "INSERT INTO node_attachments (id, node_id, attachment_type, screenshot_id, created_at) "
        "VALUES "
        "('x1', 'n2', 'screenshot', 's1', 'c')");
  }
  PoolHandle pool = init_database(dir.path());
  // One string per row; viewport_x 0 reads back as "0.0" because the REAL column keeps it as a
  // real value.
  EXPECT_EQ(
      pool->fetch_all<std::string>("SELECT id || '|' || test_id || '|' || "
                                   "COALESCE(architecture_doc_id, 'NULL') || '|' || name || '|' "
                                   "|| viewport_x || '|' || created_at FROM diagrams ORDER BY id"),
      (std::vector<std::string>{"d1|t1|NULL|Map|12.5|c1", "d2|t1|ad|Flow|0.0|c2"}));
  EXPECT_EQ(pool->fetch_all<std::string>(
                "SELECT id || ':' || COALESCE(parent_id, '-') FROM diagram_nodes ORDER BY id"),
            (std::vector<std::string>{"n1:-", "n2:n1", "n3:-"}));
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT COUNT(*) FROM diagram_edges"), 1);
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT COUNT(*) FROM node_attachments"), 1);
  // init_database leaves foreign key enforcement on for the pool after the rebuild.
  EXPECT_EQ(pool->fetch_one<std::int64_t>("PRAGMA foreign_keys"), 1);
  // test_id takes NULL now, and the rebuilt table still cascades from its owners.
  pool->execute(
      "INSERT INTO diagrams (id, name, diagram_type, created_at, updated_at) VALUES ('d3', 'Free', "
      "'x', 'c', 'u')");
  // Deleting t1 removes d1 and d2 through the cascade and their nodes with them; d3, which has no
  // test, stays.
  pool->execute("DELETE FROM tests WHERE id = 't1'");
  EXPECT_EQ(pool->fetch_all<std::string>("SELECT id FROM diagrams ORDER BY id"),
            (std::vector<std::string>{"d3"}));
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT COUNT(*) FROM diagram_nodes"), 0);
  // The backfill of version 9 gave the screenshot its test's app.
  EXPECT_EQ(pool->fetch_one<std::string>("SELECT app_id FROM screenshots WHERE id = 's1'"), "a1");
}

// A stop inside the rebuild of an older program left one of two states; both
// start again.
TEST(DbMigrate, SevenRecoversFromAnInterruptedRebuild) {
  // A label for the trace and the statements an interrupted rebuild left behind, replayed on a
  // version 6 fixture.
  struct Case {
    const char* what;
    std::vector<std::string> leftover;
  };
  // The first copy has no foreign keys and the old table still exists; in the second the old table
  // is gone and the copy already holds the rows. Both must end as a single diagrams table with d1
  // in it.
  const std::vector<Case> cases = {
      {"copy made, old table still there",
       {"CREATE TABLE diagrams_new (id TEXT PRIMARY KEY, test_id TEXT, architecture_doc_id TEXT, "
        "name TEXT NOT NULL, "
        "diagram_type TEXT NOT NULL, viewport_x REAL NOT NULL DEFAULT 0, viewport_y REAL NOT NULL "
        "DEFAULT 0, "
        "viewport_zoom REAL NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT "
        "NULL)",
        "INSERT INTO diagrams_new SELECT id, test_id, architecture_doc_id, name, diagram_type, "
        "viewport_x, viewport_y, "
        "viewport_zoom, created_at, updated_at FROM diagrams"}},
      {"old table dropped, copy not yet renamed",
       {"CREATE TABLE diagrams_new (id TEXT PRIMARY KEY, test_id TEXT REFERENCES tests(id) ON "
        "DELETE CASCADE, "
        "architecture_doc_id TEXT REFERENCES architecture_docs(id) ON DELETE CASCADE, name TEXT "
        "NOT NULL, "
        "diagram_type TEXT NOT NULL, viewport_x REAL NOT NULL DEFAULT 0, viewport_y REAL NOT NULL "
        "DEFAULT 0, "
        "viewport_zoom REAL NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT "
        "NULL)",
        "INSERT INTO diagrams_new SELECT id, test_id, architecture_doc_id, name, diagram_type, "
        "viewport_x, viewport_y, "
        "viewport_zoom, created_at, updated_at FROM diagrams",
        "DROP TABLE diagrams"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    build_fixture(dir.path(), 6);
    {
      RawDb raw(dir.path() / "korva.db");
      raw.exec("INSERT INTO apps VALUES ('a1', 'App', NULL, NULL, NULL, 'c', 'u')");
      raw.exec(
          "INSERT INTO tests (id, app_id, name, created_at, updated_at) VALUES ('t1', 'a1', 'T', "
          "'c', 'u')");
      raw.exec(
          "INSERT INTO diagrams (id, test_id, name, diagram_type, created_at, updated_at) VALUES "
          "('d1', 't1', 'Map', 'mindmap', 'c', 'u')");
      raw.exec(
          "INSERT INTO diagram_nodes (id, diagram_id, node_type, created_at, updated_at) VALUES "
          "('n1', 'd1', 'root', 'c', 'u')");
      // Run on a raw connection with enforcement off, so dropping diagrams deletes nothing from
      // diagram_nodes and n1 stays behind.
      for (const auto& s : c.leftover) raw.exec(s);
    }
    PoolHandle pool = init_database(dir.path());
    EXPECT_EQ(pool->fetch_all<std::string>("SELECT id FROM diagrams"),
              (std::vector<std::string>{"d1"}));
    EXPECT_EQ(pool->fetch_all<std::string>("SELECT id FROM diagram_nodes"),
              (std::vector<std::string>{"n1"}));
    const Shape shape = read_shape(*pool);
    // The leftover copy must be gone once the rebuild is finished.
    EXPECT_EQ(shape.count("diagrams_new"), 0u);
    // Only diagrams is compared, against the same table of the expected migrated shape.
    EXPECT_EQ(shape.at("diagrams"), migrated_shape(fresh_shape()).at("diagrams"))
        << shape.at("diagrams");
    EXPECT_EQ(pool->fetch_one<std::int64_t>("PRAGMA foreign_keys"), 1);
  }
}

// Runs every step again by hand on a file init_database already brought to 21, so each step must
// tolerate finding its own result.
TEST(DbMigrate, StepsRunTwiceOverTheirOwnResult) {
  TempDir dir;
  build_fixture(dir.path(), 2);
  PoolHandle pool = init_database(dir.path());
  for (auto step :
       {migrate_v3, migrate_v4, migrate_v5, migrate_v6, migrate_v7, migrate_v8, migrate_v9,
        migrate_v10, migrate_v11, migrate_v12, migrate_v13, migrate_v14, migrate_v15, migrate_v16,
        migrate_v17, migrate_v18, migrate_v19, migrate_v20, migrate_v21})
    step(*pool);
  Shape expected = migrated_shape(fresh_shape());
  // The second migrate_v5 finds the rebuilt diagrams and gives it its type index again.
  expected["diagrams"].indexes.insert("idx_diagrams_type unique=0 (diagram_type)");
  expect_same_shape(read_shape(*pool), expected);
}

// A version 13 fixture with one row in each table that later steps alter; each added column must
// give that row its default.
TEST(DbMigrate, RowsGetTheDefaultsOfTheAddedColumns) {
  TempDir dir;
  build_fixture(dir.path(), 13);
  {
    RawDb raw(dir.path() / "korva.db");
    raw.exec("INSERT INTO apps VALUES ('a1', 'App', NULL, NULL, NULL, 'c', 'u')");
    // recordings already has app_id at version 13, added by version 9.
    raw.exec(
        "INSERT INTO recordings (id, name, created_at, updated_at, app_id) VALUES ('r1', 'R', 'c', "
        "'u', 'a1')");
    raw.exec(
        "INSERT INTO annotations (id, recording_id, timestamp_ms, title, created_at, updated_at) "
        "VALUES "
        "('an', 'r1', 5, 'A', 'c', 'u')");
    raw.exec(
        "INSERT INTO demos (id, app_id, name, created_at, updated_at) VALUES ('m1', 'a1', 'Demo', "
        "'c', 'u')");
    raw.exec(
        "INSERT INTO demo_tracks (id, demo_id, track_type, name, created_at, updated_at) VALUES "
        "('tr', 'm1', 'video', 'V', 'c', 'u')");
    raw.exec(
        "INSERT INTO demo_clips (id, track_id, name, source_path, source_type, duration_ms, "
        "created_at, "
        "updated_at) VALUES ('c1', 'tr', 'C', '/v.mp4', 'video', 1000, 'c', 'u')");
    raw.exec(
        "INSERT INTO demo_videos (id, demo_id, name, file_path, duration_ms, width, height, "
        "created_at, "
        "updated_at) VALUES ('v1', 'm1', 'Vid', '/o.mp4', 10, 640, 480, 'c', 'u')");
  }
  PoolHandle pool = init_database(dir.path());
  // speed reads "1.0" and freeze_frame reads 0 from their defaults; the columns without defaults
  // read NULL.
  EXPECT_EQ(pool->fetch_one<std::string>("SELECT speed || '|' || freeze_frame || '|' || "
                                         "COALESCE(transition_in_type, 'NULL') || '|' || "
                                         "COALESCE(audio_fade_out_ms, 'NULL') FROM demo_clips"),
            "1.0|0|NULL|NULL");
  // frame_rate gets its default of 60; editor_demo_id has no default and stays NULL.
  EXPECT_EQ(pool->fetch_one<std::string>(
                "SELECT frame_rate || '|' || COALESCE(editor_demo_id, 'NULL') FROM demo_videos"),
            "60|NULL");
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT watch_progress_ms FROM recordings"), 0);
  // is_fixed, which no version_sql entry adds, reads 0 for the row that predates it.
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT is_fixed FROM annotations"), 0);
  // The documented quirk of a migrated file: no defaults for these three.
  EXPECT_NE(pool->fetch_optional<int>(
                "SELECT 1 FROM pragma_table_info('demo_videos') WHERE name = 'width' AND "
                "dflt_value IS NULL"),
            std::nullopt);
}

// A version 1 file has legacy tables; the migration must drop them and leave kept tables with rows
// that point at them untouched.
TEST(DbMigrate, VersionOneDropsLegacyTablesWithoutCascadingIntoKeptOnes) {
  TempDir dir;
  {
    RawDb raw(dir.path() / "korva.db");
    raw.exec(kMigrationsTable);
    // Stamped 1 by hand, since build_fixture starts at version 2.
    raw.exec("INSERT INTO _migrations VALUES (1, '2023-01-01 00:00:00')");
    raw.exec(script("settings"));
    raw.exec("INSERT INTO settings VALUES ('theme', 'dark')");
    // sessions and codex_entries have no place in the current schema; issues and screenshots do,
    // in another shape.
    raw.exec("CREATE TABLE sessions (id TEXT PRIMARY KEY, name TEXT)");
    raw.exec("CREATE TABLE codex_entries (id TEXT PRIMARY KEY, body TEXT)");
    raw.exec(
        "CREATE TABLE issues (id TEXT PRIMARY KEY, session_id TEXT REFERENCES sessions(id), title "
        "TEXT)");
    raw.exec("CREATE TABLE screenshots (id TEXT PRIMARY KEY, session_id TEXT, path TEXT)");
    // Kept tables (not first-generation ones the engine knows) that point at
    // legacy ones: one cascades, one refuses.
    raw.exec(
        "CREATE TABLE codex_notes (id TEXT PRIMARY KEY, codex_id TEXT REFERENCES codex_entries(id) "
        "ON DELETE CASCADE)");
    raw.exec("CREATE TABLE issue_links (id TEXT PRIMARY KEY, issue_id TEXT REFERENCES issues(id))");
    // The raw connection does not enforce foreign keys, so these rows go in as written.
    raw.exec("INSERT INTO sessions VALUES ('s', 'old')");
    raw.exec("INSERT INTO codex_entries VALUES ('c', 'x')");
    raw.exec("INSERT INTO issues VALUES ('i', 's', 'old issue')");
    raw.exec("INSERT INTO screenshots VALUES ('p', 's', '/a.png')");
    raw.exec("INSERT INTO codex_notes VALUES ('n', 'c')");
    raw.exec("INSERT INTO issue_links VALUES ('l', 'i')");
  }
  // Dropping codex_entries must not cascade into codex_notes, and issue_links' reference to issues
  // must not stop the drop.
  PoolHandle pool = init_database(dir.path());
  Shape shape = read_shape(*pool);
  EXPECT_EQ(shape.count("sessions") + shape.count("codex_entries"), 0u);
  // Dropped tables come back empty in their current shape.
  Shape expected = fresh_shape();
  // settings keeps its shape and row; issues and screenshots are recreated in the fresh shape.
  for (const char* t : {"issues", "screenshots", "settings"})
    EXPECT_EQ(shape.at(t), expected.at(t)) << t;
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT COUNT(*) FROM issues"), 0);
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT COUNT(*) FROM screenshots"), 0);
  // The settings row written at version 1 survives the migration.
  EXPECT_EQ(pool->fetch_one<std::string>("SELECT value FROM settings"), "dark");
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT COUNT(*) FROM codex_notes"), 1);
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT COUNT(*) FROM issue_links"), 1);
  // Only the original stamp and 21, as in the other migrations.
  EXPECT_EQ(stamped_versions(*pool), (std::vector<int>{1, 21}));
  EXPECT_EQ(pool->fetch_one<std::int64_t>("PRAGMA foreign_keys"), 1);
}

}  // namespace
}  // namespace korva::db
