// Records declared once, used three ways: decoding from a JSON object or array,
// encoding to a JSON object in declared field order, and (src/db) reading a row
// by column name.
//
//   struct NewTag { std::string name; std::string color; };
//   KORVA_RECORD(NewTag, name, color)
//
// KORVA_RECORD goes in the namespace of the type, right after it. Enumerations
// declare their value names with KORVA_ENUM(Type, {Type::A, "a"}, ...).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ipc/json.h"
#include "ipc/pp.h"

namespace korva::ipc {

// Pairs a field's JSON key with its member pointer. The type alias lets codecs choose Codec<M>
// without needing a value.
template <class C, class M>
struct FieldDesc {
  using type = M;
  std::string_view name;
  M C::*ptr;
};

// Holds the record name and one FieldDesc per field in declared order; T serves only as a tag.
template <class T, class... Fields>
struct RecordDesc {
  std::string_view name;
  std::tuple<Fields...> fields;
};

template <class T, class... Fields>
constexpr RecordDesc<T, Fields...> make_record_desc(std::string_view name, Fields... f) {
  return {name, std::tuple<Fields...>(f...)};
}

// A type counts as a record when argument-dependent lookup finds the korva_describe that
// KORVA_RECORD defines, which is why the macro must sit in the type's namespace.
template <class T>
concept Record = requires { korva_describe(static_cast<const T*>(nullptr)); };

template <class T>
concept Enumeration = requires { korva_enum_names(static_cast<const T*>(nullptr)); };

template <class T>
constexpr auto describe() {
  return korva_describe(static_cast<const T*>(nullptr));
}

template <class T>
constexpr std::size_t field_count() {
  // The count comes from the tuple type, so it is a compile-time constant that the array decoding
  // uses in constexpr.
  return std::tuple_size_v<decltype(describe<T>().fields)>;
}

template <class T>
constexpr std::string_view record_name() {
  return describe<T>().name;
}

// Calls f(field_desc) for every field of T in declared order.
template <class T, class F>
constexpr void for_each_field(F&& f) {
  // A comma fold over the tuple calls f in declared order, and encode relies on that order for
  // JSON member order.
  std::apply([&](const auto&... fd) { (f(fd), ...); }, describe<T>().fields);
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
inline constexpr bool is_optional_v = is_optional<T>::value;

template <class E>
using EnumEntry = std::pair<E, std::string_view>;

template <class E>
constexpr auto enum_names() {
  return korva_enum_names(static_cast<const E*>(nullptr));
}

// Linear search. A value with no entry gives an empty view, which encode would then send as "".
template <class E>
std::string_view enum_name(E value) {
  for (const auto& [v, n] : enum_names<E>()) {
    if (v == value) return n;
  }
  return {};
}

// Matching is exact. If two entries share a name, the first one listed wins.
template <class E>
std::optional<E> enum_from_name(std::string_view name) {
  for (const auto& [v, n] : enum_names<E>()) {
    if (n == name) return v;
  }
  return std::nullopt;
}

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of_text(const std::vector<std::string_view>& names);

// A text argument whose expected-type description is "a borrowed string".
struct BorrowedString {
  // Decodes and encodes exactly like std::string; only the expected-type text differs.
  std::string value;
};

// The primary template is left undefined. The Enable slot lets the enable_if partial
// specialisations below select integers, floating types, enumerations and records.
template <class T, class Enable = void>
struct Codec;

template <>
struct Codec<std::string> {
  static std::string expected() { return "a string"; }
  static std::string decode(const Json& j) {
    if (!j.is_string()) fail_type(j, expected());
    return j.get<std::string>();
  }
  static Json encode(const std::string& v) { return v; }
};

template <>
struct Codec<BorrowedString> {
  static std::string expected() { return "a borrowed string"; }
  static BorrowedString decode(const Json& j) {
    if (!j.is_string()) fail_type(j, expected());
    return {j.get<std::string>()};
  }
  static Json encode(const BorrowedString& v) { return v.value; }
};

template <>
struct Codec<bool> {
  static std::string expected() { return "a boolean"; }
  static bool decode(const Json& j) {
    if (!j.is_boolean()) fail_type(j, expected());
    return j.get<bool>();
  }
  static Json encode(bool v) { return v; }
};

template <class I>
constexpr const char* int_name() {
  if constexpr (std::is_same_v<I, std::int32_t>) return "i32";
  if constexpr (std::is_same_v<I, std::uint32_t>) return "u32";
  if constexpr (std::is_same_v<I, std::int64_t>) return "i64";
  if constexpr (std::is_same_v<I, std::uint64_t>) return "u64";
  return "integer";
}

// bool is integral but is excluded so that its own codec applies.
template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static std::string expected() { return int_name<I>(); }
  static I decode(const Json& j) {
    // Parsed non-negative integers can arrive as unsigned, so this branch only checks the upper
    // bound: 3000000000 for i32 fails with "invalid value: integer `3000000000`, expected i32".
    if (j.is_number_unsigned()) {
      const auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
        fail_value(fmt::format("integer `{}`", v), expected());
      }
      return static_cast<I>(v);
    }
    if (j.is_number_integer()) {
      const auto v = j.get<std::int64_t>();
      // Only negative values reach this point for unsigned targets, so for u32 any value such as
      // -1 fails the v < 0 test.
      if constexpr (std::is_unsigned_v<I>) {
        if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<I>::max()) {
          fail_value(fmt::format("integer `{}`", v), expected());
        }
      } else {
        if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<I>::max())) {
          fail_value(fmt::format("integer `{}`", v), expected());
        }
      }
      return static_cast<I>(v);
    }
    // fail_type is [[noreturn]], so no return statement is needed after it.
    fail_type(j, expected());
  }
  static Json encode(I v) { return v; }
};

