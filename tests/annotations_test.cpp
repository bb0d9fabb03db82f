// Annotations of recordings through the dispatcher, with the JSON the page sends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "harness.h"
#include "media_fixtures.h"
#include "repositories/recording_repo.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// Builds the object form of a new annotation with only the fields the command requires; the title
// defaults to "n" where a test does not care about it.
Json note(const std::string& rec, std::int64_t at, const std::string& title = "n") {
  return {{"recording_id", rec}, {"timestamp_ms", at}, {"title", title}};
}

// Sends the fields under newAnnotation, the argument key that create_annotation reads.
Json create(Backend& b, const Json& fields) {
  return b.ok("create_annotation", {{"newAnnotation", fields}});
}

Json notes_of(Backend& b, const std::string& rec) {
  return b.ok("list_annotations", {{"recordingId", rec}});
}

// is_fixed given on create is dropped, so the answer has false. severity defaults to "info", the
// optional texts and links default to null, and updated_at equals created_at.
TEST(Annotations, CreateFillsTheDefaultsAndStoresAnyMoment) {
  Backend b;
  const std::string rec = make_recording(b);
  Json fields = note(rec, 1500, "Spinner hangs");
  fields["is_fixed"] = true;
  const Json a = create(b, fields);
  // Comparing the dumps of whole objects fails on any extra or missing member. id and created_at
  // are generated, so they are copied from the answer.
  EXPECT_EQ(a.dump(), Json({{"id", a["id"]},
                            {"recording_id", rec},
                            {"timestamp_ms", 1500},
                            {"title", "Spinner hangs"},
                            {"description", nullptr},
                            {"severity", "info"},
                            {"is_fixed", false},
                            {"issue_id", nullptr},
                            {"feature_id", nullptr},
                            {"created_at", a["created_at"]},
                            {"updated_at", a["created_at"]}})
                          .dump());
  // get_annotation returns exactly what create answered.
  EXPECT_EQ(b.ok("get_annotation", {{"id", a["id"]}}), a);

  // Moments are compared with nothing: before the start and past the end are kept.
  EXPECT_EQ(create(b, note(rec, -20))["timestamp_ms"], -20);
  // A moment beyond 32 bits round-trips unchanged.
  EXPECT_EQ(create(b, note(rec, 9'000'000'000'000))["timestamp_ms"], 9'000'000'000'000);

  const std::string issue = make_issue(b);
  const std::string feature = make_feature(b);
  // The array form lists the seven fields in declared order: recording_id, timestamp_ms, title,
  // description, severity, issue_id, feature_id. An empty severity is stored as given.
  const Json arr = b.ok("create_annotation",
                        {{"newAnnotation", Json::array({rec, 0, "", "d", "", issue, feature})}});
  EXPECT_EQ(arr["title"], "");
  EXPECT_EQ(arr["description"], "d");
  EXPECT_EQ(arr["severity"], "");
  EXPECT_EQ(arr["issue_id"], issue);
  EXPECT_EQ(arr["feature_id"], feature);
  Json null_severity = note(rec, 1);
  null_severity["severity"] = nullptr;
  // Only null falls back to "info", unlike the empty string above.
  EXPECT_EQ(create(b, null_severity)["severity"], "info");
}

