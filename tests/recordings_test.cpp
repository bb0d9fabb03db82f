// Recording records through the dispatcher, with the JSON the page sends, and
// the plain repository functions that capture and rendering call.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

// Sends the fields under `newRecording` and returns the successful reply value.
Json create(Backend& b, const Json& fields) {
  return b.ok("create_recording", {{"newRecording", fields}});
}

// Sends a filter under `filter` and returns the listed recordings.
Json list(Backend& b, const Json& filter) { return b.ok("list_recordings", {{"filter", filter}}); }

// The given status is ignored and a new recording always starts "ready" with no paths, no duration
// and watch progress 0. The key `testId` is not a field, so test_id stays null.
TEST(Recordings, CreateStartsReadyWithNoFilesInBothInputForms) {
  Backend b;
  const Json r = create(b, {{"name", "Checkout run"}, {"status", "completed"}, {"testId", "x"}});
  EXPECT_EQ(r.dump(), Json({{"id", r["id"]},
                            {"app_id", nullptr},
                            {"test_id", nullptr},
                            {"name", "Checkout run"},
                            {"status", "ready"},
                            {"recording_path", nullptr},
                            {"webcam_path", nullptr},
                            {"duration_ms", nullptr},
                            {"thumbnail_path", nullptr},
                            {"watch_progress_ms", 0},
                            {"created_at", r["created_at"]},
                            {"updated_at", r["created_at"]}})
                          .dump());
  EXPECT_EQ(b.ok("get_recording", {{"id", r["id"]}}), r);

  const std::string test = make_test(b);
  const std::string app = b.ok("get_test", {{"id", test}})["app_id"];
  // Array form order: app_id, test_id, name; an empty name is accepted.
  const Json arr = b.ok("create_recording", {{"newRecording", Json::array({app, test, ""})}});
  EXPECT_EQ(arr["app_id"], app);
  EXPECT_EQ(arr["test_id"], test);
  EXPECT_EQ(arr["name"], "");
  EXPECT_EQ(
      b.ok("create_recording", {{"newRecording", Json::array({nullptr, nullptr, "n"})}})["name"],
      "n");
}

// Whole-valued floats, numeric strings and 9223372036854775808 (one past the i64 maximum) are
// refused for the millisecond fields. Afterwards the list holds only `kept`.
TEST(Recordings, BadArgumentsMissingRowsAndForeignKeysAreRefusedAndStoreNothing) {
  Backend b;
  const Json kept = create(b, {{"name", "kept"}});
  const std::string id = kept["id"];
  const std::string neu = "invalid args `newRecording` for command `create_recording`: ";
  const std::string upd = "invalid args `updates` for command `update_recording`: ";
  const std::string fil = "invalid args `filter` for command `list_recordings`: ";
  const std::vector<Refusal> cases = {
      {"create_recording", R"({"newRecording": {}})", neu + "missing field `name`"},
      {"create_recording", R"({"newRecording": {"name": null}})",
       neu + "invalid type: null, expected a string"},
      {"create_recording", R"({"newRecording": [null, "n"]})",
       neu + "invalid length 2, expected struct NewRecording with 3 elements"},
      {"create_recording", R"({"newRecording": [null, null, "n", null]})",
       neu + "invalid length 4, expected fewer elements in array"},
      {"update_recording", R"({"id": ")" + id + R"(", "updates": {"duration_ms": 1500.0}})",
       upd + "invalid type: floating point `1500.0`, expected i64"},
      {"update_recording", R"({"id": ")" + id + R"(", "updates": {"duration_ms": "1500"}})",
       upd + "invalid type: string \"1500\", expected i64"},
      {"update_recording",
       R"({"id": ")" + id + R"(", "updates": {"watch_progress_ms": 9223372036854775808}})",
       upd + "invalid value: integer `9223372036854775808`, expected i64"},
      {"update_recording",
       R"({"id": ")" + id + R"(", "updates": [null, null, null, null, null, null]})",
       upd + "invalid length 6, expected struct UpdateRecording with 7 elements"},
      {"list_recordings", "{}", fil + "command list_recordings missing required key filter"},
      {"list_recordings", R"({"filter": null})",
       fil + "invalid type: null, expected struct RecordingFilter"},
      {"list_recordings", R"({"filter": {"limit": 2147483648}})",
       fil + "invalid value: integer `2147483648`, expected i32"},
      {"list_recordings_by_test", R"({"testId": 5})",
       "invalid args `testId` for command `list_recordings_by_test`: invalid type: integer `5`, "
       "expected a string"},
      {"get_recording", R"({"id": "missing"})", "Entity not found: Recording with id missing"},
      {"update_recording", R"({"id": "missing", "updates": {"name": "x"}})",
       "Entity not found: Recording with id missing"},
      {"delete_recording", R"({"id": "missing"})", "Entity not found: Recording with id missing"},
      {"create_recording", R"({"newRecording": {"app_id": "no-app", "name": "n"}})",
       kForeignKeyFailed},
      {"create_recording", R"({"newRecording": {"test_id": "no-test", "name": "n"}})",
       kForeignKeyFailed},
  };
  expect_refusals(b, cases);
  EXPECT_EQ(list(b, Json::object()), Json::array({kept}));
}

