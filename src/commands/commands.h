// Each domain enters its commands in the table here.
#pragma once

#include "dispatcher.h"

namespace korva::commands {

// One function per domain file in this folder; registry.cpp calls them all.
// (Domains add their line here and in registry.cpp.)

}  // namespace korva::commands
