// Start-up of the back end: the application-data directory and its folders,
// the database, and the fifteen managed values. The desktop shell calls
// setup() once its window exists; korva-invoke calls it directly.
#pragma once

#include <filesystem>

#include "app.h"

namespace korva {

inline constexpr const char* kMediaFolders[] = {"recordings", "screenshots", "exports", "backups"};

// Creates the directory and its four folders; each failure is ignored.
void prepare_app_data_dir(const std::filesystem::path& dir);

// Opens the database and registers the managed state in order. Throws
// AppError when the database cannot be opened; nothing is registered then.
void init_app_state(App& app, std::filesystem::path dir);

// Resolves the directory, prepares it, runs init_app_state. Fatal failures
// print their message to stderr and end the process.
void setup(App& app);

}  // namespace korva