// Each case must fail with exactly the shown text and leave the store unchanged; the final list
// check confirms only `kept` exists.
TEST(Annotations, BadArgumentsMissingRowsAndForeignKeysAreRefusedAndStoreNothing) {
  Backend b;
  const std::string rec = make_recording(b);
  const Json kept = create(b, note(rec, 10, "kept"));
  const std::string id = kept["id"];
  const std::string neu = "invalid args `newAnnotation` for command `create_annotation`: ";
  const std::string upd = "invalid args `updates` for command `update_annotation`: ";
  const std::string r = R"("recording_id": ")" + rec + R"(")";
  // Wrong types are named together with their value. A new annotation array needs exactly seven
  // elements and an update array six, with different messages for too few and too many.
  const std::vector<Refusal> cases = {
      {"create_annotation", "{}",
       neu + "command create_annotation missing required key newAnnotation"},
      {"create_annotation",
       R"({"newAnnotation": {)" + r + R"(, "timestamp_ms": 1500.5, "title": "t"}})",
       neu + "invalid type: floating point `1500.5`, expected i64"},
      {"create_annotation",
       R"({"newAnnotation": {)" + r + R"(, "timestamp_ms": "1500", "title": "t"}})",
       neu + "invalid type: string \"1500\", expected i64"},
      {"create_annotation",
       R"({"newAnnotation": {)" + r + R"(, "timestamp_ms": null, "title": "t"}})",
       neu + "invalid type: null, expected i64"},
      // Of several missing fields the first in declared order is named.
      {"create_annotation", R"({"newAnnotation": {"recordingId": "x"}})",
       neu + "missing field `recording_id`"},
      {"create_annotation", R"({"newAnnotation": {)" + r + "}}",
       neu + "missing field `timestamp_ms`"},
      {"create_annotation", R"({"newAnnotation": ["x", 1, "t", null, null, null]})",
       neu + "invalid length 6, expected struct NewAnnotation with 7 elements"},
      {"create_annotation", R"({"newAnnotation": ["x", 1, "t", null, null, null, null, null]})",
       neu + "invalid length 8, expected fewer elements in array"},
      {"update_annotation", R"({"id": ")" + id + R"(", "updates": {"is_fixed": "yes"}})",
       upd + "invalid type: string \"yes\", expected a boolean"},
      {"update_annotation", R"({"id": ")" + id + R"(", "updates": [null, null, null, null, null]})",
       upd + "invalid length 5, expected struct UpdateAnnotation with 6 elements"},
      {"list_annotations", "{}",
       "invalid args `recordingId` for command `list_annotations`: command list_annotations "
       "missing required key recordingId"},
      {"create_annotation",
       R"({"newAnnotation": {"recording_id": "no-rec", "timestamp_ms": 1, "title": "t"}})",
       "Entity not found: Recording with id no-rec"},
      {"get_annotation", R"({"id": "missing"})", "Entity not found: Annotation with id missing"},
      {"update_annotation", R"({"id": "missing", "updates": {"title": "x"}})",
       "Entity not found: Annotation with id missing"},
      {"delete_annotation", R"({"id": "missing"})", "Entity not found: Annotation with id missing"},
      {"create_annotation",
       R"({"newAnnotation": {)" + r +
           R"(, "timestamp_ms": 1, "title": "t", "issue_id": "no-issue"}})",
       kForeignKeyFailed},
      {"create_annotation",
       R"({"newAnnotation": {)" + r +
           R"(, "timestamp_ms": 1, "title": "t", "feature_id": "no-feature"}})",
       kForeignKeyFailed},
      {"update_annotation",
       R"({"id": ")" + id + R"(", "updates": {"title": "lost", "feature_id": "no-feature"}})",
       kForeignKeyFailed},
  };
  expect_refusals(b, cases);
  // The update with title "lost" failed on its feature link, so its title change was not stored
  // either.
  EXPECT_EQ(notes_of(b, rec), Json::array({kept}));
}

TEST(Annotations, UpdateChangesOnlyTheGivenFieldsAndAlwaysTheTime) {
  Backend b;
  const std::string rec = make_recording(b);
  const std::string other = make_recording(b, {}, "other");
  const std::string issue = make_issue(b);
  Json fields = note(rec, 700, "t");
  fields["issue_id"] = issue;
  const Json a = create(b, fields);
  // The pause makes the next updated_at differ, because even an empty update writes a new time.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // An empty updates object is accepted and changes only updated_at.
  const Json same = b.ok("update_annotation", {{"id", a["id"]}, {"updates", Json::object()}});
  Json expected = a;
  expected["updated_at"] = same["updated_at"];
  EXPECT_NE(same["updated_at"], a["updated_at"]);
  EXPECT_EQ(same, expected);

  const std::string feature = make_feature(b);
  // recording_id and timestamp_ms are sent to show that an update ignores them.
  const Json changed = b.ok("update_annotation", {{"id", a["id"]},
                                                  {"updates",
                                                   {{"title", "new"},
                                                    {"description", "d"},
                                                    {"severity", "error"},
                                                    {"is_fixed", true},
                                                    {"issue_id", nullptr},
                                                    {"feature_id", feature},
                                                    {"recording_id", other},
                                                    {"timestamp_ms", 1}}}});
  EXPECT_EQ(changed["title"], "new");
  EXPECT_EQ(changed["description"], "d");
  EXPECT_EQ(changed["severity"], "error");
  EXPECT_EQ(changed["is_fixed"], true);
  EXPECT_EQ(changed["issue_id"], issue);  // null keeps the stored link
  EXPECT_EQ(changed["feature_id"], feature);
  EXPECT_EQ(changed["recording_id"], rec);  // never moves to another recording
  EXPECT_EQ(changed["timestamp_ms"], 700);  // nor to another moment

  // The update array's fourth element is is_fixed. Nulls keep the stored values, so false clears
  // the flag while the title stays "new".
  const Json unfixed =
      b.ok("update_annotation",
           {{"id", a["id"]},
            {"updates", Json::array({nullptr, nullptr, nullptr, false, nullptr, nullptr})}});
  EXPECT_EQ(unfixed["is_fixed"], false);
  EXPECT_EQ(unfixed["title"], "new");
}