template <class F>
struct Codec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static std::string expected() { return std::is_same_v<F, float> ? "f32" : "f64"; }
  static F decode(const Json& j) {
    // Integer JSON is accepted too and converted through double; for f32 the final narrowing can
    // lose precision.
    if (!j.is_number()) fail_type(j, expected());
    return static_cast<F>(j.get<double>());
  }
  static Json encode(F v) { return static_cast<double>(v); }
};

// Any JSON value, passed through unchanged.
template <>
struct Codec<Json> {
  static std::string expected() { return "any valid JSON value"; }
  static Json decode(const Json& j) { return j; }
  static Json encode(const Json& v) { return v; }
};

template <class T>
struct Codec<std::optional<T>> {
  static std::string expected() { return "option"; }
  static std::optional<T> decode(const Json& j) {
    // Only an explicit null gives none here. An absent key is handled by read_arg and by record
    // decoding.
    if (j.is_null()) return std::nullopt;
    return Codec<T>::decode(j);
  }
  static Json encode(const std::optional<T>& v) {
    if (!v) return nullptr;
    return Codec<T>::encode(*v);
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static std::string expected() { return "a sequence"; }
  static std::vector<T> decode(const Json& j) {
    if (!j.is_array()) fail_type(j, expected());
    std::vector<T> out;
    out.reserve(j.size());
    // Elements decode in order, and the first failing element's error propagates unchanged,
    // without its index.
    for (const auto& e : j) out.push_back(Codec<T>::decode(e));
    return out;
  }
  static Json encode(const std::vector<T>& v) {
    Json arr = Json::array();
    for (const auto& e : v) arr.push_back(Codec<T>::encode(e));
    return arr;
  }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
  static std::string expected() { return "a tuple of size 2"; }
  static std::pair<A, B> decode(const Json& j) {
    if (!j.is_array()) fail_type(j, expected());
    // Fewer than two elements fail before decoding. Extra elements are reported only after both
    // leading elements have decoded, so a type error in element 0 or 1 takes precedence over the
    // length error.
    if (j.size() < 2) fail_length(j.size(), expected());
    std::pair<A, B> out{Codec<A>::decode(j[0]), Codec<B>::decode(j[1])};
    if (j.size() > 2) fail_length(j.size(), "fewer elements in array");
    return out;
  }
  static Json encode(const std::pair<A, B>& v) {
    return Json::array({Codec<A>::encode(v.first), Codec<B>::encode(v.second)});
  }
};

// Encode only: with no decode or expected, tuples can be sent but not read as arguments.
template <class... Ts>
struct Codec<std::tuple<Ts...>> {
  static Json encode(const std::tuple<Ts...>& v) {
    Json arr = Json::array();
    std::apply([&](const auto&... e) { (arr.push_back(Codec<std::decay_t<decltype(e)>>::encode(e)), ...); },
               v);
    return arr;
  }
};

template <class E>
struct Codec<E, std::enable_if_t<Enumeration<E>>> {
  static std::string expected() { return "string or map"; }
  static std::string variants_text() {
    std::vector<std::string_view> names;
    for (const auto& [v, n] : enum_names<E>()) names.push_back(n);
    return one_of_text(names);
  }
  static E by_name(const std::string& name) {
    if (auto v = enum_from_name<E>(name)) return *v;
    throw DecodeError(fmt::format("unknown variant `{}`, expected {}", name, variants_text()));
  }
  // Accepts "a" or {"a": null}. {"a": 1} fails with "invalid type: integer `1`, expected unit
  // variant", while {} or a two-key map fails as an invalid value.
  static E decode(const Json& j) {
    if (j.is_string()) return by_name(j.get<std::string>());
    if (j.is_object()) {
      if (j.size() != 1) fail_value("map", "map with a single key");
      const auto it = j.begin();
      const E v = by_name(it.key());
      if (!it.value().is_null()) fail_type(it.value(), "unit variant");
      return v;
    }
    fail_type(j, expected());
  }
  // Encoding always writes the plain name string, never the map form.
  static Json encode(E v) { return std::string(enum_name(v)); }
};

template <class T>
struct Codec<T, std::enable_if_t<Record<T>>> {
  static std::string expected() { return fmt::format("struct {}", record_name<T>()); }

