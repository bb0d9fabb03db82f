// Text from bytes that may not be UTF-8 (file names): invalid sequences become
// the replacement character U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace korva {

std::string utf8_lossy(std::string_view bytes);

}  // namespace korva
