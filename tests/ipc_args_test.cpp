// Argument reading and record decoding: the exact texts the page sees.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ipc/args.h"
#include "ipc/codec.h"

namespace {

using korva::Json;
using korva::ipc::ArgError;
using korva::ipc::Payload;
using korva::ipc::read_arg;

// Two-string record used to exercise the object and array forms; its error texts call it `struct
// Pair2` and count 2 elements.
struct Pair2 {
  std::string name;
  std::string color;
};
// The field list fixes the position each field takes in the array form and the key order to_json
// writes, as the Encode tests below check.
KORVA_RECORD(Pair2, name, color)

struct WithOptional {
  std::string title;
  // An optional field may be absent or null in the object form, yet it still needs its own slot in
  // the array form.
  std::optional<std::string> description;
  std::optional<std::int32_t> priority;
};
KORVA_RECORD(WithOptional, title, description, priority)

struct One {
  std::int64_t id;
};
// A one-field record, used to check the singular wording `with 1 element` in the length error.
KORVA_RECORD(One, id)

struct Nested {
  std::string label;
  // Each element of the list may itself be given in either the object or the array form.
  std::vector<Pair2> items;
};
KORVA_RECORD(Nested, label, items)

enum class Kind { App, Test, Feature };
// The tag texts listed here are the only accepted spellings, matched case-sensitively, and the
// unknown-variant error lists all three in this order.
KORVA_ENUM(Kind, {Kind::App, "app"}, {Kind::Test, "test"}, {Kind::Feature, "feature"})

enum class Two { Left, Right };
// With exactly two variants the unknown-variant error reads "expected `left` or `right`" instead
// of a list.
KORVA_ENUM(Two, {Two::Left, "left"}, {Two::Right, "right"})

// Reads `key` of command "cmd" from the JSON text; gives the error text or "".
template <class T>
std::string error_of(const std::string& payload_json, const std::string& key = "k") {
  // A payload that parses to a non-object, such as an array or a bare string, is read as lacking
  // every key.
  Payload p;
  p.value = Json::parse(payload_json);
  // Only ArgError is caught, so any other exception escapes and fails the calling test instead of
  // being turned into text.
  try {
    (void)read_arg<T>("cmd", p, key);
    return "";
  } catch (const ArgError& e) {
    return e.what();
  }
}

// The prefix that read_arg puts on every failure; it names `k` and `cmd` because those are the
// defaults error_of passes.
std::string inner(const std::string& text) { return "invalid args `k` for command `cmd`: " + text; }

struct Case {
  std::string payload;
  std::string expected;  // inner text; "" means success
};

// The string reader accepts only JSON strings, the empty one included. A missing key, a key
// differing only in case ("K"), or a payload that is not an object all give the same missing-key
// text, which names the command and key without backticks.
TEST(ReadArg, TextTable) {
  const std::vector<Case> cases = {
      {R"({"k":"x"})", ""},
      {R"({"k":""})", ""},
      {R"({"k":5})", "invalid type: integer `5`, expected a string"},
      {R"({"k":-5})", "invalid type: integer `-5`, expected a string"},
      {R"({"k":1.5})", "invalid type: floating point `1.5`, expected a string"},
      {R"({"k":3.0})", "invalid type: floating point `3.0`, expected a string"},
      {R"({"k":null})", "invalid type: null, expected a string"},
      {R"({"k":true})", "invalid type: boolean `true`, expected a string"},
      {R"({"k":[1]})", "invalid type: sequence, expected a string"},
      {R"({"k":{}})", "invalid type: map, expected a string"},
      {R"({})", "command cmd missing required key k"},
      {R"({"K":"x"})", "command cmd missing required key k"},
      {R"([])", "command cmd missing required key k"},
      {R"("k")", "command cmd missing required key k"},
  };
  // An empty expected text means the read must succeed, so it is compared against "" rather than
  // wrapped by inner.
  for (const auto& c : cases) {
    EXPECT_EQ(error_of<std::string>(c.payload), c.expected.empty() ? "" : inner(c.expected))
        << c.payload;
  }
}

// Each row holds the expected texts for i32, u32 and i64, with "" meaning accepted. For example,
// 3000000000 is above the i32 maximum 2147483647 but within u32, so only i32 refuses it.
// 4294967296 is one past the u32 maximum, and 9223372036854775808 is one past the i64 maximum, so
// every width refuses it. A float is refused even when its value is whole, such as 3.0.
TEST(ReadArg, IntegerWidthsTable) {
  struct IntCase {
    std::string payload;
    std::string i32, u32, i64;
  };
  const std::vector<IntCase> cases = {
      {R"({"k":0})", "", "", ""},
      {R"({"k":2147483647})", "", "", ""},
      {R"({"k":3000000000})", "invalid value: integer `3000000000`, expected i32", "", ""},
      {R"({"k":4294967296})", "invalid value: integer `4294967296`, expected i32",
       "invalid value: integer `4294967296`, expected u32", ""},
      {R"({"k":-1})", "", "invalid value: integer `-1`, expected u32", ""},
      {R"({"k":-2147483649})", "invalid value: integer `-2147483649`, expected i32",
       "invalid value: integer `-2147483649`, expected u32", ""},
      {R"({"k":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i32",
       "invalid value: integer `9223372036854775808`, expected u32",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"k":1.5})", "invalid type: floating point `1.5`, expected i32",
       "invalid type: floating point `1.5`, expected u32",
       "invalid type: floating point `1.5`, expected i64"},
      {R"({"k":3.0})", "invalid type: floating point `3.0`, expected i32",
       "invalid type: floating point `3.0`, expected u32",
       "invalid type: floating point `3.0`, expected i64"},
      {R"({"k":"7"})", "invalid type: string \"7\", expected i32",
       "invalid type: string \"7\", expected u32", "invalid type: string \"7\", expected i64"},
  };
  // Leaves "" unchanged so that success rows compare against an empty result.
  const auto wrap = [](const std::string& s) { return s.empty() ? s : inner(s); };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of<std::int32_t>(c.payload), wrap(c.i32)) << c.payload;
    EXPECT_EQ(error_of<std::uint32_t>(c.payload), wrap(c.u32)) << c.payload;
    EXPECT_EQ(error_of<std::int64_t>(c.payload), wrap(c.i64)) << c.payload;
  }
}

