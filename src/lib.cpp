/*
 * Start-up wiring. setup resolves the data directory and creates its folders, then init_app_state
 * opens the database and registers one repository per table sharing a single pool handle, followed
 * by the AI service and recording state. Either fatal step prints a message and exits with status
 * 1.
 */
#include "lib.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "db/init.h"
#include "repositories/repos.h"
#include "services/ai_service.h"
#include "services/recording_state.h"

namespace korva {

void prepare_app_data_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);  // failure ignored: later writes report it
  for (const char* name : kMediaFolders) {
    std::error_code sub;
    std::filesystem::create_directories(dir / name, sub);  // each failure ignored on its own
  }
}

void init_app_state(App& app, std::filesystem::path dir) {
  // The database is opened before any manage call, so if it throws, nothing has been registered.
  db::PoolHandle pool = db::init_database(std::move(dir));
  StateRegistry& s = app.state();
  s.manage(AppRepo{pool});
  s.manage(TestRepo{pool});
  s.manage(RecordingRepo{pool});
  s.manage(IssueRepo{pool});
  s.manage(ChecklistRepo{pool});
  s.manage(ScreenshotRepo{pool});
  s.manage(TagRepo{pool});
  s.manage(SettingsRepo{pool});
  s.manage(DocumentRepo{pool});
  s.manage(DiagramRepo{pool});
  s.manage(ArchitectureDocRepo{pool});
  s.manage(DemoRepo{pool});
  // The last repository takes the pool by move; the earlier ones each receive a copy.
  s.manage(FeatureRepo{std::move(pool)});
  s.manage(new_ai_service());
  s.manage(RecordingState{});
}

void setup(App& app) {
  std::string error;
  const auto dir = app.data_dir(&error);
  if (!dir) {
    // The error text is placed inside UnknownPath("...") without any escaping.
    std::cerr << "Failed to get app data dir: UnknownPath(\"" << error << "\")" << std::endl;
    std::exit(1);
  }
  prepare_app_data_dir(*dir);
  try {
    init_app_state(app, *dir);
  } catch (const AppError& e) {
    // The debug form is used here, so a database failure shows its debug payload when one was
    // stored.
    std::cerr << "Failed to initialize database: " << e.debug() << std::endl;
    std::exit(1);
  }
}

}  // namespace korva
