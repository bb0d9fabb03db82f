// The JSON value type of the command channel and the texts that describe a
// JSON value in argument errors.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace korva {

// Member order is visible to the page (records keep declared field order).
using Json = nlohmann::ordered_json;

namespace ipc {

// A decoding failure: `text` is the JSON reader's inner text, for example
// "invalid type: integer `5`, expected a string".
struct DecodeError : std::runtime_error {
  explicit DecodeError(const std::string& text) : std::runtime_error(text) {}
};

// "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence", "map".
std::string describe_value(const Json& v);

// Shortest round-trip text of a double in plain decimal, always with a
// decimal point ("3.0", "1.5", "100000000000000000000.0").
std::string float_text(double d);

[[noreturn]] void fail_type(const Json& found, const std::string& expected);
[[noreturn]] void fail_value(const std::string& found, const std::string& expected);
[[noreturn]] void fail_length(std::size_t given, const std::string& expected);

}  // namespace ipc
}  // namespace korva
