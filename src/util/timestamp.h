// Timestamps written by the back end: RFC 3339 in UTC with "+00:00".
#pragma once

#include <chrono>
#include <string>

namespace korva {

// The current system time as RFC 3339 text (see format_rfc3339).
std::string now_rfc3339();

// YYYY-MM-DDTHH:MM:SS, a fraction only when it is not zero (3 digits for whole
// milliseconds, 6 for whole microseconds, else 9), then "+00:00". Never uses the
// process locale.
std::string format_rfc3339(std::chrono::system_clock::time_point tp);
std::string format_rfc3339_nanos(long long unix_nanos);

// Milliseconds since the Unix epoch, now.
long long now_unix_ms();

}  // namespace korva