// Real readers accept integer JSON values. The boolean reader rejects 1 and "true". A list reports
// the first element that fails, here `2`. A pair is read as a 2-tuple: a short array reports its
// length, a long one says "fewer elements in array", and a non-array reports its type.
TEST(ReadArg, RealsBooleansListsPairs) {
  EXPECT_EQ(error_of<double>(R"({"k":3})"), "");
  EXPECT_EQ(error_of<float>(R"({"k":-0.25})"), "");
  EXPECT_EQ(error_of<double>(R"({"k":"1"})"), inner("invalid type: string \"1\", expected f64"));
  EXPECT_EQ(error_of<float>(R"({"k":null})"), inner("invalid type: null, expected f32"));
  EXPECT_EQ(error_of<bool>(R"({"k":1})"), inner("invalid type: integer `1`, expected a boolean"));
  EXPECT_EQ(error_of<bool>(R"({"k":"true"})"),
            inner("invalid type: string \"true\", expected a boolean"));
  EXPECT_EQ(error_of<std::vector<std::string>>(R"({"k":["a","b"]})"), "");
  EXPECT_EQ(error_of<std::vector<std::string>>(R"({"k":{"a":1}})"),
            inner("invalid type: map, expected a sequence"));
  EXPECT_EQ(error_of<std::vector<std::string>>(R"({"k":["a",2,3]})"),
            inner("invalid type: integer `2`, expected a string"));
  using P = std::pair<std::string, std::int32_t>;
  EXPECT_EQ(error_of<std::vector<P>>(R"({"k":[["a",1],["b",2]]})"), "");
  EXPECT_EQ(error_of<P>(R"({"k":["a"]})"), inner("invalid length 1, expected a tuple of size 2"));
  EXPECT_EQ(error_of<P>(R"({"k":[]})"), inner("invalid length 0, expected a tuple of size 2"));
  EXPECT_EQ(error_of<P>(R"({"k":["a",1,2]})"),
            inner("invalid length 3, expected fewer elements in array"));
  EXPECT_EQ(error_of<P>(R"({"k":"a"})"),
            inner("invalid type: string \"a\", expected a tuple of size 2"));
}

TEST(ReadArg, StringDescriptionEscapes) {
  EXPECT_EQ(error_of<std::int32_t>(R"({"k":"a\"b\\c\nd\te"})"),
            inner(R"(invalid type: string "a\"b\\c\nd\te", expected i32)"));
  EXPECT_EQ(error_of<std::int32_t>(R"({"k":"\u0001"})"),
            inner(R"(invalid type: string "\u{1}", expected i32)"));
}

