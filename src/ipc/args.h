// Reading a command's arguments from its payload, with the exact texts the
// page sees when an argument is missing or malformed.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "ipc/codec.h"
#include "ipc/json.h"

namespace korva::ipc {

// What a request carries: normally a JSON value, or raw bytes.
struct Payload {
  Json value = Json::object();
  bool raw_bytes = false;
};

// An argument or managed-state failure; what() is the whole reply text.
struct ArgError : std::runtime_error {
  explicit ArgError(const std::string& text) : std::runtime_error(text) {}
};

std::string invalid_args_text(std::string_view cmd, std::string_view key, std::string_view inner);
std::string missing_key_text(std::string_view cmd, std::string_view key);
std::string bytes_payload_text(std::string_view cmd, std::string_view key);
std::string missing_state_text(std::string_view cmd, std::string_view param);

// Reads the argument `key` of command `cmd`. For std::optional<T>, an absent
// key or null reads as none.
template <class T>
T read_arg(std::string_view cmd, const Payload& payload, std::string_view key) {
  if (payload.raw_bytes) {
    throw ArgError(invalid_args_text(cmd, key, bytes_payload_text(cmd, key)));
  }
  const Json* found = nullptr;
  if (payload.value.is_object()) {
    const auto it = payload.value.find(std::string(key));
    if (it != payload.value.end()) found = &*it;
  }
  if (found == nullptr) {
    if constexpr (is_optional_v<T>) {
      return std::nullopt;
    } else {
      throw ArgError(invalid_args_text(cmd, key, missing_key_text(cmd, key)));
    }
  }
  try {
    return Codec<T>::decode(*found);
  } catch (const DecodeError& e) {
    throw ArgError(invalid_args_text(cmd, key, e.what()));
  }
}

}  // namespace korva::ipc
