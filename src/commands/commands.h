// Each domain enters its commands in the table here.
#pragma once

#include "dispatcher.h"

namespace korva::commands {

// One function per domain file in this folder; registry.cpp calls them all.
// (Domains add their line here and in registry.cpp.)
void register_apps_commands(CommandTable&);
void register_tests_commands(CommandTable&);
void register_features_commands(CommandTable&);
void register_tags_commands(CommandTable&);
void register_settings_commands(CommandTable&);
void register_issues_commands(CommandTable&);
void register_checklist_commands(CommandTable&);
void register_documents_commands(CommandTable&);
void register_screenshots_commands(CommandTable&);
void register_recordings_commands(CommandTable&);

}  // namespace korva::commands
