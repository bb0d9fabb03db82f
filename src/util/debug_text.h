// Quoting of texts the way error messages show them: in double quotes, with
// quotes, backslashes and control characters escaped.
#pragma once

#include <string>
#include <string_view>

namespace korva {

std::string debug_quote(std::string_view text);

}  // namespace korva
