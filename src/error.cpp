/*
 * Builds the back end's error texts. The dberr helpers format the SQL access layer's descriptions.
 * AppError's factories pick a Kind and a payload, and the constructor computes the display text
 * once, so what() can return a pointer into a stored string. debug() builds a separate form for
 * the fatal start-up message, using a stored debug payload when the factory supplied one.
 */
#include "error.h"

#include <cstring>

#include <fmt/format.h>

#include "util/debug_text.h"

namespace korva {

namespace dberr {
// For example, code 5 and message "busy" give "error returned from database: (code: 5) busy".
std::string returned(int code, const std::string& message) {
  return fmt::format("error returned from database: (code: {}) {}", code, message);
}
std::string column_decode(const std::string& column, const std::string& why) {
  // The column name goes through debug_quote here, while column_not_found appends it unquoted.
  return fmt::format("error occurred while decoding column {}: {}", debug_quote(column), why);
}
std::string column_not_found(const std::string& column) {
  return "no column found for name: " + column;
}
std::string column_index_out_of_bounds(std::size_t len, std::size_t index) {
  return fmt::format("column index out of bounds: the len is {}, but the index is {}", len, index);
}
std::string encode(const std::string& why) {
  return "error occurred while encoding a value: " + why;
}
std::string decode(const std::string& why) { return "error occurred while decoding: " + why; }
std::string configuration(const std::string& why) { return "error with configuration: " + why; }
std::string io(const std::string& why) { return "error communicating with database: " + why; }
std::string protocol(const std::string& why) {
  return "encountered unexpected or invalid data: " + why;
}
}  // namespace dberr

namespace {
// Gives the variant name that debug() puts before the parentheses. The final return covers values
// outside the listed enumerators, which no case matches.
const char* kind_name(AppError::Kind k) {
  switch (k) {
    case AppError::Kind::Database: return "Database";
    case AppError::Kind::NotFound: return "NotFound";
    case AppError::Kind::Validation: return "Validation";
    case AppError::Kind::Io: return "Io";
    case AppError::Kind::Framework: return "Framework";
    case AppError::Kind::AI: return "AI";
    case AppError::Kind::Http: return "Http";
    case AppError::Kind::Crypto: return "Crypto";
    case AppError::Kind::Internal: return "Internal";
  }
  return "Internal";
}

// For NotFound, text holds the id and entity holds the type name: entity "App" and text "42" give
// "Entity not found: App with id 42".
std::string build_display(AppError::Kind k, const std::string& text, const std::string& entity) {
  switch (k) {
    case AppError::Kind::Database: return "Database error: " + text;
    case AppError::Kind::NotFound: return "Entity not found: " + entity + " with id " + text;
    case AppError::Kind::Validation: return "Validation error: " + text;
    case AppError::Kind::Io: return "IO error: " + text;
    case AppError::Kind::Framework: return kFrameworkPrefix + text;
    case AppError::Kind::AI: return "AI error: " + text;
    case AppError::Kind::Http: return "HTTP error: " + text;
    case AppError::Kind::Crypto: return "Crypto error: " + text;
    case AppError::Kind::Internal: return "Internal error: " + text;
  }
  return text;
}
}  // namespace

// display_ is built from the members kind_, text_ and entity_, not from the moved-from parameters.
// This works because display_ is declared after them, so it is initialised last.
AppError::AppError(Kind kind, std::string text, std::string entity, std::string debug)
    : kind_(kind),
      text_(std::move(text)),
      entity_(std::move(entity)),
      debug_payload_(std::move(debug)),
      display_(build_display(kind_, text_, entity_)) {}

AppError AppError::database(std::string description, std::string debug) {
  return AppError(Kind::Database, std::move(description), {}, std::move(debug));
}
// The id becomes the payload text and the entity is stored apart, so payload() returns the id for
// this kind.
AppError AppError::not_found(std::string entity, std::string id) {
  return AppError(Kind::NotFound, std::move(id), std::move(entity));
}
AppError AppError::validation(std::string text) { return AppError(Kind::Validation, std::move(text)); }
// The doubled braces are fmt escapes for literal braces, so debug() later prints Io(Os { code: N,
// message: <quoted system message> }). strerror is called once for each of the two texts.
AppError AppError::io_os(int errno_code) {
  return AppError(Kind::Io, fmt::format("{} (os error {})", std::strerror(errno_code), errno_code), {},
                  fmt::format("Os {{ code: {}, message: {} }}", errno_code,
                              debug_quote(std::strerror(errno_code))));
}
AppError AppError::io(std::string text) { return AppError(Kind::Io, std::move(text)); }
AppError AppError::framework(std::string text) { return AppError(Kind::Framework, std::move(text)); }
AppError AppError::ai(std::string text) { return AppError(Kind::AI, std::move(text)); }
AppError AppError::http(std::string text) { return AppError(Kind::Http, std::move(text)); }
AppError AppError::crypto(std::string text) { return AppError(Kind::Crypto, std::move(text)); }
AppError AppError::internal(std::string text) { return AppError(Kind::Internal, std::move(text)); }

std::string AppError::display() const { return display_; }

// NotFound ignores debug_payload_ and prints both fields quoted. Every other kind prints
// Kind(inner), for example Validation followed by the quoted text in parentheses.
std::string AppError::debug() const {
  if (kind_ == Kind::NotFound) {
    return fmt::format("NotFound {{ entity: {}, id: {} }}", debug_quote(entity_), debug_quote(text_));
  }
  // Only database() and io_os() can store a non-empty debug payload; every other factory falls
  // back to the quoted text.
  const std::string inner = debug_payload_.empty() ? debug_quote(text_) : debug_payload_;
  return fmt::format("{}({})", kind_name(kind_), inner);
}

}  // namespace korva
