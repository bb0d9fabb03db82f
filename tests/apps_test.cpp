// Apps through the dispatcher, with the JSON the page sends.
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "harness.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// Wraps the fields in the `newApp` key that create_app reads, and answers that command's reply,
// which the tests treat as the stored record.
Json new_app(Backend& b, const Json& fields) { return b.ok("create_app", {{"newApp", fields}}); }

// Collects names into a set so that list checks ignore order; two apps with the same name would
// count once.
std::set<std::string> names_of(const Json& apps) {
  std::set<std::string> out;
  for (const auto& a : apps) out.insert(a["name"].get<std::string>());
  return out;
}

TEST(Apps, CreateAnswersTheStoredRecordInBothInputForms) {
  Backend b;
  const Json a = new_app(b, {{"name", "Shop"}});
  // The expected record shows that absent optional fields come back as nulls rather than being
  // left out, and that a fresh record's updated_at equals its created_at.
  EXPECT_EQ(a.dump(), Json({{"id", a["id"]},
                            {"name", "Shop"},
                            {"description", nullptr},
                            {"requirements", nullptr},
                            {"icon_path", nullptr},
                            {"created_at", a["created_at"]},
                            {"updated_at", a["created_at"]}})
                          .dump());
  // The id must be a lowercase version-4 UUID: the digit 4 opening the third group is the version,
  // and the [89ab] opening the fourth group is the variant.
  EXPECT_TRUE(std::regex_match(a["id"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(b.ok("get_app", {{"id", a["id"]}}), a);

  // The array form gives the NewApp fields by position: here name first, description second and
  // requirements third, with the fourth left null.
  const Json c = b.ok("create_app", Json::parse(R"({"newApp": ["Cart", null, "must pay", null]})"));
  EXPECT_EQ(c["name"], "Cart");
  EXPECT_TRUE(c["description"].is_null());
  EXPECT_EQ(c["requirements"], "must pay");
  EXPECT_NE(c["id"], a["id"]);

  // An empty name is accepted, and the icon path is stored as given without any check that such a
  // file exists.
  EXPECT_EQ(new_app(b, {{"name", ""}, {"icon_path", "/no/such/icon.png"}})["icon_path"],
            "/no/such/icon.png");
  // Three creates succeeded (Shop, Cart and the unnamed one), so the count is 3.
  EXPECT_EQ(b.ok("count_apps"), 3);
}

TEST(Apps, BadArgumentsAndMissingIdsAreRefusedAndStoreNothing) {
  Backend b;
  // Each case holds a command, its raw JSON arguments and the exact error text. Keys match
  // case-sensitively, so "NewApp" counts as missing. The array form needs exactly four elements. A
  // limit must fit a signed 32-bit integer: 3000000000 is above 2147483647 and 1.5 is not an
  // integer. A well-formed id that matches no row gives the not-found text instead.
  const std::vector<Refusal> cases = {
      {"create_app", "{}",
       "invalid args `newApp` for command `create_app`: command create_app missing required key newApp"},
      {"create_app", R"({"NewApp": {"name": "x"}})",
       "invalid args `newApp` for command `create_app`: command create_app missing required key newApp"},
      {"create_app", R"({"newApp": {"description": "d"}})",
       "invalid args `newApp` for command `create_app`: missing field `name`"},
      {"create_app", R"({"newApp": {"name": null}})",
       "invalid args `newApp` for command `create_app`: invalid type: null, expected a string"},
      {"create_app", R"({"newApp": ["x"]})",
       "invalid args `newApp` for command `create_app`: invalid length 1, expected struct NewApp with 4 elements"},
      {"create_app", R"({"newApp": ["x", null, null, null, null]})",
       "invalid args `newApp` for command `create_app`: invalid length 5, expected fewer elements in array"},
      {"create_app", R"({"newApp": "x"})",
       "invalid args `newApp` for command `create_app`: invalid type: string \"x\", expected struct NewApp"},
      {"get_app", R"({"id": 5})",
       "invalid args `id` for command `get_app`: invalid type: integer `5`, expected a string"},
      {"list_apps", "{}",
       "invalid args `filter` for command `list_apps`: command list_apps missing required key filter"},
      {"list_apps", R"({"filter": null})",
       "invalid args `filter` for command `list_apps`: invalid type: null, expected struct AppFilter"},
      {"list_apps", R"({"filter": {"limit": 1.5}})",
       "invalid args `filter` for command `list_apps`: invalid type: floating point `1.5`, expected i32"},
      {"list_apps", R"({"filter": {"limit": 3000000000}})",
       "invalid args `filter` for command `list_apps`: invalid value: integer `3000000000`, expected i32"},
      {"list_apps", R"({"filter": [null]})",
       "invalid args `filter` for command `list_apps`: invalid length 1, expected struct AppFilter with 2 elements"},
      {"update_app", R"({"id": 1, "updates": 2})",
       "invalid args `id` for command `update_app`: invalid type: integer `1`, expected a string"},
      {"update_app", R"({"id": "x"})",
       "invalid args `updates` for command `update_app`: command update_app missing required key updates"},
      {"update_app", R"({"id": "x", "updates": [null]})",
       "invalid args `updates` for command `update_app`: invalid length 1, expected struct UpdateApp with 4 elements"},
      {"get_app", R"({"id": "missing"})", "Entity not found: App with id missing"},
      {"update_app", R"({"id": "missing", "updates": {"name": "n"}})",
       "Entity not found: App with id missing"},
      {"delete_app", R"({"id": "missing"})", "Entity not found: App with id missing"},
  };
  expect_refusals(b, cases);
  // After every refusal nothing was stored: the count is 0 and an empty filter lists no apps.
  EXPECT_EQ(b.ok("count_apps"), 0);
  EXPECT_EQ(b.ok("list_apps", {{"filter", Json::object()}}), Json::array());
}

TEST(Apps, IdsCompareExactly) {
  Backend b;
  const std::string id = new_app(b, {{"name", "A"}})["id"];
  std::string upper = id;
  // The cast to unsigned char keeps std::toupper defined for every byte value.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Uppercasing the hex digits gives a different string, and the lookup does no case folding, so
  // the app is not found.
  EXPECT_EQ(b.err("get_app", {{"id", upper}}), "Entity not found: App with id " + upper);
}

TEST(Apps, ListSearchesNameAndDescriptionWithWildcardsAndWritesTheLimit) {
  Backend b;
  new_app(b, {{"name", "ABC"}});
  new_app(b, {{"name", "axc"}});
  new_app(b, {{"name", "Plain"}});
  new_app(b, {{"name", "Desc"}, {"description", "a hidden term"}});
  new_app(b, {{"name", "Req"}, {"requirements", "only-here"}});
  const std::set<std::string> all = {"ABC", "axc", "Plain", "Desc", "Req"};

  struct Case {
    const char* filter;
    std::set<std::string> names;
  };
  // Search is a LIKE-style pattern tried on name and description but not on requirements. "%"
  // matches everything and "_" matches one character, so "a_c" finds ABC and axc. Case is ignored,
  // so "HIDDEN" finds "a hidden term". A limit of 0 gives nothing and -1 gives no limit. Nulls act
  // like absent keys, the array form is [search, limit], and unknown keys are ignored. With limit
  // 1, "a_c" yields axc, the newer of its two matches.
  const Case cases[] = {
      {"{}", all},
      {R"({"search": ""})", all},
      {R"({"search": "%"})", all},
      {R"({"search": "a_c"})", {"ABC", "axc"}},
      {R"({"search": "HIDDEN"})", {"Desc"}},
      {R"({"search": "only-here"})", {}},
      {R"({"limit": 0})", {}},
      {R"({"limit": -1})", all},
      {R"({"search": null, "limit": null})", all},
      {R"([null, -1])", all},
      {R"({"search": "a_c", "limit": 1, "other": true})", {"axc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(names_of(b.ok("list_apps", {{"filter", Json::parse(c.filter)}})), c.names);
  }
}

TEST(Apps, ListComesMostRecentlyUpdatedFirst) {
  Backend b;
  const Json first = new_app(b, {{"name", "first"}});
  new_app(b, {{"name", "second"}});
  new_app(b, {{"name", "third"}});
  auto order = [&](const Json& filter) {
    std::vector<std::string> names;
    for (const auto& a : b.ok("list_apps", {{"filter", filter}})) names.push_back(a["name"]);
    return names;
  };
  EXPECT_EQ(order(Json::object()), (std::vector<std::string>{"third", "second", "first"}));
  // An update with no fields still moves updated_at, so "first" jumps to the front of the list.
  b.ok("update_app", {{"id", first["id"]}, {"updates", Json::object()}});
  EXPECT_EQ(order(Json::object()), (std::vector<std::string>{"first", "third", "second"}));
  // The limit is applied after ordering, so the two most recently updated apps are kept.
  EXPECT_EQ(order({{"limit", 2}}), (std::vector<std::string>{"first", "third"}));
}

TEST(Apps, UpdateWritesPresentFieldsAndNeverClearsOne) {
  Backend b;
  const Json a = new_app(b, {{"name", "A"}, {"description", "d"}, {"requirements", "r"}});

  const Json same = b.ok("update_app", {{"id", a["id"]}, {"updates", Json::object()}});
  Json expected = a;
  expected["updated_at"] = same["updated_at"];
  EXPECT_EQ(same, expected);
  // Timestamps are compared as strings, so this relies on their text format sorting in time order.
  EXPECT_GT(same["updated_at"].get<std::string>(), a["updated_at"].get<std::string>());
  EXPECT_EQ(same["created_at"], a["created_at"]);

  // A null description in updates means "leave unchanged", so the stored "d" stays, while
  // icon_path is written.
  const Json kept = b.ok("update_app", Json::parse(R"({"id": ")" + a["id"].get<std::string>() +
                                                   R"(", "updates": {"description": null, "icon_path": "i"}})"));
  EXPECT_EQ(kept["description"], "d");
  EXPECT_EQ(kept["icon_path"], "i");

  // In the array form, position 1 is name and position 2 is description. The empty string is
  // written as a value, while the nulls keep requirements at "r".
  const Json emptied =
      b.ok("update_app", {{"id", a["id"]}, {"updates", Json::array({"B", "", nullptr, nullptr})}});
  EXPECT_EQ(emptied["name"], "B");
  EXPECT_EQ(emptied["description"], "");
  EXPECT_EQ(emptied["requirements"], "r");
  EXPECT_EQ(b.ok("get_app", {{"id", a["id"]}}), emptied);
}

TEST(Apps, DeleteTakesTheAppsTestsAndFeaturesWithIt) {
  Backend b;
  const Json a = new_app(b, {{"name", "A"}});
  const Json other = new_app(b, {{"name", "Other"}});
  const Json t = b.ok("create_test", {{"newTest", {{"app_id", a["id"]}, {"name", "t"}}}});
  b.ok("create_feature", {{"newFeature", {{"app_id", a["id"]}, {"name", "f"}}}});
  b.ok("create_feature", {{"newFeature", {{"app_id", other["id"]}, {"name", "kept"}}}});

  // delete_app replies null on success. Repeating the call finds no app and is refused.
  EXPECT_TRUE(b.ok("delete_app", {{"id", a["id"]}}).is_null());
  EXPECT_EQ(b.err("delete_app", {{"id", a["id"]}}), "Entity not found: App with id " + a["id"].get<std::string>());
  // The app's test goes with it. Only the feature of the other app remains, so exactly one feature
  // is listed.
  EXPECT_EQ(b.err("get_test", {{"id", t["id"]}}), "Entity not found: Test with id " + t["id"].get<std::string>());
  EXPECT_EQ(b.ok("list_features", {{"filter", Json::object()}}).size(), 1u);
  EXPECT_EQ(b.ok("list_tests", {{"filter", Json::object()}}), Json::array());
  // count_apps never reads its payload, whatever it is.
  EXPECT_EQ(b.ok("count_apps", Json::array({1, 2})), 1);
  // With only "Other" left, the count seen through call_bytes is 1.
  EXPECT_EQ(b.call_bytes("count_apps").value, 1);
}

}  // namespace
