// The rows the screenshot and recording tests start from.
#pragma once

#include <string>

#include "fixtures.h"
#include "harness.h"

namespace korva::testing {

// A screenshot record (no file behind it) of `test`, or of no test when empty.
inline std::string make_screenshot(Backend& b, const std::string& test = {},
                                   const std::string& title = "shot") {
  Json fields = {{"title", title}, {"image_path", "/tmp/" + title + ".png"}};
  if (!test.empty()) fields["test_id"] = test;
  return b.ok("create_screenshot", {{"newScreenshot", fields}})["id"];
}

// A recording record of `test`, or of no test when empty.
inline std::string make_recording(Backend& b, const std::string& test = {},
                                  const std::string& name = "take") {
  Json fields = {{"name", name}};
  if (!test.empty()) fields["test_id"] = test;
  return b.ok("create_recording", {{"newRecording", fields}})["id"];
}

inline std::string make_issue(Backend& b, const std::string& title = "bug") {
  return b.ok("create_issue", {{"newIssue", {{"title", title}}}})["id"];
}

// A feature of a new app.
inline std::string make_feature(Backend& b, const std::string& name = "checkout") {
  const std::string app = new_app_id(b, "Shop");
  return b.ok("create_feature", {{"newFeature", {{"app_id", app}, {"name", name}}}})["id"];
}

}  // namespace korva::testing
