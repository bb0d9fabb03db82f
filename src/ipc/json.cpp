/*
 * Text helpers for decode errors. describe_value names a JSON value the way the messages show it,
 * float_text formats doubles for it, and the three fail_ functions throw DecodeError with the
 * type, value and length message shapes.
 */
#include "ipc/json.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "util/debug_text.h"

namespace korva::ipc {

std::string float_text(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  char buf[512];
  // to_chars in fixed format with no precision gives the shortest round-trip digits. 512 bytes is
  // more than enough for the largest double, which has 309 integer digits.
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  // Whole numbers gain ".0", so 3 prints as "3.0" and never as "3".
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string describe_value(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", float_text(v.get<double>()));
    case Json::value_t::string: return "string " + debug_quote(v.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    // A discarded value is described the same way as null.
    case Json::value_t::discarded: return "null";
  }
  return "null";
}

void fail_type(const Json& found, const std::string& expected) {
  throw DecodeError(fmt::format("invalid type: {}, expected {}", describe_value(found), expected));
}
void fail_value(const std::string& found, const std::string& expected) {
  throw DecodeError(fmt::format("invalid value: {}, expected {}", found, expected));
}
void fail_length(std::size_t given, const std::string& expected) {
  throw DecodeError(fmt::format("invalid length {}, expected {}", given, expected));
}

}  // namespace korva::ipc
