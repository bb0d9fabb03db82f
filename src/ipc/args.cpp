/*
 * Formats the texts that read_arg puts into ArgError. The missing-key, bytes-payload and decode
 * texts are nested as the inner part of invalid_args_text.
 */
#include "ipc/args.h"

#include <fmt/format.h>

namespace korva::ipc {

std::string invalid_args_text(std::string_view cmd, std::string_view key, std::string_view inner) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, cmd, inner);
}
std::string missing_key_text(std::string_view cmd, std::string_view key) {
  return fmt::format("command {} missing required key {}", cmd, key);
}
std::string bytes_payload_text(std::string_view cmd, std::string_view key) {
  return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                     cmd, key);
}
// The order is param then cmd, the reverse of the other helpers' arguments.
std::string missing_state_text(std::string_view cmd, std::string_view param) {
  return fmt::format(
      "state not managed for field `{}` on command `{}`. You must call `.manage()` before using "
      "this command",
      param, cmd);
}

}  // namespace korva::ipc
