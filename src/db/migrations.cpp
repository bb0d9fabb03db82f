#include "db/init.h"

namespace korva::db {

void run_migrations(Pool&) {}

}  // namespace korva::db