// An empty update still stamps a new updated_at; the short wait ensures the stamp differs.
TEST(Recordings, UpdateChangesOnlyTheGivenFieldsAndAlwaysTheTime) {
  Backend b;
  const std::string test = make_test(b);
  const Json r = create(b, {{"test_id", test}, {"name", "take"}});
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Json same = b.ok("update_recording", {{"id", r["id"]}, {"updates", Json::object()}});
  Json expected = r;
  expected["updated_at"] = same["updated_at"];
  EXPECT_NE(same["updated_at"], r["updated_at"]);
  EXPECT_EQ(same, expected);

  // Status takes any text. created_at is not updatable and is ignored, and a null test_id keeps
  // the link.
  const Json done = b.ok("update_recording", {{"id", r["id"]},
                                              {"updates",
                                               {{"status", "whatever we like"},
                                                {"recording_path", "/rec/a.mp4"},
                                                {"webcam_path", "/rec/a-cam.mp4"},
                                                {"duration_ms", 1500},
                                                {"thumbnail_path", "/rec/a.jpg"},
                                                {"watch_progress_ms", 9007199254740993},
                                                {"test_id", nullptr},
                                                {"created_at", "x"}}}});
  EXPECT_EQ(done["status"], "whatever we like");
  EXPECT_EQ(done["recording_path"], "/rec/a.mp4");
  EXPECT_EQ(done["webcam_path"], "/rec/a-cam.mp4");
  EXPECT_EQ(done["duration_ms"], 1500);
  EXPECT_EQ(done["thumbnail_path"], "/rec/a.jpg");
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so reading it back intact
  // shows the value is kept as a 64-bit integer.
  EXPECT_EQ(done["watch_progress_ms"].get<std::int64_t>(), 9007199254740993);
  EXPECT_EQ(done["test_id"], test);
  EXPECT_EQ(done["created_at"], r["created_at"]);

  const Json kept =
      b.ok("update_recording",
           {{"id", r["id"]}, {"updates", {{"recording_path", nullptr}, {"name", "n"}}}});
  // Null leaves a field unchanged, while the empty text below does replace it.
  EXPECT_EQ(kept["recording_path"], "/rec/a.mp4");  // null keeps the stored path
  // Seven slots; the third is recording_path and all the others are null, so name keeps its
  // earlier value "n".
  const Json emptied =
      b.ok("update_recording",
           {{"id", r["id"]},
            {"updates", Json::array({nullptr, nullptr, "", nullptr, nullptr, nullptr, nullptr})}});
  EXPECT_EQ(emptied["recording_path"], "");
  EXPECT_EQ(emptied["name"], "n");
}

