// AppError: the one error type of the back end. Its display text is the only
// thing the front end ever sees of a failure.
#pragma once

#include <exception>
#include <string>

namespace korva {

// Descriptions given by the SQL access layer (the payload of AppError::Database).
namespace dberr {
inline constexpr const char* kRowNotFound =
    "no rows returned by a query that expected to return at least one row";
inline constexpr const char* kPoolTimedOut = "pool timed out while waiting for an open connection";
inline constexpr const char* kPoolClosed = "attempted to acquire a connection on a closed pool";
inline constexpr const char* kWorkerCrashed =
    "attempted to communicate with a crashed background worker";

// "error returned from database: (code: N) message"
std::string returned(int code, const std::string& message);
// "error occurred while decoding column C: why"
std::string column_decode(const std::string& column, const std::string& why);
// "no column found for name: C"
std::string column_not_found(const std::string& column);
// "column index out of bounds: the len is L, but the index is I"
std::string column_index_out_of_bounds(std::size_t len, std::size_t index);
std::string encode(const std::string& why);
std::string decode(const std::string& why);
std::string configuration(const std::string& why);
std::string io(const std::string& why);
std::string protocol(const std::string& why);
}  // namespace dberr

class AppError : public std::exception {
 public:
  enum class Kind { Database, NotFound, Validation, Io, Framework, AI, Http, Crypto, Internal };

  // `description` is the access layer's description; `debug` its debug form
  // (used only in the fatal start-up message). An empty debug falls back to a
  // quoted description.
  static AppError database(std::string description, std::string debug = {});
  static AppError not_found(std::string entity, std::string id);
  static AppError validation(std::string text);
  // An operating-system error: "<system message> (os error N)".
  static AppError io_os(int errno_code);
  // An I/O error built with a text of its own: the text alone.
  static AppError io(std::string text);
  static AppError framework(std::string text);
  static AppError ai(std::string text);
  static AppError http(std::string text);
  static AppError crypto(std::string text);
  static AppError internal(std::string text);

  Kind kind() const { return kind_; }
  // The payload text as the variant carries it (for NotFound: the id).
  const std::string& payload() const { return text_; }
  const std::string& entity() const { return entity_; }

  std::string display() const;
  std::string debug() const;
  const char* what() const noexcept override { return display_.c_str(); }

 private:
  AppError(Kind kind, std::string text, std::string entity = {}, std::string debug = {});
  Kind kind_;
  std::string text_;
  std::string entity_;
  std::string debug_payload_;
  std::string display_;
};

// Prefix of the Framework display text: names the desktop shell.
inline constexpr const char* kFrameworkPrefix = "Shell error: ";

}  // namespace korva