// A null value and an absent key both read as nullopt. A present value of the wrong type is still
// refused, and the error names the inner type i32.
TEST(ReadArg, OptionalReadsAbsentAndNullAsNone) {
  Payload p;
  p.value = Json::parse(R"({"a":null,"c":"x"})");
  EXPECT_EQ(read_arg<std::optional<std::string>>("cmd", p, "a"), std::nullopt);
  EXPECT_EQ(read_arg<std::optional<std::string>>("cmd", p, "b"), std::nullopt);
  EXPECT_EQ(read_arg<std::optional<std::string>>("cmd", p, "c"), "x");
  EXPECT_EQ(error_of<std::optional<std::int32_t>>(R"({"k":"x"})"),
            inner("invalid type: string \"x\", expected i32"));
}

// A bytes payload has no keys, so even an optional read is refused rather than reading as nullopt.
// FAIL marks the test failed if no ArgError is thrown.
TEST(ReadArg, RawBytesPayload) {
  Payload p;
  p.raw_bytes = true;
  try {
    (void)read_arg<std::optional<std::string>>("upload", p, "data");
    FAIL();
  } catch (const ArgError& e) {
    EXPECT_STREQ(e.what(),
                 "invalid args `data` for command `upload`: command upload expected a value for key "
                 "data but the IPC call used a bytes payload");
  }
}

// An enumeration is read either from its tag string or from a map with exactly one key, the tag,
// here with a null value. An empty map or a two-key map is refused as a value error, and any other
// JSON type is refused as a type error.
TEST(ReadArg, EnumerationTable) {
  const std::vector<Case> cases = {
      {R"({"k":"app"})", ""},
      {R"({"k":{"feature":null}})", ""},
      {R"({"k":"App"})", "unknown variant `App`, expected one of `app`, `test`, `feature`"},
      {R"({"k":""})", "unknown variant ``, expected one of `app`, `test`, `feature`"},
      {R"({"k":{"nope":null}})", "unknown variant `nope`, expected one of `app`, `test`, `feature`"},
      {R"({"k":{}})", "invalid value: map, expected map with a single key"},
      {R"({"k":{"app":null,"test":null}})", "invalid value: map, expected map with a single key"},
      {R"({"k":5})", "invalid type: integer `5`, expected string or map"},
      {R"({"k":null})", "invalid type: null, expected string or map"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of<Kind>(c.payload), c.expected.empty() ? "" : inner(c.expected)) << c.payload;
  }
  EXPECT_EQ(error_of<Two>(R"({"k":"up"})"), inner("unknown variant `up`, expected `left` or `right`"));
  Payload p;
  p.value = Json::parse(R"({"k":{"test":null}})");
  // The map form yields the variant its single key names.
  EXPECT_EQ(read_arg<Kind>("cmd", p, "k"), Kind::Test);
}

