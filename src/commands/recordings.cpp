// Commands of the recordings domain (recording records and their
// annotations): read the arguments, take the RecordingRepo, run one repository
// operation, answer.
#include "commands/commands.h"
#include "repositories/recording_repo.h"

namespace korva::commands {

namespace {

// Registers the six commands for recording records: create, get by id, list by filter, list by
// test, update and delete.
void register_recording_record_commands(CommandTable& table) {
  table.add("create_recording", [](Call& c) -> Json {
    const auto input = c.arg<NewRecording>("newRecording");
    const auto& repo = c.state<RecordingRepo>("repo");
    return ipc::to_json(create_recording(repo, input));
  });

  table.add("get_recording", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<RecordingRepo>("repo");
    return ipc::to_json(find_recording_by_id(repo, id));
  });

  table.add("list_recordings", [](Call& c) -> Json {
    const auto filter = c.arg<RecordingFilter>("filter");
    const auto& repo = c.state<RecordingRepo>("repo");
    return ipc::to_json(list_recordings(repo, filter));
  });

  // The recordings of one test are chosen by the caller's "testId" string alone, with no filter
  // object.
  table.add("list_recordings_by_test", [](Call& c) -> Json {
    const auto test_id = c.arg<std::string>("testId");
    const auto& repo = c.state<RecordingRepo>("repo");
    return ipc::to_json(list_recordings_by_test(repo, test_id));
  });

  table.add("update_recording", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateRecording>("updates");
    const auto& repo = c.state<RecordingRepo>("repo");
    return ipc::to_json(update_recording(repo, id, updates));
  });

  // Deleting a recording has no result, so the answer is JSON null.
  table.add("delete_recording", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<RecordingRepo>("repo");
    delete_recording(repo, id);
    return nullptr;
  });
}

// Registers the five annotation commands. They have no repository of their own: every handler
// takes the same RecordingRepo under "repo" that the record commands use.
void register_annotation_commands(CommandTable& table) {
  table.add("create_annotation", [](Call& c) -> Json {
    const auto input = c.arg<NewAnnotation>("newAnnotation");
    const auto& repo = c.state<RecordingRepo>("repo");
    return ipc::to_json(create_annotation(repo, input));
  });

  table.add("get_annotation", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<RecordingRepo>("repo");
    return ipc::to_json(find_annotation_by_id(repo, id));
  });

  // Annotations are listed per owning recording, whose id arrives under "recordingId".
  table.add("list_annotations", [](Call& c) -> Json {
    const auto recording_id = c.arg<std::string>("recordingId");
    const auto& repo = c.state<RecordingRepo>("repo");
    return ipc::to_json(list_annotations(repo, recording_id));
  });

  table.add("update_annotation", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateAnnotation>("updates");
    const auto& repo = c.state<RecordingRepo>("repo");
    return ipc::to_json(update_annotation(repo, id, updates));
  });

  // Deleting an annotation answers JSON null, like the record deletion.
  table.add("delete_annotation", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<RecordingRepo>("repo");
    delete_annotation(repo, id);
    return nullptr;
  });
}

}  // namespace

// The public entry point for this domain. It adds both groups to the one table, record commands
// first and then annotation commands.
void register_recordings_commands(CommandTable& table) {
  register_recording_record_commands(table);
  register_annotation_commands(table);
}

}  // namespace korva::commands
