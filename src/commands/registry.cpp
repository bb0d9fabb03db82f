#include "commands/commands.h"

namespace korva {

CommandTable build_command_table() {
  CommandTable table;
  return table;
}

}  // namespace korva
