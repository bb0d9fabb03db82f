// The migration engine: lays the embedded schema script down on a new file and
// brings files of earlier schema versions forward, step by step, to 21.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace korva::db {

// The schema script as embedded at build time (CRLF line ends).
std::string_view schema_sql();

// True for a script line that is kept: not blank and not a "--" comment line.
bool schema_line_filter(std::string_view line);

// Cuts a script at every ';' and cleans each piece (comment and blank lines
// dropped, kept lines joined with "\n", trimmed). Gives the statements to run
// in order: empty pieces and the version-table statement are left out.
std::vector<std::string> schema_statements(std::string_view script);

// Runs the cleaned statements of the embedded script. A failing statement is
// reported on stderr ("Migration failed on statement:") and ends the run.
void apply_schema(Pool& pool);

// Step N turns a file of version N-1 into one of version N.
void migrate_v3(Pool& pool);
void migrate_v4(Pool& pool);
void migrate_v5(Pool& pool);
void migrate_v6(Pool& pool);
void migrate_v7(Pool& pool);
void migrate_v8(Pool& pool);
void migrate_v9(Pool& pool);
void migrate_v10(Pool& pool);
void migrate_v11(Pool& pool);
void migrate_v12(Pool& pool);
void migrate_v13(Pool& pool);
void migrate_v14(Pool& pool);
void migrate_v15(Pool& pool);
void migrate_v16(Pool& pool);
void migrate_v17(Pool& pool);
void migrate_v18(Pool& pool);
void migrate_v19(Pool& pool);
void migrate_v20(Pool& pool);
void migrate_v21(Pool& pool);

}  // namespace korva::db
