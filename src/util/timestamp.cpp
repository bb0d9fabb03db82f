/*
 * Formats times as RFC 3339 text in UTC without library date functions. format_rfc3339_nanos
 * splits Unix nanoseconds into days, seconds of the day and a fraction, and civil_from_days turns
 * the days into year, month and day. The other functions only convert clock values into
 * nanoseconds or milliseconds.
 */
#include "util/timestamp.h"

#include <fmt/format.h>

namespace korva {

namespace {
// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
void civil_from_days(long long z, long long& y, unsigned& m, unsigned& d) {
  // Years are counted from March, with January and February moved back by the final ++y, so each
  // leap day falls at the end of a year. 146097 is the number of days in 400 Gregorian years.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}
}  // namespace

std::string format_rfc3339_nanos(long long unix_nanos) {
  long long secs = unix_nanos / 1'000'000'000;
  long long nanos = unix_nanos % 1'000'000'000;
  // Division truncates toward zero, so a negative remainder borrows one unit. For example, -1 ns
  // gives secs -1 and nanos 999999999, then days -1 and rem 86399, printed as
  // 1969-12-31T23:59:59.999999999+00:00.
  if (nanos < 0) {
    nanos += 1'000'000'000;
    secs -= 1;
  }
  long long days = secs / 86400;
  long long rem = secs % 86400;
  if (rem < 0) {
    rem += 86400;
    days -= 1;
  }
  long long y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", y, m, d, rem / 3600,
                                (rem % 3600) / 60, rem % 60);
  // Uses the fewest groups of three digits that keep the value: 1.5 s gives ".500", and 1.000002 s
  // gives ".000002".
  if (nanos != 0) {
    if (nanos % 1'000'000 == 0) {
      out += fmt::format(".{:03}", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      out += fmt::format(".{:06}", nanos / 1'000);
    } else {
      out += fmt::format(".{:09}", nanos);
    }
  }
  out += "+00:00";
  return out;
}

std::string format_rfc3339(std::chrono::system_clock::time_point tp) {
  return format_rfc3339_nanos(
      std::chrono::duration_cast<std::chrono::nanoseconds>(tp.time_since_epoch()).count());
}

std::string now_rfc3339() { return format_rfc3339(std::chrono::system_clock::now()); }

long long now_unix_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace korva
