/*
 * Phrases the list of accepted enum variant names used in unknown-variant decode errors.
 */
#include "ipc/codec.h"

namespace korva::ipc {

std::string one_of_text(const std::vector<std::string_view>& names) {
  if (names.empty()) return "there are no variants";
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  // With three or more names there is no "or": a, b, c give "one of `a`, `b`, `c`".
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

}  // namespace korva::ipc
