// The perfect-hash index shared by the asset generator and the page server:
// SipHash-1-3 (128-bit form) of the key, split into a bucket selector and two
// mixing words; a bucket's displacement pair places each key on its own slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korva::shell {

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

struct PhfHashes {
  std::uint32_t g;
  std::uint32_t f1;
  std::uint32_t f2;
};

namespace detail {

inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

}  // namespace detail

// SipHash-1-3 with a 128-bit result (h1, h2).
inline void siphash13_128(std::string_view data, std::uint64_t k0, std::uint64_t k1,
                          std::uint64_t& h1, std::uint64_t& h2) {
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0;
  std::uint64_t v1 = 0x646f72616e646f6dULL ^ k1;
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0;
  std::uint64_t v3 = 0x7465646279746573ULL ^ k1;
  v1 ^= 0xee;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t n = data.size();
  const std::size_t whole = n - (n % 8);
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m = 0;
    for (int b = 0; b < 8; ++b) m |= static_cast<std::uint64_t>(p[i + b]) << (8 * b);
    v3 ^= m;
    detail::sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  std::uint64_t last = static_cast<std::uint64_t>(n) << 56;
  for (std::size_t i = whole; i < n; ++i)
    last |= static_cast<std::uint64_t>(p[i]) << (8 * (i - whole));
  v3 ^= last;
  detail::sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xee;
  for (int r = 0; r < 3; ++r) detail::sip_round(v0, v1, v2, v3);
  h1 = v0 ^ v1 ^ v2 ^ v3;
  v1 ^= 0xdd;
  for (int r = 0; r < 3; ++r) detail::sip_round(v0, v1, v2, v3);
  h2 = v0 ^ v1 ^ v2 ^ v3;
}

inline PhfHashes phf_hash(std::string_view key, std::uint64_t hash_key) {
  std::uint64_t h1 = 0;
  std::uint64_t h2 = 0;
  siphash13_128(key, 0, hash_key, h1, h2);
  return PhfHashes{static_cast<std::uint32_t>(h1 >> 32), static_cast<std::uint32_t>(h1),
                   static_cast<std::uint32_t>(h2)};
}

// The slot of a key; unsigned 32-bit arithmetic wraps as the index needs.
inline std::uint32_t phf_index(const PhfHashes& h, Displacement d, std::uint32_t len) {
  const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;
  return mixed % len;
}

}  // namespace korva::shell
