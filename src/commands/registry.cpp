/*
 * Builds the complete command table by running each domain's registration function in turn on a
 * single table, then returns that table.
 */
#include "commands/commands.h"

namespace korva {

CommandTable build_command_table() {
  CommandTable table;
  commands::register_apps_commands(table);
  commands::register_tests_commands(table);
  commands::register_features_commands(table);
  commands::register_tags_commands(table);
  commands::register_settings_commands(table);
  commands::register_issues_commands(table);
  commands::register_checklist_commands(table);
  commands::register_documents_commands(table);
  commands::register_screenshots_commands(table);
  commands::register_recordings_commands(table);
  return table;
}

}  // namespace korva
