// Small fixtures the contract tests share: the rows a test needs before it can
// start, the error texts several domains answer alike, and korva-invoke runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace korva::testing {

// What SQLite answers when a row names a parent that does not exist.
constexpr const char* kForeignKeyFailed =
    "Database error: error returned from database: (code: 787) FOREIGN KEY constraint failed";

// A new app with only a name; gives its id.
inline std::string new_app_id(Backend& b, const std::string& name) {
  return b.ok("create_app", {{"newApp", {{"name", name}}}})["id"];
}

// A test session in a new app, for rows that hang off a test; gives its id.
inline std::string make_test(Backend& b, const std::string& name = "session") {
  const Json app = b.ok("create_app", {{"newApp", {{"name", "Shop"}}}});
  return b.ok("create_test", {{"newTest", {{"app_id", app["id"]}, {"name", name}}}})["id"];
}

// One field of every row, in the order the rows came.
template <class T = std::string>
std::vector<T> values_of(const Json& rows, const char* key) {
  std::vector<T> out;
  for (const auto& r : rows) out.push_back(r.at(key).get<T>());
  return out;
}

// A request the backend must refuse, with the exact text it must answer.
struct Refusal {
  std::string cmd;
  std::string args;  // JSON text, as the page sends it
  std::string err;
};

inline void expect_refusals(Backend& b, const std::vector<Refusal>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd + " " + c.args);
    EXPECT_EQ(b.err(c.cmd, Json::parse(c.args)), c.err);
  }
}

// One run of korva-invoke on `dir`/data: its exit status, its answer lines
// and what it wrote to stderr.
struct InvokeRun {
  int status = -1;
  std::vector<std::string> lines;
  std::string err;
};

inline InvokeRun run_invoke(const std::filesystem::path& dir, const std::string& input) {
  const auto in = dir / "in.txt", out = dir / "out.txt", err = dir / "err.txt";
  std::ofstream(in, std::ios::binary) << input;
  const std::string cmd = std::string(KORVA_INVOKE_BIN) + " --data-dir '" +
                          (dir / "data").string() + "' < '" + in.string() + "' > '" + out.string() +
                          "' 2> '" + err.string() + "'";
  InvokeRun r;
  r.status = std::system(cmd.c_str());
  std::ifstream o(out);
  for (std::string line; std::getline(o, line);) r.lines.push_back(line);
  std::stringstream e;
  e << std::ifstream(err).rdbuf();
  r.err = e.str();
  return r;
}

}  // namespace korva::testing