TEST(Annotations, ListIsByMomentAndDeleteAnswersNotFoundTheSecondTime) {
  Backend b;
  const std::string rec = make_recording(b);
  const std::string other = make_recording(b, {}, "other");
  create(b, note(rec, 5000, "five"));
  const Json one = create(b, note(rec, 1000, "one"));
  create(b, note(rec, 3000, "three"));
  create(b, note(other, 2000, "elsewhere"));
  // Notes come sorted by timestamp_ms, not by creation order, and only for the recording asked
  // for.
  EXPECT_EQ(values_of(notes_of(b, rec), "title"),
            (std::vector<std::string>{"one", "three", "five"}));
  // An unknown recording gives an empty list, not an error.
  EXPECT_EQ(notes_of(b, "no-rec"), Json::array());

  const std::string id = one["id"];
  // Deleting answers null; the second delete finds nothing.
  EXPECT_EQ(b.ok("delete_annotation", {{"id", id}}), nullptr);
  EXPECT_EQ(b.err("delete_annotation", {{"id", id}}), "Entity not found: Annotation with id " + id);
  EXPECT_EQ(values_of(notes_of(b, rec), "title"), (std::vector<std::string>{"three", "five"}));
  EXPECT_EQ(values_of(notes_of(b, other), "title"), (std::vector<std::string>{"elsewhere"}));
}

TEST(Annotations, DeletingALinkedIssueOrFeatureClearsOnlyTheLink) {
  Backend b;
  const std::string rec = make_recording(b);
  const std::string issue = make_issue(b);
  const std::string feature = make_feature(b);
  Json fields = note(rec, 1, "linked");
  fields["issue_id"] = issue;
  fields["feature_id"] = feature;
  const Json a = create(b, fields);

  // Deleting the issue clears only the link; every other field, updated_at included, stays as
  // created.
  b.ok("delete_issue", {{"id", issue}});
  Json expected = a;
  expected["issue_id"] = nullptr;
  EXPECT_EQ(b.ok("get_annotation", {{"id", a["id"]}}), expected);
  b.ok("delete_feature", {{"id", feature}});
  expected["feature_id"] = nullptr;
  EXPECT_EQ(b.ok("get_annotation", {{"id", a["id"]}}), expected);
}

TEST(Annotations, ARowWithoutTheFixedFlagReadsAsNotFixed) {
  Backend b;
  const std::string rec = make_recording(b);
  const Json a = create(b, note(rec, 1, "old shape"));
  b.ok("update_annotation", {{"id", a["id"]}, {"updates", {{"is_fixed", true}}}});
  // The SELECT leaves out the is_fixed column. The flag was set to true just before, so reading
  // false shows that a missing column maps to not fixed, while the selected fields still map.
  const auto row = b.repo<korva::RecordingRepo>().pool->fetch_one<korva::Annotation>(
      "SELECT id, recording_id, timestamp_ms, title, description, severity, issue_id, "
      "feature_id, created_at, updated_at FROM annotations");
  EXPECT_FALSE(row.is_fixed);
  EXPECT_EQ(row.timestamp_ms, 1);
}

}  // namespace
