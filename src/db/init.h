// Opening korva.db in the application-data directory and bringing it to the
// current schema.
#pragma once

#include <filesystem>

#include "db/db.h"

namespace korva::db {

inline constexpr int kSchemaVersion = 21;

// Opens (creating) <app_dir>/korva.db, sets WAL and foreign keys, runs the
// migrations. Throws AppError::Database.
PoolHandle init_database(std::filesystem::path app_dir, PoolOptions options = {});

// Brings the file to kSchemaVersion (see migrations.cpp).
void run_migrations(Pool& pool);

}  // namespace korva::db
