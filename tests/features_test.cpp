// Features through the dispatcher, with the JSON the page sends.
#include <map>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "harness.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// Creates a feature through the object form with only app_id and name, and gives back the stored
// row; the test fails if the command errs.
Json new_feature(Backend& b, const std::string& app_id, const std::string& name) {
  return b.ok("create_feature", {{"newFeature", {{"app_id", app_id}, {"name", name}}}});
}

// The update carries only sort_order, so every other field of the feature keeps its value.
Json set_order(Backend& b, const Json& feature, int sort_order) {
  return b.ok("update_feature", {{"id", feature["id"]}, {"updates", {{"sort_order", sort_order}}}});
}

// name -> sort_order of an app's features.
std::map<std::string, int> positions(Backend& b, const std::string& app_id) {
  std::map<std::string, int> out;
  // The map is keyed by name, so two features with the same name would collapse into one entry;
  // the tests keep names unique within an app.
  for (const auto& f : b.ok("list_features_by_app", {{"appId", app_id}})) out[f["name"]] = f["sort_order"];
  return out;
}

TEST(Features, CreateFillsDefaultsAndPlacesAfterTheHighestPosition) {
  Backend b;
  const std::string app = new_app_id(b, "A");
  const Json f = new_feature(b, app, "search");
  // The whole row is compared through dump(), so the null description is checked along with every
  // other field; on a fresh row updated_at equals created_at.
  EXPECT_EQ(f.dump(), Json({{"id", f["id"]},
                            {"app_id", app},
                            {"name", "search"},
                            {"description", nullptr},
                            {"status", "planned"},
                            {"priority", "medium"},
                            {"sort_order", 0},
                            {"created_at", f["created_at"]},
                            {"updated_at", f["created_at"]}})
                          .dump());
  EXPECT_EQ(b.ok("get_feature", {{"id", f["id"]}}), f);

  set_order(b, f, 5);
  // After the first feature moves to 5, the next one lands at 5 + 1 = 6. It is sent in the
  // five-element array form (app_id, name, description, status, priority), and the null status and
  // priority fall back to planned and medium.
  const Json g = b.ok("create_feature", {{"newFeature", Json::array({app, "cart", "d", nullptr, nullptr})}});
  EXPECT_EQ(g["sort_order"], 6);
  EXPECT_EQ(g["description"], "d");
  EXPECT_EQ(g["status"], "planned");
  EXPECT_EQ(g["priority"], "medium");

  const Json h = b.ok("create_feature",
                      {{"newFeature", {{"app_id", app}, {"name", "h"}, {"status", ""}, {"priority", "high"}}}});
  // An empty status string is stored as given rather than replaced by the default; h lands at 7
  // because the highest position is now 6.
  EXPECT_EQ(h["status"], "");
  EXPECT_EQ(h["priority"], "high");
  EXPECT_EQ(h["sort_order"], 7);
  // Positions are per app.
  EXPECT_EQ(new_feature(b, new_app_id(b, "B"), "first")["sort_order"], 0);
}

TEST(Features, CreateAfterTheLargest32BitPositionIsRefusedAndStoresNothing) {
  Backend b;
  const std::string app = new_app_id(b, "A");
  // With the highest position at 2147483647, the next one would be 2147483648, which does not fit
  // an i32, so the create is refused.
  set_order(b, new_feature(b, app, "last"), 2147483647);
  EXPECT_EQ(b.err("create_feature", {{"newFeature", {{"app_id", app}, {"name", "one more"}}}}),
            "Validation error: no room for a new feature: the app's highest sort_order is 2147483647, "
            "the largest allowed is 2147483647");
  // The refused create left no row, so only the original feature remains.
  EXPECT_EQ(positions(b, app), (std::map<std::string, int>{{"last", 2147483647}}));

  // The position just below still leaves room for exactly one.
  const std::string other = new_app_id(b, "B");
  set_order(b, new_feature(b, other, "below"), 2147483646);
  // 2147483646 + 1 = 2147483647 still fits, so exactly one more feature is accepted.
  EXPECT_EQ(new_feature(b, other, "fits")["sort_order"], 2147483647);
}

