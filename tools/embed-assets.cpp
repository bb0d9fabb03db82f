// embed-assets: turns a front-end build folder into a C++ source holding the
// asset table (see src/shell/asset_table.h).
//
//   embed-assets [--function NAME] INPUT_DIR OUTPUT.cpp
//   embed-assets --bytes SYMBOL INPUT_FILE OUTPUT.cpp
//
// Every file is compressed on its own with Brotli; JavaScript files get a
// global script hash, and each HTML page gets the hashes of its inline script
// elements, so the page server can send a strict script-src.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/phf.h"

namespace fs = std::filesystem;
using korva::shell::Displacement;
using korva::shell::PhfHashes;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string brotli(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string csp_sha256(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char b64[64] = {};
  const int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_ci(const std::string& s, std::size_t at, std::string_view word) {
  if (at + word.size() > s.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(s[at + i]) != word[i]) return false;
  }
  return true;
}

std::size_t find_ci(const std::string& s, std::string_view word, std::size_t from) {
  for (std::size_t i = from; i + word.size() <= s.size(); ++i) {
    if (starts_with_ci(s, i, word)) return i;
  }
  return std::string::npos;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/';
}

// The texts of the script elements without a src attribute, in document order.
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < html.size()) {
    if (html.compare(i, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", i + 4);
      if (end == std::string::npos) break;
      i = end + 3;
      continue;
    }
    if (!starts_with_ci(html, i, "<script") || i + 7 >= html.size() ||
        !(is_space(html[i + 7]) || html[i + 7] == '>')) {
      ++i;
      continue;
    }
    // Attributes up to the closing '>', honouring quotes.
    std::size_t j = i + 7;
    bool has_src = false;
    while (j < html.size() && html[j] != '>') {
      if (is_space(html[j])) {
        ++j;
        continue;
      }
      std::size_t name_start = j;
      while (j < html.size() && !is_space(html[j]) && html[j] != '=' && html[j] != '>') ++j;
      std::string name = html.substr(name_start, j - name_start);
      std::transform(name.begin(), name.end(), name.begin(), lower);
      if (name == "src") has_src = true;
      if (j < html.size() && html[j] == '=') {
        ++j;
        if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
          const char q = html[j];
          const std::size_t close = html.find(q, j + 1);
          j = close == std::string::npos ? html.size() : close + 1;
        } else {
          while (j < html.size() && !is_space(html[j]) && html[j] != '>') ++j;
        }
      }
    }
    if (j >= html.size()) break;
    const std::size_t body = j + 1;
    const std::size_t end = find_ci(html, "</script", body);
    if (end == std::string::npos) break;
    if (!has_src) out.push_back(html.substr(body, end - body));
    i = end + 8;
  }
  return out;
}

struct Phf {
  std::vector<Displacement> index;
  std::vector<std::size_t> order;  // order[slot] = position of the key in the input
};

// Places every key on its own slot with one displacement pair per bucket;
// false when this hash key leaves a bucket unplaceable.
bool build_phf(const std::vector<std::string>& keys, std::uint64_t hash_key, Phf& out) {
  const std::size_t n = keys.size();
  out = Phf{};
  if (n == 0) return true;
  const std::size_t buckets = (n + 4) / 5;
  std::vector<PhfHashes> hashes;
  hashes.reserve(n);
  for (const auto& k : keys) hashes.push_back(korva::shell::phf_hash(k, hash_key));
  std::vector<std::vector<std::size_t>> members(buckets);
  for (std::size_t i = 0; i < n; ++i) members[hashes[i].g % buckets].push_back(i);
  std::vector<std::size_t> bucket_order(buckets);
  for (std::size_t b = 0; b < buckets; ++b) bucket_order[b] = b;
  std::stable_sort(bucket_order.begin(), bucket_order.end(), [&](std::size_t a, std::size_t b) {
    return members[a].size() > members[b].size();
  });

  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  std::vector<std::size_t> slots(n, kFree);
  out.index.assign(buckets, Displacement{0, 0});
  const auto len = static_cast<std::uint32_t>(n);
  std::vector<std::uint32_t> tried;
  for (std::size_t b : bucket_order) {
    if (members[b].empty()) continue;
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < len && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < len && !placed; ++d2) {
        tried.clear();
        bool ok = true;
        for (std::size_t k : members[b]) {
          const std::uint32_t slot = korva::shell::phf_index(hashes[k], Displacement{d1, d2}, len);
          if (slots[slot] != kFree || std::find(tried.begin(), tried.end(), slot) != tried.end()) {
            ok = false;
            break;
          }
          tried.push_back(slot);
        }
        if (!ok) continue;
        for (std::size_t m = 0; m < members[b].size(); ++m) slots[tried[m]] = members[b][m];
        out.index[b] = Displacement{d1, d2};
        placed = true;
      }
    }
    if (!placed) return false;
  }
  out.order = std::move(slots);
  return true;
}

