// Record identifiers: random version-4 UUIDs as lower-case text.
#pragma once

#include <string>

namespace korva {

// 16 bytes from the system's cryptographic random source, version nibble 4,
// variant bits 10, written as 8-4-4-4-12 lower-case hex digits.
std::string new_uuid();

}  // namespace korva