TEST(Features, BadArgumentsMissingIdsAndUnknownAppsStoreNothing) {
  Backend b;
  // Decoding errors name both the argument and the command. The misspelled "nmae" is ignored and
  // reported as a missing name, and a four-element array is refused for a five-field record. The
  // unknown app passes decoding and then fails SQLite's foreign key check. sort_order must decode
  // as an i32, so 1.5 and 2147483648 are both refused.
  const std::vector<Refusal> cases = {
      {"create_feature", R"({"newFeature": {}})",
       "invalid args `newFeature` for command `create_feature`: missing field `app_id`"},
      {"create_feature", R"({"newFeature": {"app_id": "a", "nmae": "x"}})",
       "invalid args `newFeature` for command `create_feature`: missing field `name`"},
      {"create_feature", R"({"newFeature": ["a", "n", null, null]})",
       "invalid args `newFeature` for command `create_feature`: invalid length 4, expected struct NewFeature with 5 elements"},
      {"create_feature", R"({"newFeature": {"app_id": "no-such-app", "name": "f"}})",
       kForeignKeyFailed},
      {"update_feature", R"({"id": "x", "updates": {"sort_order": 1.5}})",
       "invalid args `updates` for command `update_feature`: invalid type: floating point `1.5`, expected i32"},
      {"update_feature", R"({"id": "x", "updates": {"sort_order": 2147483648}})",
       "invalid args `updates` for command `update_feature`: invalid value: integer `2147483648`, expected i32"},
      {"list_features", R"({"filter": null})",
       "invalid args `filter` for command `list_features`: invalid type: null, expected struct FeatureFilter"},
      {"list_features", "{}",
       "invalid args `filter` for command `list_features`: command list_features missing required key filter"},
      {"reorder_features", R"({"appId": "a", "featureIds": "x"})",
       "invalid args `featureIds` for command `reorder_features`: invalid type: string \"x\", expected a sequence"},
      {"reorder_features", R"({"appId": "a", "featureIds": ["x", 1]})",
       "invalid args `featureIds` for command `reorder_features`: invalid type: integer `1`, expected a string"},
      {"get_feature", R"({"id": "missing"})", "Entity not found: Feature with id missing"},
      {"update_feature", R"({"id": "missing", "updates": {"name": "n"}})",
       "Entity not found: Feature with id missing"},
      {"delete_feature", R"({"id": "missing"})", "Entity not found: Feature with id missing"},
  };
  expect_refusals(b, cases);
  // None of the refused requests stored a row, so an unfiltered list is empty.
  EXPECT_EQ(b.ok("list_features", {{"filter", Json::object()}}), Json::array());
}

TEST(Features, UpdateWritesPresentFieldsAndAlwaysTheTime) {
  Backend b;
  const Json f = b.ok(
      "create_feature",
      {{"newFeature", {{"app_id", new_app_id(b, "A")}, {"name", "f"}, {"description", "d"}}}});

  // An empty update still rewrites updated_at. That is the only field that changes, and as a
  // string it must sort after the old value.
  const Json same = b.ok("update_feature", {{"id", f["id"]}, {"updates", Json::object()}});
  Json expected = f;
  expected["updated_at"] = same["updated_at"];
  EXPECT_EQ(same, expected);
  EXPECT_GT(same["updated_at"].get<std::string>(), f["updated_at"].get<std::string>());

  const Json changed = b.ok(
      "update_feature",
      {{"id", f["id"]},
       {"updates", {{"description", nullptr}, {"status", "completed"}, {"priority", "low"}, {"sort_order", -3}}}});
  // A null description leaves the stored "d" in place, and sort_order accepts negative values.
  EXPECT_EQ(changed["description"], "d");
  EXPECT_EQ(changed["status"], "completed");
  EXPECT_EQ(changed["priority"], "low");
  EXPECT_EQ(changed["sort_order"], -3);
  EXPECT_EQ(b.ok("get_feature", {{"id", f["id"]}}), changed);
}