std::string cpp_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void write_bytes(std::ostream& os, const std::string& bytes) {
  static const char* hex = "0123456789abcdef";
  std::size_t col = 0;
  for (unsigned char c : bytes) {
    os << "0x" << hex[c >> 4] << hex[c & 15] << ',';
    if (++col == 24) {
      os << '\n';
      col = 0;
    }
  }
}

void write_index(std::ostream& os, const char* name, const std::vector<Displacement>& index) {
  os << "constexpr Displacement " << name << "[] = {";
  if (index.empty()) os << "{0, 0}";
  for (const auto& d : index) os << "{" << d.d1 << "u, " << d.d2 << "u}, ";
  os << "};\n";
}

struct File {
  std::string key;
  std::string raw;
  std::string packed;
};

int usage() {
  std::cerr << "usage: embed-assets [--function NAME] INPUT_DIR OUTPUT.cpp\n"
               "       embed-assets --bytes SYMBOL INPUT_FILE OUTPUT.cpp\n";
  return 2;
}

// One file as `const unsigned char SYMBOL[]` and `SYMBOLSize` in korva::embedded.
int embed_bytes(const std::string& symbol, const fs::path& input, const fs::path& output) {
  try {
    const std::string bytes = read_file(input);
    std::ostringstream os;
    os << "// Generated by tools/embed-assets from " << input.filename().string()
       << "; do not edit.\n"
       << "#include <cstddef>\nnamespace korva::embedded {\n"
       << "extern const unsigned char " << symbol << "[];\nextern const std::size_t " << symbol
       << "Size;\n"
       << "const unsigned char " << symbol << "[] = {\n";
    write_bytes(os, bytes);
    os << "0};\nconst std::size_t " << symbol << "Size = " << bytes.size()
       << ";\n}  // namespace korva::embedded\n";
    std::ofstream out(output, std::ios::binary);
    out << os.str();
    if (!out) throw std::runtime_error("cannot write " + output.string());
  } catch (const std::exception& e) {
    std::cerr << "embed-assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string function = "frontend_assets";
  std::string bytes_symbol;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--function" && i + 1 < argc) {
      function = argv[++i];
    } else if (a == "--bytes" && i + 1 < argc) {
      bytes_symbol = argv[++i];
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return usage();
  const fs::path input = positional[0];
  const fs::path output = positional[1];
  if (!bytes_symbol.empty()) return embed_bytes(bytes_symbol, input, output);

  try {
    if (!fs::is_directory(input))
      throw std::runtime_error(input.string() + " is not a folder (build the front end first)");
    std::vector<File> files;
    for (const auto& e : fs::recursive_directory_iterator(input)) {
      if (!e.is_regular_file()) continue;
      File f;
      f.key = "/" + fs::relative(e.path(), input).generic_string();
      f.raw = read_file(e.path());
      files.push_back(std::move(f));
    }
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.key < b.key; });
    if (std::none_of(files.begin(), files.end(),
                     [](const File& f) { return f.key == "/index.html"; })) {
      std::cerr << "embed-assets: warning: " << input.string() << " has no index.html\n";
    }

    std::vector<std::string> global_hashes;
    std::map<std::string, std::vector<std::string>> page_hashes;  // ordered by key
    for (auto& f : files) {
      f.packed = brotli(f.raw);
      const auto ext = fs::path(f.key).extension().string();
      if (ext == ".js" || ext == ".mjs") global_hashes.push_back(csp_sha256(f.raw));
      if (ext == ".html") {
        std::vector<std::string> hashes;
        for (const auto& script : inline_scripts(f.raw)) hashes.push_back(csp_sha256(script));
        if (!hashes.empty()) page_hashes[f.key] = std::move(hashes);
      }
    }

    std::vector<std::string> keys;
    for (const auto& f : files) keys.push_back(f.key);
    std::vector<std::string> page_keys;
    for (const auto& [k, v] : page_hashes) page_keys.push_back(k);

    // One hash key for both maps; a fixed start keeps the output reproducible.
    std::uint64_t hash_key = 0x6b6f727661ULL;
    Phf assets;
    Phf pages;
    for (int attempt = 0;; ++attempt, ++hash_key) {
      if (attempt > 100000) throw std::runtime_error("no perfect hash found");
      if (build_phf(keys, hash_key, assets) && build_phf(page_keys, hash_key, pages)) break;
    }

    std::ostringstream os;
    os << "// Generated by tools/embed-assets from " << input.filename().string()
       << "; do not edit.\n"
       << "#include \"shell/asset_table.h\"\n\nnamespace korva::shell {\nnamespace {\n\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
      os << "// " << files[i].key << "\nalignas(8) const unsigned char kData" << i << "[] = {\n";
      write_bytes(os, files[i].packed);
      if (files[i].packed.empty()) os << "0";
      os << "};\n";
    }
    write_index(os, "kIndex", assets.index);
    os << "const AssetEntry kEntries[] = {\n";
    for (std::size_t slot = 0; slot < assets.order.size(); ++slot) {
      const std::size_t i = assets.order[slot];
      os << "  {" << cpp_string(files[i].key) << ", kData" << i << ", " << files[i].packed.size()
         << ", " << files[i].raw.size() << "},\n";
    }
    if (assets.order.empty()) os << "  {\"\", nullptr, 0, 0},\n";
    os << "};\n";
    os << "const CspHash kGlobalHashes[] = {\n";
    for (const auto& h : global_hashes) os << "  {CspHashKind::Script, " << cpp_string(h) << "},\n";
    if (global_hashes.empty()) os << "  {CspHashKind::Script, \"\"},\n";
    os << "};\n";
    std::size_t n = 0;
    for (const auto& [page, hashes] : page_hashes) {
      os << "const CspHash kPage" << n++ << "[] = {\n";
      for (const auto& h : hashes) os << "  {CspHashKind::Script, " << cpp_string(h) << "},\n";
      os << "};\n";
    }
    write_index(os, "kPageIndex", pages.index);
    os << "const PageHashes kPages[] = {\n";
    for (std::size_t slot = 0; slot < pages.order.size(); ++slot) {
      const std::size_t i = pages.order[slot];
      os << "  {" << cpp_string(page_keys[i]) << ", kPage" << i << "},\n";
    }
    if (pages.order.empty()) os << "  {\"\", {}},\n";
    os << "};\n\n}  // namespace\n\n";
    os << "const AssetTable& " << function << "() {\n"
       << "  static const AssetTable table{\n"
       << "      " << hash_key << "ULL,\n"
       << "      std::span<const Displacement>(kIndex, " << assets.index.size() << "),\n"
       << "      std::span<const AssetEntry>(kEntries, " << files.size() << "),\n"
       << "      std::span<const CspHash>(kGlobalHashes, " << global_hashes.size() << "),\n"
       << "      std::span<const Displacement>(kPageIndex, " << pages.index.size() << "),\n"
       << "      std::span<const PageHashes>(kPages, " << page_keys.size() << ")};\n"
       << "  return table;\n}\n\n}  // namespace korva::shell\n";

    const std::string text = os.str();
    std::error_code ec;
    fs::create_directories(output.parent_path(), ec);
    std::ofstream out(output, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + output.string());
    std::cerr << "embed-assets: " << files.size() << " files, " << global_hashes.size()
              << " script hashes, " << page_keys.size() << " pages with inline scripts\n";
  } catch (const std::exception& e) {
    std::cerr << "embed-assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
