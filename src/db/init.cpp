/*
 * Opens korva.db as a pool, sets WAL and foreign keys on the one connection lent to the lambda,
 * then migrates.
 */
#include "db/init.h"

namespace korva::db {

PoolHandle init_database(std::filesystem::path app_dir, PoolOptions options) {
  PoolHandle pool = Pool::open(app_dir / "korva.db", options);
  pool->with([](Connection& c) {
    c.execute_batch("PRAGMA journal_mode=WAL;");
    c.execute_batch("PRAGMA foreign_keys=ON;");
  });
  run_migrations(*pool);
  return pool;
}

}  // namespace korva::db