  static T decode(const Json& j) {
    // T must be default-constructible. Fields absent from the JSON keep their default values.
    T out{};
    if (j.is_object()) {
      // The first pass decodes the present fields in declared order, so a type error in any field
      // is reported before a missing-field error.
      for_each_field<T>([&](const auto& fd) {
        using M = typename std::decay_t<decltype(fd)>::type;
        const auto it = j.find(std::string(fd.name));
        if (it == j.end()) return;
        if constexpr (is_optional_v<M>) {
          // A null optional field is skipped and keeps its default.
          if (it->is_null()) return;
        }
        out.*(fd.ptr) = Codec<M>::decode(*it);
      });
      // The second pass throws for the first missing required field in declared order. A required
      // field present as null goes to its own codec instead.
      for_each_field<T>([&](const auto& fd) {
        using M = typename std::decay_t<decltype(fd)>::type;
        if constexpr (!is_optional_v<M>) {
          if (!j.contains(std::string(fd.name))) {
            throw DecodeError(fmt::format("missing field `{}`", fd.name));
          }
        }
      });
      return out;
    }
    // The array form is positional: ["x", "#fff"] for NewTag sets name, then color. One element
    // fails at index 1 with "invalid length 1, expected struct NewTag with 2 elements". Too many
    // elements fail only after every field has decoded.
    if (j.is_array()) {
      constexpr std::size_t n = field_count<T>();
      std::size_t i = 0;
      for_each_field<T>([&](const auto& fd) {
        using M = typename std::decay_t<decltype(fd)>::type;
        if (i >= j.size()) {
          fail_length(j.size(), fmt::format("struct {} with {} element{}", record_name<T>(), n,
                                            n == 1 ? "" : "s"));
        }
        out.*(fd.ptr) = Codec<M>::decode(j[i]);
        ++i;
      });
      if (j.size() > n) fail_length(j.size(), "fewer elements in array");
      return out;
    }
    fail_type(j, expected());
  }

  static Json encode(const T& v) {
    Json obj = Json::object();
    // Writes every field in declared order, with an optional that is none written as null;
    // ordered_json keeps that order.
    for_each_field<T>([&](const auto& fd) {
      using M = typename std::decay_t<decltype(fd)>::type;
      obj[std::string(fd.name)] = Codec<M>::encode(v.*(fd.ptr));
    });
    return obj;
  }
};

template <class T>
Json to_json(const T& v) {
  return Codec<T>::encode(v);
}

// A non-template overload that sends C strings as JSON strings.
inline Json to_json(const char* s) { return std::string(s); }

template <class T>
T from_json(const Json& j) {
  return Codec<T>::decode(j);
}

}  // namespace korva::ipc

// #m gives the JSON key, and decltype(Type::m) gives the declared member type.
#define KORVA_FIELD_DESC_(Type, m) ::korva::ipc::FieldDesc<Type, decltype(Type::m)>{#m, &Type::m}

// #Type becomes the record name seen in messages such as "struct NewTag".
#define KORVA_RECORD(Type, ...)                                                          \
  constexpr auto korva_describe(const Type*) {                                           \
    return ::korva::ipc::make_record_desc<Type>(                                         \
        #Type, KORVA_PP_FOR_EACH(KORVA_FIELD_DESC_, Type, __VA_ARGS__));                 \
  }

// The entries become a std::array of (value, name) pairs in the given order, which is also the
// order variants_text lists them in.
#define KORVA_ENUM(Type, ...)                                                            \
  constexpr auto korva_enum_names(const Type*) {                                         \
    return std::to_array<::korva::ipc::EnumEntry<Type>>({__VA_ARGS__});                  \
  }
