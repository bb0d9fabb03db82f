/*
 * Compiles the asset-scope patterns into lists of path components and tests absolute paths against
 * them. The constructor expands a leading "$APPDATA" or "$HOME", then splits each pattern on "/".
 * allows() rejects relative paths and any "." or ".." component, then tries each pattern in turn
 * with the recursive match(). In match(), "**" takes zero or more non-hidden components, and other
 * wildcard components go to glob_component_matches, which handles "*", "?" and "[...]" by
 * backtracking to the last star.
 */
#include "shell/scope.h"

namespace korva::shell {

namespace {

// Empty components are dropped, so "/a//b/" gives {"a", "b"}. The leading slash yields nothing,
// which means no component is ever empty and name[0] in match() always exists.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == '/') {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

std::string expand(const std::string& pattern, const std::filesystem::path& app_data,
                   const std::filesystem::path& home) {
  auto replace = [&](std::string_view var, const std::filesystem::path& value) -> std::string {
    if (pattern.rfind(var, 0) == 0 && !value.empty())
      return value.string() + pattern.substr(var.size());
    return {};
  };
  // $APPDATA is tried first, so a pattern can expand at most once.
  if (auto s = replace("$APPDATA", app_data); !s.empty()) return s;
  if (auto s = replace("$HOME", home); !s.empty()) return s;
  return pattern;
}

// A component with none of "*", "?" or "[" is compared as plain text.
bool is_wild(std::string_view p) { return p.find_first_of("*?[") != std::string_view::npos; }

// pi and si index the pattern and path components. The result is true only if both lists are used
// up together.
bool match(const std::vector<std::string>& pat, std::size_t pi,
           const std::vector<std::string>& path, std::size_t si) {
  if (pi == pat.size()) return si == path.size();
  const std::string& p = pat[pi];
  if (p == "**") {
    // Zero components, or one more non-hidden component.
    if (match(pat, pi + 1, path, si)) return true;
    return si < path.size() && path[si][0] != '.' && match(pat, pi, path, si + 1);
  }
  // Path used up while pattern components remain, other than "**" handled above: no match.
  if (si == path.size()) return false;
  const std::string& name = path[si];
  if (is_wild(p)) {
    // Wildcards skip hidden names unless the pattern component itself begins with ".". For
    // example, "*" fails on ".git" while ".*" matches it.
    if (name[0] == '.' && p[0] != '.') return false;
    if (!glob_component_matches(p, name)) return false;
  } else if (p != name) {
    return false;
  }
  return match(pat, pi + 1, path, si + 1);
}

}  // namespace

// Iterative matcher with single-star backtracking. star_p remembers the last "*" and star_s the
// name position it began absorbing from. On a mismatch, the star takes one more character and
// matching resumes after it. For example, "a*c" against "abbc" backtracks twice before "c" lines
// up.
bool glob_component_matches(std::string_view p, std::string_view s) {
  std::size_t pi = 0, si = 0, star_p = std::string_view::npos, star_s = 0;
  while (si < s.size()) {
    // A "[" with no closing "]" falls through to the mismatch handling below; it neither acts as a
    // set nor matches "[" literally.
    if (pi < p.size() && p[pi] == '[') {
      const std::size_t close = p.find(']', pi + 1);
      if (close != std::string_view::npos) {
        // "!" or "^" right after "[" negates the set, so "[!0-9]" matches any non-digit.
        bool negate = pi + 1 < close && (p[pi + 1] == '!' || p[pi + 1] == '^');
        bool hit = false;
        for (std::size_t k = pi + 1 + (negate ? 1 : 0); k < close; ++k) {
          // A range needs a character after the "-" before the "]", so in "[a-]" the "-" is an
          // ordinary member.
          if (k + 2 < close && p[k + 1] == '-') {
            if (s[si] >= p[k] && s[si] <= p[k + 2]) hit = true;
            k += 2;
          } else if (p[k] == s[si]) {
            hit = true;
          }
        }
        if (hit != negate) {
          pi = close + 1;
          ++si;
          continue;
        }
      }
    } else if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
      ++pi;
      ++si;
      continue;
    } else if (pi < p.size() && p[pi] == '*') {
      star_p = pi++;
      star_s = si;
      continue;
    }
    // No earlier star to fall back on: the mismatch is final.
    if (star_p == std::string_view::npos) return false;
    pi = star_p + 1;
    si = ++star_s;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Trailing stars were skipped above, so "ab*" matches "ab".
  return pi == p.size();
}

// Each pattern is expanded and split once here, so allows() only compares components.
AssetScope::AssetScope(const std::vector<std::string>& patterns,
                       const std::filesystem::path& app_data, const std::filesystem::path& home) {
  for (const auto& p : patterns) patterns_.push_back(split(expand(p, app_data, home)));
}

bool AssetScope::allows(const std::filesystem::path& path) const {
  // A relative path never matches, even if its components would.
  if (!path.is_absolute()) return false;
  const std::vector<std::string> parts = split(path.string());
  for (const auto& part : parts) {
    // Any "." or ".." component rejects the path before patterns are tried, so matching only ever
    // sees canonical forms.
    if (part == "." || part == "..") return false;
  }
  for (const auto& pat : patterns_) {
    if (match(pat, 0, parts, 0)) return true;
  }
  return false;
}

}  // namespace korva::shell
