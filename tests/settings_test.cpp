// Settings through the dispatcher, with the JSON the page sends, and the
// repository operations the AI assistance subsystem uses.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "harness.h"
#include "repositories/settings_repo.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// The answer must be null for each write.
void set(Backend& b, const std::string& key, const std::string& value) {
  EXPECT_TRUE(b.ok("set_setting", {{"key", key}, {"value", value}}).is_null());
}

// The command is a parameter so that the same stored text can be read as text, as a boolean or as
// an integer.
Json get(Backend& b, const char* cmd, const std::string& key) { return b.ok(cmd, {{"key", key}}); }

TEST(Settings, TextValuesAreUpsertedListedByteWiseAndDeleted) {
  Backend b;
  // A missing key reads as null from all three getters, never as a default such as false or 0.
  for (const char* cmd : {"get_setting", "get_bool_setting", "get_int_setting"}) {
    EXPECT_TRUE(get(b, cmd, "nothing").is_null()) << cmd;
  }
  // With no settings stored, the list is an empty array, not null.
  EXPECT_EQ(b.ok("get_all_settings", nullptr), Json::array());

  set(b, "theme", "light");
  set(b, "theme", "dark");
  set(b, "Theme", "");
  set(b, "a.b", "x");
  // The second write to "theme" replaced the first, so the key holds a single row.
  EXPECT_EQ(get(b, "get_setting", "theme"), "dark");
  // Keys are case-sensitive, so "Theme" is a separate row. Its empty value is stored and read back
  // as "", not as missing.
  EXPECT_EQ(get(b, "get_setting", "Theme"), "");
  // Empty text reads as false, not as null, once the key exists.
  EXPECT_EQ(get(b, "get_bool_setting", "Theme"), false);
  // Sorted by key byte by byte: "T" (0x54) sorts before "a" (0x61), which sorts before "t" (0x74).
  EXPECT_EQ(b.ok("get_all_settings"),
            Json::parse(R"([{"key":"Theme","value":""},{"key":"a.b","value":"x"},{"key":"theme","value":"dark"}])"));

  EXPECT_TRUE(b.ok("delete_setting", {{"key", "theme"}}).is_null());
  // Deleting a key that is already gone answers null again; it is not an error.
  EXPECT_TRUE(b.ok("delete_setting", {{"key", "theme"}}).is_null());
  EXPECT_TRUE(get(b, "get_setting", "theme").is_null());
  EXPECT_EQ(b.ok("get_all_settings").size(), 2u);
  EXPECT_EQ(b.call_bytes("get_all_settings").value.size(), 2u);
}

TEST(Settings, BooleansReadTrueOnlyForOneAndTrue) {
  Backend b;
  b.ok("set_bool_setting", {{"key", "on"}, {"value", true}});
  b.ok("set_bool_setting", {{"key", "off"}, {"value", false}});
  // Boolean writes store the text "true" or "false".
  EXPECT_EQ(get(b, "get_setting", "on"), "true");
  EXPECT_EQ(get(b, "get_setting", "off"), "false");
  EXPECT_EQ(get(b, "get_bool_setting", "on"), true);
  EXPECT_EQ(get(b, "get_bool_setting", "off"), false);

  // Only the exact texts "1" and "true" read as true. Case, surrounding spaces and "yes" all read
  // as false, never as null.
  const std::pair<const char*, bool> cases[] = {
      {"1", true},      {"true", true},  {"True", false}, {"TRUE", false}, {"yes", false},
      {"0", false},     {"false", false}, {"", false},    {" true", false}, {"true ", false},
  };
  for (const auto& [text, expected] : cases) {
    set(b, "k", text);
    // On failure the message shows the text in quotes, so leading or trailing spaces are visible.
    EXPECT_EQ(get(b, "get_bool_setting", "k"), expected) << '"' << text << '"';
  }
}

TEST(Settings, IntegersReadOnlyWholeSigned32BitDecimalText) {
  Backend b;
  // One optional sign, leading zeros and the full i32 range are accepted. Any space, decimal
  // point, exponent or hex prefix, a lone sign, a doubled sign, or a value beyond range reads as
  // null, never clamped. 27 characters of zeros still give 42, so the range check is on the value,
  // not the length. The lowest value is spelled -2147483647 - 1 so the expression stays int.
  const std::pair<const char*, Json> cases[] = {
      {"+7", 7},
      {"007", 7},
      {"-5", -5},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"000000000000000000000000042", 42},
      {" 42", nullptr},
      {"42 ", nullptr},
      {"4.0", nullptr},
      {"1e3", nullptr},
      {"2147483648", nullptr},
      {"-2147483649", nullptr},
      {"99999999999999999999999", nullptr},
      {"abc", nullptr},
      {"", nullptr},
      {"+", nullptr},
      {"-", nullptr},
      {"+-1", nullptr},
      {"--1", nullptr},
      {"0x10", nullptr},
  };
  for (const auto& [text, expected] : cases) {
    set(b, "k", text);
    EXPECT_EQ(get(b, "get_int_setting", "k"), expected) << '"' << text << '"';
  }
}

