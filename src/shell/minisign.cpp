/*
 * Parses minisign public keys and signatures and checks them with OpenSSL's Ed25519. Both parsers
 * pass their input through file_text and lines_of, check the line count and the sizes of the
 * decoded blobs, then copy fixed byte ranges into PublicKey or Signature. verify takes those two
 * results: it compares key ids, checks the signature over the file or over its BLAKE2b-512 digest,
 * and then checks the global signature over the signature bytes followed by the trusted comment.
 */
#include "shell/minisign.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace korva::shell::minisign {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The file's text: given as such, or as Base64 of it.
std::string file_text(std::string_view text, const char* what) {
  // Trailing line ends and spaces are trimmed first, since base64_decode refuses any byte outside
  // its alphabet and any length that is not a multiple of 4.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  // Text starting with "untrusted comment:" is taken as the file itself; anything else must be
  // Base64, and a decode error is rethrown with `what` in the message.
  if (text.rfind(kUntrusted, 0) == 0) return std::string(text);
  try {
    return base64_decode(text);
  } catch (const Error&) {
    throw Error(fmt::format("The {} is neither a minisign file nor its Base64 text", what));
  }
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The <= lets a last line with no newline through: "a\nb" gives "a","b", while "a\nb\n" gives
  // "a","b","" until the trailing empty line is dropped; empty text ends as an empty vector.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    start = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

bool ed25519_verify(const std::array<std::uint8_t, 32>& key, const std::uint8_t* sig,
                    std::string_view message) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()),
      EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
    return false;
  // Ed25519 is one-shot in OpenSSL: the digest type stays null at init and the whole message goes
  // to EVP_DigestVerify, with a signature of exactly 64 bytes.
  return EVP_DigestVerify(ctx.get(), sig, 64,
                          reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

std::string blake2b512(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_blake2b512(), nullptr) != 1)
    throw Error("BLAKE2b-512 is not available");
  return std::string(reinterpret_cast<const char*>(digest), len);
}

}  // namespace

std::string base64_decode(std::string_view text) {
  // Only padded standard Base64 passes: the length is a multiple of 4, '=' appears only in the
  // last two places, and only '=' may follow the first '='; "AB=C" and "A=B=" both throw.
  if (text.size() % 4 != 0) throw Error("not Base64");
  std::size_t pad = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool alpha = std::isalnum(c) != 0 || c == '+' || c == '/';
    if (c == '=') {
      if (i + 2 < text.size()) throw Error("not Base64");
      ++pad;
    } else if (!alpha || pad > 0) {
      throw Error("not Base64");
    }
  }
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) throw Error("not Base64");
  // EVP_DecodeBlock counts 3 bytes for every 4 characters, padding included, so the pad count is
  // subtracted: "TWE=" decodes to 3 bytes and keeps 2.
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  // The buffer holds 4 characters per started group of 3 bytes plus the NUL that EVP_EncodeBlock
  // writes; 5 bytes give 8 characters in a buffer of 9.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
  // minisign shows the id as a little-endian number.
  std::string s;
  // Walks the bytes from last to first, so id bytes 01 02 .. 08 print as "0807060504030201".
  for (std::size_t i = id.size(); i-- > 0;) s += fmt::format("{:02X}", id[i]);
  return s;
}

PublicKey parse_public_key(std::string_view text) {
  const auto lines = lines_of(file_text(text, "updater's public key"));
  if (lines.size() != 2 || lines[0].rfind(kUntrusted, 0) != 0)
    throw Error("The updater's public key is not a minisign public key");
  std::string raw;
  try {
    raw = base64_decode(lines[1]);
  } catch (const Error&) {
    throw Error("The updater's public key is not a minisign public key");
  }
  // The decoded key has 42 bytes: two algorithm letters, an 8-byte key id, then the 32-byte
  // Ed25519 key.
  if (raw.size() != 42 || raw.compare(0, 2, "Ed") != 0)
    throw Error("The updater's public key is not a minisign Ed25519 public key");
  PublicKey k;
  std::memcpy(k.key_id.data(), raw.data() + 2, 8);
  std::memcpy(k.key.data(), raw.data() + 10, 32);
  return k;
}

Signature parse_signature(std::string_view text) {
  const auto lines = lines_of(file_text(text, "update signature"));
  if (lines.size() != 4 || lines[0].rfind(kUntrusted, 0) != 0 || lines[2].rfind(kTrusted, 0) != 0)
    throw Error("The update signature is not a minisign signature");
  std::string raw;
  std::string global;
  try {
    raw = base64_decode(lines[1]);
    global = base64_decode(lines[3]);
  } catch (const Error&) {
    throw Error("The update signature is not a minisign signature");
  }
  // The second line holds 74 bytes (algorithm, 8-byte key id, 64-byte signature) and the fourth
  // line the 64-byte global signature.
  if (raw.size() != 74 || global.size() != 64)
    throw Error("The update signature is not a minisign signature");
  Signature s;
  const std::string alg = raw.substr(0, 2);
  if (alg == "ED") {
    s.prehashed = true;
  } else if (alg != "Ed") {
    throw Error("The update signature uses an unknown algorithm");
  }
  std::memcpy(s.key_id.data(), raw.data() + 2, 8);
  std::memcpy(s.signature.data(), raw.data() + 10, 64);
  s.trusted_comment = lines[2].substr(kTrusted.size());
  std::memcpy(s.global_signature.data(), global.data(), 64);
  return s;
}

void verify(const PublicKey& key, const Signature& sig, std::string_view data) {
  if (sig.key_id != key.key_id) {
    throw Error(fmt::format("The update was signed with another key (key id {}, expected {})",
                            key_id_text(sig.key_id), key_id_text(key.key_id)));
  }
  // The prehashed form signs the 64-byte BLAKE2b-512 digest, so the digest is computed only in
  // that case and passed in place of the data.
  const std::string digest = sig.prehashed ? blake2b512(data) : std::string();
  if (!ed25519_verify(key.key, sig.signature.data(), sig.prehashed ? digest : data))
    throw Error("The update signature does not match the downloaded file");
  // The trusted comment is signed together with the signature itself.
  std::string global(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  global += sig.trusted_comment;
  if (!ed25519_verify(key.key, sig.global_signature.data(), global))
    throw Error("The update signature's trusted comment is not signed by the update key");
}

}  // namespace korva::shell::minisign
