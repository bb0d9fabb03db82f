// Commands of the screenshots domain (screenshot records, their markers and
// their drawings): read the arguments, take the ScreenshotRepo, run one
// repository operation, answer.
#include "commands/commands.h"
#include "repositories/screenshot_repo.h"

namespace korva::commands {

namespace {

// Registers the five commands for screenshot records: create, get, list by filter, update and
// delete.
void register_screenshot_record_commands(CommandTable& table) {
  table.add("create_screenshot", [](Call& c) -> Json {
    const auto input = c.arg<NewScreenshot>("newScreenshot");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(create_screenshot(repo, input));
  });

  table.add("get_screenshot", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(find_screenshot_by_id(repo, id));
  });

  // Listing takes a whole ScreenshotFilter object from the "filter" argument and passes it to the
  // repository unchanged.
  table.add("list_screenshots", [](Call& c) -> Json {
    const auto filter = c.arg<ScreenshotFilter>("filter");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(list_screenshots(repo, filter));
  });

  table.add("update_screenshot", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateScreenshot>("updates");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(update_screenshot(repo, id, updates));
  });

  // Deleting a screenshot record answers JSON null.
  table.add("delete_screenshot", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    delete_screenshot(repo, id);
    return nullptr;
  });
}

// Registers the nine marker commands: create, get, list by screenshot, list by test, update,
// delete one, delete all of a screenshot, bulk create and bulk replace. All of them go through the
// ScreenshotRepo.
void register_screenshot_marker_commands(CommandTable& table) {
  table.add("create_screenshot_marker", [](Call& c) -> Json {
    // The argument key is "newMarker", not "newScreenshotMarker", so callers must use this shorter
    // name.
    const auto input = c.arg<NewScreenshotMarker>("newMarker");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(create_screenshot_marker(repo, input));
  });

  table.add("get_screenshot_marker", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(find_screenshot_marker_by_id(repo, id));
  });

  table.add("list_screenshot_markers", [](Call& c) -> Json {
    const auto screenshot_id = c.arg<std::string>("screenshotId");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(list_screenshot_markers(repo, screenshot_id));
  });

  // Here markers are chosen by a test's id, not by a screenshot id.
  table.add("list_screenshot_markers_by_test", [](Call& c) -> Json {
    const auto test_id = c.arg<std::string>("testId");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(list_screenshot_markers_by_test(repo, test_id));
  });

  table.add("update_screenshot_marker", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto updates = c.arg<UpdateScreenshotMarker>("updates");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(update_screenshot_marker(repo, id, updates));
  });

  table.add("delete_screenshot_marker", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    delete_screenshot_marker(repo, id);
    return nullptr;
  });

  // Removes every marker of one screenshot through delete_screenshot_markers_of and answers JSON
  // null, whatever number was removed.
  table.add("delete_all_screenshot_markers", [](Call& c) -> Json {
    const auto screenshot_id = c.arg<std::string>("screenshotId");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    delete_screenshot_markers_of(repo, screenshot_id);
    return nullptr;
  });

  // Takes an array of new markers under "markers" and hands the whole vector, even an empty one,
  // to create_screenshot_markers in one call. The converted result is the answer.
  table.add("bulk_create_screenshot_markers", [](Call& c) -> Json {
    const auto markers = c.arg<std::vector<NewScreenshotMarker>>("markers");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(create_screenshot_markers(repo, markers));
  });

  // Replacement needs both the screenshot id and the new array. What becomes of the existing
  // markers is decided by bulk_replace_screenshot_markers, whose converted result is the answer.
  table.add("bulk_replace_screenshot_markers", [](Call& c) -> Json {
    const auto screenshot_id = c.arg<std::string>("screenshotId");
    const auto markers = c.arg<std::vector<NewScreenshotMarker>>("markers");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(bulk_replace_screenshot_markers(repo, screenshot_id, markers));
  });
}

// Registers the six drawing commands: create, list by screenshot, delete one, delete all of a
// screenshot, bulk create and bulk replace. Drawings have no get or update command.
void register_screenshot_drawing_commands(CommandTable& table) {
  table.add("create_screenshot_drawing", [](Call& c) -> Json {
    // The argument key is "newDrawing", matching the short "newMarker" naming.
    const auto input = c.arg<NewScreenshotDrawing>("newDrawing");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(create_screenshot_drawing(repo, input));
  });

  table.add("list_screenshot_drawings", [](Call& c) -> Json {
    const auto screenshot_id = c.arg<std::string>("screenshotId");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(list_screenshot_drawings(repo, screenshot_id));
  });

  table.add("delete_screenshot_drawing", [](Call& c) -> Json {
    const auto id = c.arg<std::string>("id");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    delete_screenshot_drawing(repo, id);
    return nullptr;
  });

  // Removes all drawings of one screenshot through delete_screenshot_drawings_of and answers JSON
  // null.
  table.add("delete_all_screenshot_drawings", [](Call& c) -> Json {
    const auto screenshot_id = c.arg<std::string>("screenshotId");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    delete_screenshot_drawings_of(repo, screenshot_id);
    return nullptr;
  });

  // The "drawings" array is passed whole to create_screenshot_drawings, and its converted result
  // is the answer.
  table.add("bulk_create_screenshot_drawings", [](Call& c) -> Json {
    const auto drawings = c.arg<std::vector<NewScreenshotDrawing>>("drawings");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(create_screenshot_drawings(repo, drawings));
  });

  // Like the marker replacement, this takes the screenshot id and the new drawing array, and
  // returns the repository's converted result.
  table.add("bulk_replace_screenshot_drawings", [](Call& c) -> Json {
    const auto screenshot_id = c.arg<std::string>("screenshotId");
    const auto drawings = c.arg<std::vector<NewScreenshotDrawing>>("drawings");
    const auto& repo = c.state<ScreenshotRepo>("repo");
    return ipc::to_json(bulk_replace_screenshot_drawings(repo, screenshot_id, drawings));
  });
}

}  // namespace

// Registers the three groups on one table, in the order records, markers, drawings.
void register_screenshots_commands(CommandTable& table) {
  register_screenshot_record_commands(table);
  register_screenshot_marker_commands(table);
  register_screenshot_drawing_commands(table);
}

}  // namespace korva::commands