// Recordings are listed newest first, which is the reverse of creation order here. Only r1 is
// later marked completed, so the other three stay "ready".
TEST(Recordings, ListFiltersByTestAppAndStatusNewestFirst) {
  Backend b;
  const std::string t1 = make_test(b, "one");
  const std::string t2 = make_test(b, "two");
  const std::string a1 = b.ok("get_test", {{"id", t1}})["app_id"];
  const std::string r1 = create(b, {{"app_id", a1}, {"test_id", t1}, {"name", "a1 t1"}})["id"];
  create(b, {{"app_id", a1}, {"name", "a1 only"}});
  create(b, {{"test_id", t1}, {"name", "t1 only"}});
  create(b, {{"name", "loose"}});
  b.ok("update_recording", {{"id", r1}, {"updates", {{"status", "completed"}}}});

  using V = std::vector<std::string>;
  struct Case {
    Json filter;
    V names;
  };
  const V all = {"loose", "t1 only", "a1 only", "a1 t1"};
  // Array form order: test_id, app_id, status, limit; [null, a1, null, 1] gives the newest of a1's
  // recordings, "a1 only".
  const std::vector<Case> cases = {
      {Json::object(), all},
      {{{"testId", t1}}, all},  // names no field: ignored
      {{{"test_id", t1}}, {"t1 only", "a1 t1"}},
      {{{"app_id", a1}}, {"a1 only", "a1 t1"}},
      {{{"status", "ready"}}, {"loose", "t1 only", "a1 only"}},
      {{{"test_id", t1}, {"app_id", a1}, {"status", "completed"}}, {"a1 t1"}},
      {{{"test_id", ""}}, {}},  // the empty text is a value, not "no test"
      {{{"test_id", t2}}, {}},
      {{{"limit", 0}}, {}},
      {{{"limit", -1}}, all},
      {{{"limit", 3}}, {"loose", "t1 only", "a1 only"}},
      {Json::array({nullptr, a1, nullptr, 1}), {"a1 only"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter.dump());
    EXPECT_EQ(values_of(list(b, c.filter), "name"), c.names);
  }
  EXPECT_EQ(values_of(b.ok("list_recordings_by_test", {{"testId", t1}}), "name"),
            (V{"t1 only", "a1 t1"}));
  // An unknown test, or a test with no recordings, gives an empty array rather than an error.
  EXPECT_EQ(b.ok("list_recordings_by_test", {{"testId", t2}}), Json::array());
  EXPECT_EQ(b.ok("list_recordings_by_test", {{"testId", "no-test"}}), Json::array());
}

// Deleting a recording also removes its annotations and clears the recording link on issues, but
// the video file on disk is left in place.
TEST(Recordings, DeleteTakesAnnotationsAndIssueLinksButLeavesTheFiles) {
  Backend b;
  // The file lives under the backend's data directory so that the exists check at the end looks at
  // a real file.
  const auto video = b.data_dir() / "recordings" / "kept.mp4";
  std::filesystem::create_directories(video.parent_path());
  std::ofstream(video) << "mp4";
  const std::string id = make_recording(b);
  b.ok("update_recording", {{"id", id}, {"updates", {{"recording_path", video.string()}}}});
  const std::string note = b.ok(
      "create_annotation",
      {{"newAnnotation", {{"recording_id", id}, {"timestamp_ms", 100}, {"title", "n"}}}})["id"];
  const std::string issue =
      b.ok("create_issue", {{"newIssue", {{"title", "bug"}, {"recording_id", id}}}})["id"];

  EXPECT_EQ(b.ok("delete_recording", {{"id", id}}), nullptr);
  EXPECT_EQ(b.err("get_recording", {{"id", id}}), "Entity not found: Recording with id " + id);
  EXPECT_EQ(b.err("delete_recording", {{"id", id}}), "Entity not found: Recording with id " + id);
  EXPECT_EQ(b.ok("list_annotations", {{"recordingId", id}}), Json::array());
  EXPECT_EQ(b.err("get_annotation", {{"id", note}}),
            "Entity not found: Annotation with id " + note);
  EXPECT_TRUE(b.ok("get_issue", {{"id", issue}})["recording_id"].is_null());
  EXPECT_TRUE(std::filesystem::exists(video));
}

// Deleting the test clears the recording's test_id, while deleting the app removes the recording
// that references it.
TEST(Recordings, DeletingTheTestClearsTheLinkAndDeletingTheAppTheRecord) {
  Backend b;
  const std::string test = make_test(b);
  const std::string app = b.ok("get_test", {{"id", test}})["app_id"];
  const std::string by_test = make_recording(b, test, "by test");
  const std::string by_app = create(b, {{"app_id", app}, {"name", "by app"}})["id"];
  b.ok("delete_test", {{"id", test}});
  EXPECT_TRUE(b.ok("get_recording", {{"id", by_test}})["test_id"].is_null());
  b.ok("delete_app", {{"id", app}});
  EXPECT_EQ(b.err("get_recording", {{"id", by_app}}),
            "Entity not found: Recording with id " + by_app);
}

// What capture and rendering do without the dispatcher: create, fill in the
// file and its length once it is written, read back, delete.
TEST(Recordings, RepositoryFunctionsServeTheOtherSubsystems) {
  // These calls take the repository directly and return typed structs instead of JSON replies.
  Backend b;
  const auto& repo = b.repo<korva::RecordingRepo>();
  korva::NewRecording input;
  input.name = "capture";
  const korva::Recording made = korva::create_recording(repo, input);
  EXPECT_EQ(made.status, "ready");
  EXPECT_EQ(made.watch_progress_ms, 0);

  korva::UpdateRecording done;
  done.status = "completed";
  done.recording_path = "/rec/x.mp4";
  done.duration_ms = 4200;
  const korva::Recording updated = korva::update_recording(repo, made.id, done);
  EXPECT_EQ(updated.recording_path, "/rec/x.mp4");
  EXPECT_EQ(updated.duration_ms, 4200);
  // Encoding the struct gives exactly the JSON the get_recording command returns.
  EXPECT_EQ(korva::ipc::to_json(korva::find_recording_by_id(repo, made.id)),
            b.ok("get_recording", {{"id", made.id}}));

  korva::delete_recording(repo, made.id);
  // A lookup after deletion must throw AppError of kind NotFound naming "Recording"; if it
  // returns, ADD_FAILURE records the failure.
  try {
    korva::find_recording_by_id(repo, made.id);
    ADD_FAILURE() << "the deleted recording was found";
  } catch (const korva::AppError& e) {
    EXPECT_EQ(e.kind(), korva::AppError::Kind::NotFound);
    EXPECT_EQ(e.entity(), "Recording");
  }
}

}  // namespace