TEST(Features, ListFiltersAndComesInPositionOrder) {
  Backend b;
  const std::string a = new_app_id(b, "A");
  const std::string other = new_app_id(b, "B");
  const Json a0 = new_feature(b, a, "a0");
  new_feature(b, a, "a1");
  const Json b0 = new_feature(b, other, "b0");
  set_order(b, a0, 9);
  // Positions are now a1 = 1, b0 = 4 and a0 = 9, so an unfiltered list comes out as a1, b0, a0 in
  // ascending sort_order, across both apps.
  b.ok("update_feature", {{"id", b0["id"]}, {"updates", {{"status", "completed"}, {"sort_order", 4}}}});

  struct Case {
    Json filter;
    std::vector<std::string> names;
  };
  // A null app_id applies no filter. The array form sets both app_id and status, and no feature of
  // app a is completed, so that case matches nothing.
  const Case cases[] = {
      {Json::object(), {"a1", "b0", "a0"}},
      {{{"app_id", nullptr}}, {"a1", "b0", "a0"}},
      {{{"app_id", a}}, {"a1", "a0"}},
      {{{"app_id", "no-such-app"}}, {}},
      {{{"status", "completed"}}, {"b0"}},
      {Json::array({a, "completed"}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter.dump());
    EXPECT_EQ(values_of(b.ok("list_features", {{"filter", c.filter}}), "name"), c.names);
  }
  EXPECT_EQ(b.ok("list_features_by_app", {{"appId", a}}), b.ok("list_features", {{"filter", {{"app_id", a}}}}));
}

TEST(Features, ReorderGivesListPositionsWithOneTimeAndSkipsStrangers) {
  Backend b;
  const std::string app = new_app_id(b, "A");
  const std::string other = new_app_id(b, "B");
  const Json fa = new_feature(b, app, "a");
  const Json fb = new_feature(b, app, "b");
  const Json fc = new_feature(b, app, "c");
  const Json stranger = new_feature(b, other, "stranger");

  // An empty id list changes nothing, so the creation positions 0, 1 and 2 remain.
  EXPECT_TRUE(b.ok("reorder_features", {{"appId", app}, {"featureIds", Json::array()}}).is_null());
  EXPECT_EQ(positions(b, app), (std::map<std::string, int>{{"a", 0}, {"b", 1}, {"c", 2}}));

  // Each id gets its index in the list as its sort_order, which gives c 0, a 1 and b 2.
  EXPECT_TRUE(b.ok("reorder_features", {{"appId", app}, {"featureIds", {fc["id"], fa["id"], fb["id"]}}}).is_null());
  const Json listed = b.ok("list_features_by_app", {{"appId", app}});
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["name"], "c");
  EXPECT_EQ(listed[1]["name"], "a");
  EXPECT_EQ(listed[2]["name"], "b");
  // All rows written by one reorder share a single updated_at.
  EXPECT_EQ(listed[0]["updated_at"], listed[1]["updated_at"]);
  EXPECT_EQ(listed[1]["updated_at"], listed[2]["updated_at"]);

  // A repeated id ends at its last position; strangers use up theirs.
  b.ok("reorder_features",
       {{"appId", app}, {"featureIds", {fa["id"], stranger["id"], "no-such-id", fb["id"], fa["id"]}}});
  // The indices run a 0, stranger 1, no-such-id 2, b 3, a 4. a is written twice and ends at 4; c
  // is not named, so it keeps 0. The stranger belongs to another app and is left unchanged, and
  // the unknown id writes nothing, yet both still use up their index.
  EXPECT_EQ(positions(b, app), (std::map<std::string, int>{{"a", 4}, {"b", 3}, {"c", 0}}));
  EXPECT_EQ(b.ok("get_feature", {{"id", stranger["id"]}}), stranger);
}

TEST(Features, DeleteAnswersNullThenNotFound) {
  Backend b;
  const std::string app = new_app_id(b, "A");
  const Json f = new_feature(b, app, "f");
  EXPECT_TRUE(b.ok("delete_feature", {{"id", f["id"]}}).is_null());
  // Delete answers null on success; deleting the same id again reports not found. Once no feature
  // is left, the next one starts at 0.
  EXPECT_EQ(b.err("delete_feature", {{"id", f["id"]}}),
            "Entity not found: Feature with id " + f["id"].get<std::string>());
  // With no feature left the app starts again at 0.
  EXPECT_EQ(new_feature(b, app, "g")["sort_order"], 0);
}

}  // namespace
