// Recording records and the annotations pinned to moments of them. All SQL of
// both tables; no operation here touches a video file. Capture and rendering
// create, read, update (path, duration, status) and delete recordings through
// the plain functions below, and decode their own `recordings` rows as
// `Recording`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/codec.h"
#include "repositories/fixed_flag.h"
#include "repositories/repos.h"

namespace korva {

// ---- recordings ----

// One row of `recordings`. `status` is free text: "ready" on a new row,
// "recording" and "completed" set by capture and rendering.
struct Recording {
  std::string id;
  std::optional<std::string> app_id;
  std::optional<std::string> test_id;
  std::string name;
  std::string status;
  std::optional<std::string> recording_path;
  std::optional<std::string> webcam_path;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::string> thumbnail_path;
  std::optional<std::int64_t> watch_progress_ms;
  std::string created_at;
  std::string updated_at;
};
KORVA_RECORD(Recording, id, app_id, test_id, name, status, recording_path, webcam_path, duration_ms,
             thumbnail_path, watch_progress_ms, created_at, updated_at)

struct NewRecording {
  std::optional<std::string> app_id;
  std::optional<std::string> test_id;
  std::string name;
};
KORVA_RECORD(NewRecording, app_id, test_id, name)

struct UpdateRecording {
  std::optional<std::string> name;
  std::optional<std::string> status;
  std::optional<std::string> recording_path;
  std::optional<std::string> webcam_path;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::string> thumbnail_path;
  std::optional<std::int64_t> watch_progress_ms;
};
KORVA_RECORD(UpdateRecording, name, status, recording_path, webcam_path, duration_ms,
             thumbnail_path, watch_progress_ms)

struct RecordingFilter {
  std::optional<std::string> test_id;
  std::optional<std::string> app_id;
  std::optional<std::string> status;
  std::optional<std::int32_t> limit;
};
KORVA_RECORD(RecordingFilter, test_id, app_id, status, limit)

// ---- annotations ----

// One row of `annotations`: a note at `timestamp_ms` of its recording.
struct Annotation {
  std::string id;
  std::string recording_id;
  std::int64_t timestamp_ms = 0;
  std::string title;
  std::optional<std::string> description;
  std::string severity;
  bool is_fixed = false;
  std::optional<std::string> issue_id;
  std::optional<std::string> feature_id;
  std::string created_at;
  std::string updated_at;
};
KORVA_RECORD(Annotation, id, recording_id, timestamp_ms, title, description, severity, is_fixed,
             issue_id, feature_id, created_at, updated_at)

struct NewAnnotation {
  std::string recording_id;
  std::int64_t timestamp_ms = 0;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> severity;
  std::optional<std::string> issue_id;
  std::optional<std::string> feature_id;
};
KORVA_RECORD(NewAnnotation, recording_id, timestamp_ms, title, description, severity, issue_id,
             feature_id)

struct UpdateAnnotation {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> severity;
  std::optional<bool> is_fixed;
  std::optional<std::string> issue_id;
  std::optional<std::string> feature_id;
};
KORVA_RECORD(UpdateAnnotation, title, description, severity, is_fixed, issue_id, feature_id)

namespace db {
template <>
inline Annotation read_row<Annotation>(Row& row) {
  return read_row_flag_optional<Annotation>(row);
}
}  // namespace db

// ---- recordings ----

// The recording, or NotFound("Recording", id).
Recording find_recording_by_id(const RecordingRepo& repo, const std::string& id);
// Status "ready", no paths, no duration, watch progress 0; answered read back.
// Unknown app or test ids fail at the foreign keys.
Recording create_recording(const RecordingRepo& repo, const NewRecording& input);
// Newest created_at first.
std::vector<Recording> list_recordings(const RecordingRepo& repo, const RecordingFilter& filter);
// Every recording of the test, newest first.
std::vector<Recording> list_recordings_by_test(const RecordingRepo& repo,
                                               const std::string& test_id);
// Absent fields keep their stored value; updated_at always changes. NotFound
// (and nothing stored) for an id of no recording.
Recording update_recording(const RecordingRepo& repo, const std::string& id,
                           const UpdateRecording& updates);
// NotFound when no row had the id. Annotations go with the row; the video,
// webcam and thumbnail files stay.
void delete_recording(const RecordingRepo& repo, const std::string& id);

// ---- annotations ----

// The annotation, or NotFound("Annotation", id).
Annotation find_annotation_by_id(const RecordingRepo& repo, const std::string& id);
// NotFound("Recording", recording_id) and nothing stored when the recording
// does not exist. Severity "info" when absent; a new annotation is never fixed.
Annotation create_annotation(const RecordingRepo& repo, const NewAnnotation& input);
// Ascending timestamp_ms.
std::vector<Annotation> list_annotations(const RecordingRepo& repo,
                                         const std::string& recording_id);
// Absent fields keep their stored value; updated_at always changes. NotFound
// (and nothing stored) for an id of no annotation.
Annotation update_annotation(const RecordingRepo& repo, const std::string& id,
                             const UpdateAnnotation& updates);
// NotFound when no row had the id.
void delete_annotation(const RecordingRepo& repo, const std::string& id);

}  // namespace korva
