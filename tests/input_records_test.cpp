// Every input record the page can send: its name (shown in decoding errors)
// and its number of fields (the length of its array form), as the page knows
// them. Each domain adds one line per record type to DescriptorsMatchTheTable.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ipc/codec.h"
#include "repositories/app_repo.h"
#include "repositories/checklist_repo.h"
#include "repositories/document_repo.h"
#include "repositories/feature_repo.h"
#include "repositories/issue_repo.h"
#include "repositories/recording_repo.h"
#include "repositories/screenshot_repo.h"
#include "repositories/tag_repo.h"
#include "repositories/test_repo.h"

namespace {

// Maps each record name the page knows to its field count, which is also the length its array form
// must have. It is built once, on the first call, as a function-local static.
const std::map<std::string, std::size_t>& known_records() {
  static const std::map<std::string, std::size_t> table = {
    {"NewApp", 4}, {"UpdateApp", 4}, {"AppFilter", 2}, {"NewTest", 2}, {"UpdateTest", 2},
    {"TestFilter", 3}, {"NewFeature", 5}, {"UpdateFeature", 5}, {"FeatureFilter", 2},
    {"NewTag", 2}, {"UpdateTag", 2}, {"NewIssue", 6}, {"UpdateIssue", 6}, {"IssueFilter", 4},
    {"NewChecklistItem", 5}, {"UpdateChecklistItem", 5}, {"ChecklistFilter", 3},
    {"NewDocumentBlock", 11}, {"UpdateDocumentBlock", 10}, {"NewExplorationTodo", 4},
    {"UpdateExplorationTodo", 3}, {"NewScreenshot", 5}, {"UpdateScreenshot", 2},
    {"ScreenshotFilter", 3}, {"NewScreenshotMarker", 8}, {"UpdateScreenshotMarker", 8},
    {"NewScreenshotDrawing", 12}, {"NewRecording", 3}, {"UpdateRecording", 7},
    {"RecordingFilter", 4}, {"NewAnnotation", 7}, {"UpdateAnnotation", 6}, {"NewDiagram", 7},
    {"UpdateDiagram", 4}, {"DiagramFilter", 3}, {"NewDiagramNode", 11}, {"UpdateDiagramNode", 10},
    {"NewDiagramEdge", 6}, {"UpdateDiagramEdge", 3}, {"NewNodeAttachment", 6},
    {"NewArchitectureDoc", 4}, {"UpdateArchitectureDoc", 3}, {"NewArchitectureDocBlock", 12},
    {"UpdateArchitectureDocBlock", 11}, {"Message", 2}, {"CompletionOptions", 4}, {"NewDemo", 6},
    {"UpdateDemo", 8}, {"DemoFilter", 2}, {"NewDemoTrack", 6}, {"UpdateDemoTrack", 7},
    {"NewDemoClip", 37}, {"UpdateDemoClip", 32}, {"NewDemoVideo", 10}, {"UpdateDemoVideo", 7},
    {"NewDemoScreenshot", 3}, {"NewDemoRecording", 3}, {"NewDemoZoomClip", 10},
    {"UpdateDemoZoomClip", 8}, {"NewDemoBlurClip", 14}, {"UpdateDemoBlurClip", 12},
    {"NewDemoPanClip", 11}, {"UpdateDemoPanClip", 9}, {"NewDemoBackground", 15},
    {"UpdateDemoBackground", 14}, {"NewDemoAsset", 11}, {"UpdateDemoAsset", 2},
    {"NewVideoTrack", 10}, {"UpdateVideoTrack", 7}, {"NewVideoClip", 42}, {"UpdateVideoClip", 37},
    {"NewVideoZoomClip", 10}, {"UpdateVideoZoomClip", 8}, {"NewVideoBlurClip", 14},
    {"UpdateVideoBlurClip", 12}, {"NewVideoPanClip", 11}, {"UpdateVideoPanClip", 9},
    {"NewVideoBackground", 15}, {"UpdateVideoBackground", 14}, {"NewVideoAsset", 11},
    {"UpdateVideoAsset", 2}, {"RenderDemoConfig", 12}, {"RenderBackground", 6}, {"RenderClip", 27},
    {"RenderZoomClip", 8}, {"RenderBlurClip", 11}, {"RenderPanClip", 10},
  };
  return table;
}

// The descriptor's name and field count match the table, and an empty array
// form reports them as the page sees it.
template <class T>
void expect_listed() {
  // This is the name that decode errors print, so it must match the table key exactly.
  const std::string name(korva::ipc::record_name<T>());
  SCOPED_TRACE(name);
  const auto it = known_records().find(name);
  // ASSERT returns from this helper only, so the later records in DescriptorsMatchTheTable are
  // still checked.
  ASSERT_NE(it, known_records().end()) << name << " is not an input record the page knows";
  // field_count is constexpr, so the count comes from the descriptor at compile time.
  constexpr std::size_t n = korva::ipc::field_count<T>();
  EXPECT_EQ(n, it->second);
  try {
    // An array with no elements cannot match a record that has fields, so from_json must throw
    // DecodeError; reaching the next line means it was accepted.
    korva::ipc::from_json<T>(korva::Json::array());
    ADD_FAILURE() << "an empty array was accepted";
  } catch (const korva::ipc::DecodeError& e) {
    // For NewFeature, n is 5, which gives "invalid length 0, expected struct NewFeature with 5
    // elements"; the singular "element" appears only when n is 1.
    EXPECT_EQ(std::string(e.what()), "invalid length 0, expected struct " + name + " with " +
                                         std::to_string(n) + (n == 1 ? " element" : " elements"));
  }
}

// Map keys are unique, so a name listed twice would collapse into one entry and bring the size
// below 87; the count also catches an entry added or dropped by accident.
TEST(InputRecords, TheTableHas87Records) { EXPECT_EQ(known_records().size(), 87u); }

// Each line checks one record type, so a type whose name or count disagrees with the table fails
// at its own line while the rest still run.
TEST(InputRecords, DescriptorsMatchTheTable) {
  expect_listed<korva::NewApp>();
  expect_listed<korva::UpdateApp>();
  expect_listed<korva::AppFilter>();
  expect_listed<korva::NewTest>();
  expect_listed<korva::UpdateTest>();
  expect_listed<korva::TestFilter>();
  expect_listed<korva::NewFeature>();
  expect_listed<korva::UpdateFeature>();
  expect_listed<korva::FeatureFilter>();
  expect_listed<korva::NewTag>();
  expect_listed<korva::UpdateTag>();
  expect_listed<korva::NewIssue>();
  expect_listed<korva::UpdateIssue>();
  expect_listed<korva::IssueFilter>();
  expect_listed<korva::NewChecklistItem>();
  expect_listed<korva::UpdateChecklistItem>();
  expect_listed<korva::ChecklistFilter>();
  expect_listed<korva::NewDocumentBlock>();
  expect_listed<korva::UpdateDocumentBlock>();
  expect_listed<korva::NewExplorationTodo>();
  expect_listed<korva::UpdateExplorationTodo>();
  expect_listed<korva::NewScreenshot>();
  expect_listed<korva::UpdateScreenshot>();
  expect_listed<korva::ScreenshotFilter>();
  expect_listed<korva::NewScreenshotMarker>();
  expect_listed<korva::UpdateScreenshotMarker>();
  expect_listed<korva::NewScreenshotDrawing>();
  expect_listed<korva::NewRecording>();
  expect_listed<korva::UpdateRecording>();
  expect_listed<korva::RecordingFilter>();
  expect_listed<korva::NewAnnotation>();
  expect_listed<korva::UpdateAnnotation>();
}

}  // namespace
