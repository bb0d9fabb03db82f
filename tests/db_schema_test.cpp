// The shape of a new data folder's korva.db.
#include <gtest/gtest.h>

#include <string>

#include "db/init.h"
#include "harness.h"

namespace korva::db {
namespace {

using korva::testing::TempDir;

TEST(DbSchema, NewFolderGetsTheWholeSchemaAndOneVersionRow) {
  TempDir dir;
  PoolHandle pool = init_database(dir.path());
  EXPECT_EQ(pool->fetch_one<std::int64_t>(
                "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"),
            41);
  EXPECT_EQ(pool->fetch_one<std::int64_t>(
                "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"),
            70);
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT COUNT(*) FROM _migrations"), 1);
  EXPECT_EQ(pool->fetch_one<std::int64_t>("SELECT version FROM _migrations"), 21);
  EXPECT_EQ(pool->fetch_one<std::string>("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(pool->fetch_one<std::int64_t>("PRAGMA foreign_keys"), 1);
}

}  // namespace
}  // namespace korva::db