// The object form ignores key order and extra keys, and a missing field is reported by its
// declared name, so `{}` names the first field, `name`. The array form needs the exact element
// count. In `[1,"b","c"]` the type of the first element is reported rather than the excess length,
// so elements are read before the length is checked.
TEST(ReadArg, RecordObjectAndArrayForms) {
  const std::vector<Case> cases = {
      {R"({"k":{"name":"a","color":"b"}})", ""},
      {R"({"k":{"color":"b","name":"a","extra":[1]}})", ""},
      {R"({"k":{"name":"a","colour":"b"}})", "missing field `color`"},
      {R"({"k":{}})", "missing field `name`"},
      {R"({"k":{"name":5}})", "invalid type: integer `5`, expected a string"},
      {R"({"k":{"name":null,"color":"b"}})", "invalid type: null, expected a string"},
      {R"({"k":["a","b"]})", ""},
      {R"({"k":["x"]})", "invalid length 1, expected struct Pair2 with 2 elements"},
      {R"({"k":[]})", "invalid length 0, expected struct Pair2 with 2 elements"},
      {R"({"k":["a","b","c"]})", "invalid length 3, expected fewer elements in array"},
      {R"({"k":[1,"b","c"]})", "invalid type: integer `1`, expected a string"},
      {R"({"k":"a"})", "invalid type: string \"a\", expected struct Pair2"},
      {R"({"k":null})", "invalid type: null, expected struct Pair2"},
      {R"({"k":7})", "invalid type: integer `7`, expected struct Pair2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of<Pair2>(c.payload), c.expected.empty() ? "" : inner(c.expected)) << c.payload;
  }
  // A one-element record uses the singular "element".
  EXPECT_EQ(error_of<One>(R"({"k":[]})"), inner("invalid length 0, expected struct One with 1 element"));
}

// Reads the same record from a short object (a), the array form with a null and an integer (b),
// and an object with an explicit null (c).
TEST(ReadArg, RecordOptionalFields) {
  Payload p;
  p.value = Json::parse(R"({"a":{"title":"t"},"b":["t",null,3],"c":{"title":"t","description":null}})");
  const auto a = read_arg<WithOptional>("cmd", p, "a");
  EXPECT_EQ(a.title, "t");
  EXPECT_FALSE(a.description);
  EXPECT_FALSE(a.priority);
  const auto b = read_arg<WithOptional>("cmd", p, "b");
  EXPECT_FALSE(b.description);
  EXPECT_EQ(b.priority, 3);
  EXPECT_FALSE(read_arg<WithOptional>("cmd", p, "c").description);
  // Even an optional field needs its place in the array form.
  EXPECT_EQ(error_of<WithOptional>(R"({"k":["t",null]})"),
            inner("invalid length 2, expected struct WithOptional with 3 elements"));
}

// Each element of `items` gets the same length and missing-field checks as a top-level Pair2, and
// the error text does not mention the position inside the list.
TEST(ReadArg, NestedRecordsFollowTheSameRules) {
  EXPECT_EQ(error_of<Nested>(R"({"k":{"label":"l","items":[["a","b"],{"name":"c","color":"d"}]}})"), "");
  EXPECT_EQ(error_of<Nested>(R"({"k":{"label":"l","items":[["a"]]}})"),
            inner("invalid length 1, expected struct Pair2 with 2 elements"));
  EXPECT_EQ(error_of<Nested>(R"({"k":{"label":"l","items":[{"name":"a"}]}})"),
            inner("missing field `color`"));
}

// Fields are written in declared order, an empty optional is written as null rather than left out,
// an enumeration is written as its tag, and a tuple is written as a plain array.
TEST(Encode, RecordsKeepDeclaredOrderAndWriteAbsentAsNull) {
  WithOptional w{"t", std::nullopt, 5};
  EXPECT_EQ(korva::ipc::to_json(w).dump(), R"({"title":"t","description":null,"priority":5})");
  Nested n{"l", {{"a", "b"}}};
  EXPECT_EQ(korva::ipc::to_json(n).dump(), R"({"label":"l","items":[{"name":"a","color":"b"}]})");
  EXPECT_EQ(korva::ipc::to_json(Kind::Feature).dump(), R"("feature")");
  EXPECT_EQ(korva::ipc::to_json(std::tuple<int, int, int>{1, 2, 3}).dump(), "[1,2,3]");
}

// Reads a record back from the object to_json produced, and again from an array of the same
// values.
TEST(Encode, RecordRoundTripsThroughBothForms) {
  const WithOptional w{"t", "d", std::nullopt};
  const Json obj = korva::ipc::to_json(w);
  const auto back = korva::ipc::from_json<WithOptional>(obj);
  EXPECT_EQ(back.title, "t");
  EXPECT_EQ(back.description, "d");
  EXPECT_FALSE(back.priority);
  Json arr = Json::array();
  // The array is built from the object's values in iteration order. Reading it succeeds only
  // because that order matches the declared field order.
  for (const auto& [k, v] : obj.items()) arr.push_back(v);
  EXPECT_EQ(korva::ipc::to_json(korva::ipc::from_json<WithOptional>(arr)), obj);
}

// float_text always writes a decimal point and never an exponent. For example, 3.0 keeps its ".0",
// 1e20 is written out in full as 21 digits plus ".0", and 1e-7 is written as 0.0000001.
TEST(FloatText, PlainDecimalWithPoint) {
  const std::vector<std::pair<double, std::string>> cases = {
      {1.5, "1.5"}, {3.0, "3.0"}, {-2.0, "-2.0"}, {0.1, "0.1"}, {1e20, "100000000000000000000.0"},
      {1e-7, "0.0000001"}};
  for (const auto& [d, s] : cases) EXPECT_EQ(korva::ipc::float_text(d), s);
}

}  // namespace
