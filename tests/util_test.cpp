// Identifiers and timestamps.
#include <clocale>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "util/timestamp.h"
#include "util/utf8.h"
#include "util/uuid.h"

namespace {

// Tests the utility helpers. Generated identifiers must have the lowercase version-4 UUID shape,
// and 1000 draws must all differ. Nanosecond timestamps are written in RFC 3339 with a +00:00
// offset, using 0, 3, 6 or 9 fraction digits. The current time must not take the locale's decimal
// comma, and invalid UTF-8 bytes become U+FFFD.
TEST(Uuid, LowerCaseVersion4) {
  const std::regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = korva::new_uuid();
    EXPECT_TRUE(std::regex_match(id, shape)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Timestamp, FractionDigitsTable) {
  const long long base = 1700000000LL * 1'000'000'000LL;  // 2023-11-14T22:13:20
  const std::vector<std::pair<long long, std::string>> cases = {
      {base, "2023-11-14T22:13:20+00:00"},
      {base + 120'000'000, "2023-11-14T22:13:20.120+00:00"},
      {base + 123'456'000, "2023-11-14T22:13:20.123456+00:00"},
      {base + 1, "2023-11-14T22:13:20.000000001+00:00"},
      {0, "1970-01-01T00:00:00+00:00"},
      {951782400LL * 1'000'000'000LL, "2000-02-29T00:00:00+00:00"},
  };
  for (const auto& [ns, text] : cases) EXPECT_EQ(korva::format_rfc3339_nanos(ns), text);
}

TEST(Timestamp, NowHasAValidLengthAndIgnoresTheLocale) {
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // decimal comma, where the locale exists
  const std::string t = korva::now_rfc3339();
  std::setlocale(LC_ALL, "C");
  // With no fraction the text is 25 characters; a dot with 3, 6 or 9 digits gives 29, 32 or 35.
  EXPECT_TRUE(t.size() == 25 || t.size() == 29 || t.size() == 32 || t.size() == 35) << t;
  EXPECT_EQ(t.substr(t.size() - 6), "+00:00");
  EXPECT_EQ(t.find(','), std::string::npos);
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(korva::utf8_lossy("plain/å"), "plain/å");
  EXPECT_EQ(korva::utf8_lossy("a\xff" "b"), "a\xef\xbf\xbd" "b");
  // A truncated three-byte sequence gives one replacement character per byte, so two here.
  EXPECT_EQ(korva::utf8_lossy("\xe2\x82"), "\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
