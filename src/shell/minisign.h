// Checking minisign signatures (Ed25519; the prehashed "ED" form signs the
// BLAKE2b-512 digest of the file, the legacy "Ed" form the file itself), as
// the updater needs them: the public key and the signature each come as the
// Base64 text of their minisign file.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korva::shell::minisign {

// A refused or unreadable signature; what() says which check failed.
struct Error : std::runtime_error {
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED"
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // without the "trusted comment: " prefix
  std::array<std::uint8_t, 64> global_signature{};
};

// Each takes the file's text, or the Base64 form of that text.
PublicKey parse_public_key(std::string_view text);
Signature parse_signature(std::string_view text);

// The key id as minisign shows it (16 upper-case hex digits).
std::string key_id_text(const std::array<std::uint8_t, 8>& id);

// Throws Error unless `sig` is a good signature of `data` by `key`, with its
// trusted comment signed as well.
void verify(const PublicKey& key, const Signature& sig, std::string_view data);

// Standard Base64 (with padding); throws Error on anything else.
std::string base64_decode(std::string_view text);
std::string base64_encode(std::string_view bytes);

}  // namespace korva::shell::minisign
