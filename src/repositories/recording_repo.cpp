/*
 * Holds the SQL for recordings and for the annotations pinned to them. Each write and its
 * read-back run inside one pool->with call, so both use the same held connection. The find_*_on
 * helpers turn an absent row into NotFound. They serve twice: to check that a row exists before a
 * write, and to return the stored row after it. Lists go through ListQuery or one fetch_all call.
 * Deletes raise NotFound when execute reports zero rows.
 */
#include "repositories/recording_repo.h"

#include "repositories/list_query.h"
#include "util/timestamp.h"
#include "util/uuid.h"

namespace korva {

namespace {

// Works on a connection the caller already holds, so a write and its checks chain without taking
// the pool a second time.
Recording find_recording_on(db::Connection& c, const std::string& id) {
  auto rec = c.fetch_optional<Recording>("SELECT * FROM recordings WHERE id = ?", id);
  if (!rec) throw AppError::not_found("Recording", id);
  // Moves the row out of the optional instead of copying its strings.
  return std::move(*rec);
}

Annotation find_annotation_on(db::Connection& c, const std::string& id) {
  auto note = c.fetch_optional<Annotation>("SELECT * FROM annotations WHERE id = ?", id);
  if (!note) throw AppError::not_found("Annotation", id);
  return std::move(*note);
}

}  // namespace

// ---- recordings ----

Recording find_recording_by_id(const RecordingRepo& repo, const std::string& id) {
  return repo.pool->with([&](db::Connection& c) { return find_recording_on(c, id); });
}

Recording create_recording(const RecordingRepo& repo, const NewRecording& input) {
  // The id and the moment are made before the pool is held, which keeps the hold to the insert and
  // its read-back. created_at and updated_at get the same string.
  const std::string id = new_uuid();
  const std::string now = now_rfc3339();
  return repo.pool->with([&](db::Connection& c) {
    c.execute(
        "INSERT INTO recordings (id, app_id, test_id, name, status, created_at, updated_at)\n"
        "             VALUES (?, ?, ?, ?, 'ready', ?, ?)",
        id, input.app_id, input.test_id, input.name, now, now);
    // Reading the row back gives the caller the columns the insert leaves out (paths, duration,
    // watch progress) as the table stores them.
    return find_recording_on(c, id);
  });
}

std::vector<Recording> list_recordings(const RecordingRepo& repo, const RecordingFilter& filter) {
  // Example: a filter of {test_id "t1", limit 20} gives "SELECT * FROM recordings WHERE 1=1 AND
  // test_id = ? ORDER BY created_at DESC LIMIT 20", with "t1" as the only bound value. An absent
  // app_id or status adds nothing.
  return ListQuery("SELECT * FROM recordings WHERE 1=1")
      .equal("test_id", filter.test_id)
      .equal("app_id", filter.app_id)
      .equal("status", filter.status)
      .order_by("created_at DESC")
      .limit(filter.limit)
      .fetch_all<Recording>(*repo.pool);
}

std::vector<Recording> list_recordings_by_test(const RecordingRepo& repo,
                                               const std::string& test_id) {
  // Only test_id is set, so no status filter and no limit apply, and the order stays newest first.
  RecordingFilter filter;
  filter.test_id = test_id;
  return list_recordings(repo, filter);
}

Recording update_recording(const RecordingRepo& repo, const std::string& id,
                           const UpdateRecording& updates) {
  const std::string now = now_rfc3339();
  return repo.pool->with([&](db::Connection& c) {
    // Checking first means an unknown id ends in NotFound, instead of an UPDATE that matches
    // nothing and a later read that fails.
    find_recording_on(c, id);  // NotFound before any write
    // COALESCE(?, column) keeps the stored value when the bound parameter is NULL. So through this
    // call a field can be changed but never set back to NULL.
    c.execute(
        "UPDATE recordings SET\n"
        "                name = COALESCE(?, name),\n"
        "                status = COALESCE(?, status),\n"
        "                recording_path = COALESCE(?, recording_path),\n"
        "                webcam_path = COALESCE(?, webcam_path),\n"
        "                duration_ms = COALESCE(?, duration_ms),\n"
        "                thumbnail_path = COALESCE(?, thumbnail_path),\n"
        "                watch_progress_ms = COALESCE(?, watch_progress_ms),\n"
        "                updated_at = ?\n"
        "             WHERE id = ?",
        updates.name, updates.status, updates.recording_path, updates.webcam_path,
        updates.duration_ms, updates.thumbnail_path, updates.watch_progress_ms, now, id);
    // Read back on the same connection so the answer carries the new updated_at.
    return find_recording_on(c, id);
  });
}

void delete_recording(const RecordingRepo& repo, const std::string& id) {
  // One statement on the pool, with no held connection. A count of 0 means no recording had the
  // id.
  if (repo.pool->execute("DELETE FROM recordings WHERE id = ?", id) == 0) {
    throw AppError::not_found("Recording", id);
  }
}

// ---- annotations ----

Annotation find_annotation_by_id(const RecordingRepo& repo, const std::string& id) {
  return repo.pool->with([&](db::Connection& c) { return find_annotation_on(c, id); });
}

Annotation create_annotation(const RecordingRepo& repo, const NewAnnotation& input) {
  return repo.pool->with([&](db::Connection& c) {
    // The parent recording is checked inside the same hold, so an unknown recording_id ends the
    // call before the id is made or anything is written.
    find_recording_on(c, input.recording_id);  // NotFound("Recording") before any write
    const std::string id = new_uuid();
    const std::string now = now_rfc3339();
    // is_fixed is not in the column list, so a new row takes the column's own value for it.
    c.execute(
        "INSERT INTO annotations (id, recording_id, timestamp_ms, title, description, severity, "
        "issue_id, feature_id, created_at, updated_at)\n"
        "             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, input.recording_id, input.timestamp_ms, input.title, input.description,
        input.severity.value_or("info"), input.issue_id, input.feature_id, now, now);
    return find_annotation_on(c, id);
  });
}

std::vector<Annotation> list_annotations(const RecordingRepo& repo,
                                         const std::string& recording_id) {
  // The recording id is always given, so a single fetch_all does the job without ListQuery.
  // Ordering by timestamp_ms returns the notes in playback order.
  return repo.pool->fetch_all<Annotation>(
      "SELECT * FROM annotations WHERE recording_id = ? ORDER BY timestamp_ms ASC", recording_id);
}

Annotation update_annotation(const RecordingRepo& repo, const std::string& id,
                             const UpdateAnnotation& updates) {
  const std::string now = now_rfc3339();
  return repo.pool->with([&](db::Connection& c) {
    find_annotation_on(c, id);  // NotFound before any write
    // Same COALESCE pattern as update_recording. The row read back decodes is_fixed through the
    // read_row<Annotation> specialisation in the header.
    c.execute(
        "UPDATE annotations SET\n"
        "                title = COALESCE(?, title),\n"
        "                description = COALESCE(?, description),\n"
        "                severity = COALESCE(?, severity),\n"
        "                is_fixed = COALESCE(?, is_fixed),\n"
        "                issue_id = COALESCE(?, issue_id),\n"
        "                feature_id = COALESCE(?, feature_id),\n"
        "                updated_at = ?\n"
        "             WHERE id = ?",
        updates.title, updates.description, updates.severity, updates.is_fixed, updates.issue_id,
        updates.feature_id, now, id);
    return find_annotation_on(c, id);
  });
}

void delete_annotation(const RecordingRepo& repo, const std::string& id) {
  // As with recordings, zero deleted rows means no annotation had the id.
  if (repo.pool->execute("DELETE FROM annotations WHERE id = ?", id) == 0) {
    throw AppError::not_found("Annotation", id);
  }
}

}  // namespace korva