TEST(Settings, TypedWritesStoreCanonicalTextAndReadAcrossTypes) {
  Backend b;
  // Each integer is written and then read back as text, as an integer and as a boolean.
  const std::pair<int, const char*> ints[] = {{-5, "-5"}, {0, "0"}, {1, "1"}, {2147483647, "2147483647"},
                                              {-2147483647 - 1, "-2147483648"}};
  for (const auto& [value, text] : ints) {
    b.ok("set_int_setting", {{"key", "n"}, {"value", value}});
    EXPECT_EQ(get(b, "get_setting", "n"), text);
    EXPECT_EQ(get(b, "get_int_setting", "n"), value);
    // Only 1 reads as true, because its stored text is "1"; 0 and every other value read as false.
    EXPECT_EQ(get(b, "get_bool_setting", "n"), value == 1) << value;
  }
  b.ok("set_bool_setting", {{"key", "flag"}, {"value", true}});
  // "true" is not decimal text, so it reads as no integer.
  EXPECT_TRUE(get(b, "get_int_setting", "flag").is_null());
}

TEST(Settings, RefusedValuesStoreNothing) {
  Backend b;
  // A JSON number with an exponent is a float, so 1e3 is refused and reported as `1000.0`. Strings
  // are not converted to numbers or booleans.
  const std::vector<Refusal> cases = {
      {"set_int_setting", R"({"key": "k", "value": 2147483648})",
       "invalid args `value` for command `set_int_setting`: invalid value: integer `2147483648`, expected i32"},
      {"set_int_setting", R"({"key": "k", "value": 3.0})",
       "invalid args `value` for command `set_int_setting`: invalid type: floating point `3.0`, expected i32"},
      {"set_int_setting", R"({"key": "k", "value": 1e3})",
       "invalid args `value` for command `set_int_setting`: invalid type: floating point `1000.0`, expected i32"},
      {"set_int_setting", R"({"key": "k", "value": "5"})",
       "invalid args `value` for command `set_int_setting`: invalid type: string \"5\", expected i32"},
      {"set_bool_setting", R"({"key": "k", "value": "true"})",
       "invalid args `value` for command `set_bool_setting`: invalid type: string \"true\", expected a boolean"},
      {"set_bool_setting", R"({"key": "k", "value": 1})",
       "invalid args `value` for command `set_bool_setting`: invalid type: integer `1`, expected a boolean"},
      {"set_setting", R"({"key": "k", "value": null})",
       "invalid args `value` for command `set_setting`: invalid type: null, expected a string"},
      {"set_setting", R"({"value": "v"})",
       "invalid args `key` for command `set_setting`: command set_setting missing required key key"},
      {"get_setting", R"({"key": 1})",
       "invalid args `key` for command `get_setting`: invalid type: integer `1`, expected a string"},
  };
  expect_refusals(b, cases);
  // The table is still empty, so no refused write stored anything.
  EXPECT_EQ(b.ok("get_all_settings"), Json::array());
}

TEST(Settings, RepositoryOperationsShareTheTableWithTheCommands) {
  Backend b;
  const auto& repo = b.repo<korva::SettingsRepo>();
  // A missing key is an empty optional.
  EXPECT_EQ(korva::find_setting(repo, "ai.provider"), std::nullopt);
  korva::upsert_setting(repo, "ai.provider", "ollama");
  // The repository upserts just as the command does: the second value replaces the first.
  korva::upsert_setting(repo, "ai.provider", "openai");
  EXPECT_EQ(korva::find_setting(repo, "ai.provider"), "openai");
  // The command reads what the repository wrote, and the next lines show the reverse, because both
  // use one table.
  EXPECT_EQ(get(b, "get_setting", "ai.provider"), "openai");
  set(b, "ai.model", "m");
  EXPECT_EQ(korva::find_setting(repo, "ai.model"), "m");
  korva::remove_setting(repo, "ai.model");
  // Removing a missing key is not an error here either.
  korva::remove_setting(repo, "ai.model");
  EXPECT_EQ(b.ok("get_all_settings"), Json::parse(R"([{"key":"ai.provider","value":"openai"}])"));
}

}  // namespace
