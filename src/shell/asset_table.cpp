/*
 * Looks up embedded frontend assets and per-page CSP hashes through a precomputed perfect hash,
 * and inflates an asset's Brotli stream to its recorded raw size.
 */
#include "shell/asset_table.h"

#include <brotli/decode.h>

#include <stdexcept>

namespace korva::shell {

namespace {

template <class T, class KeyOf>
const T* phf_find(std::uint64_t hash_key, std::span<const Displacement> index,
                  std::span<const T> items, std::string_view key, KeyOf key_of) {
  // Empty tables answer null before the modulo below, which would otherwise divide by zero.
  if (items.empty() || index.empty()) return nullptr;
  const PhfHashes h = phf_hash(key, hash_key);
  const Displacement d = index[h.g % index.size()];
  const T& candidate = items[phf_index(h, d, static_cast<std::uint32_t>(items.size()))];
  // A perfect hash sends any key, known or not, to some slot, so the stored key must still be
  // compared.
  return key_of(candidate) == key ? &candidate : nullptr;
}

}  // namespace

const AssetEntry* AssetTable::find(std::string_view key) const {
  return phf_find(hash_key, index, entries, key, [](const AssetEntry& e) { return e.key; });
}

std::vector<CspHash> AssetTable::csp_hashes(std::string_view page) const {
  // Global hashes come first, then the page's own; a page with no entry gets only the global ones.
  std::vector<CspHash> out(global_hashes.begin(), global_hashes.end());
  if (const PageHashes* p =
          phf_find(hash_key, page_index, pages, page, [](const PageHashes& x) { return x.page; })) {
    out.insert(out.end(), p->hashes.begin(), p->hashes.end());
  }
  return out;
}

std::string decompress(const AssetEntry& entry) {
  std::string out(entry.raw_size, '\0');
  std::size_t decoded = entry.raw_size;
  const BrotliDecoderResult r = BrotliDecoderDecompress(
      entry.size, entry.data, &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  // A stream that decodes to a length other than raw_size counts as corrupt as well.
  if (r != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.raw_size) {
    throw std::runtime_error("corrupt asset stream: " + std::string(entry.key));
  }
  return out;
}

}  // namespace korva::shell
