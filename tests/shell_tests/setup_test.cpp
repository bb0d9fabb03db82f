// The setup step as a started program sees it: the data folder and its four
// folders, and the fatal start-up failures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"
#include "lib.h"

namespace {

namespace fs = std::filesystem;

// The exit code and the captured stdout and stderr of one run of the invoke binary.
struct Started {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads a whole file into a string. A file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Starts korva-invoke on `data`, sends one command and lets it end.
Started start(const korva::testing::TempDir& tmp, const fs::path& data) {
  // Output files in tmp are overwritten on each start, so a later run reads only its own output.
  const fs::path out = tmp.path() / "out.txt";
  const fs::path err = tmp.path() / "err.txt";
  // The JSON command is piped to stdin. Every path is single-quoted for the shell, so paths with
  // spaces are passed whole.
  const std::string cmd = "echo '{\"cmd\":\"get_app_info\"}' | '" + std::string(KORVA_INVOKE_BIN) +
                          "' --data-dir '" + data.string() + "' > '" + out.string() + "' 2> '" +
                          err.string() + "'";
  // std::system returns a wait status. The exit code is taken only for a normal exit, and a run
  // ended by a signal reports -1.
  const int rc = std::system(cmd.c_str());
  return Started{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
}

TEST(Setup, CreatesTheDataFolderAndItsFourFolders) {
  korva::testing::TempDir tmp;
  // The data folder is two levels below tmp, so setup also has to create the missing parent.
  const fs::path data = tmp.path() / "deep" / "org.korva.desktop";
  const Started r = start(tmp, data);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : korva::kMediaFolders) EXPECT_TRUE(fs::is_directory(data / name)) << name;
  EXPECT_TRUE(fs::is_regular_file(data / "korva.db"));
  // The reply to get_app_info carries data_dir, matched here as raw JSON text.
  EXPECT_NE(r.out.find("\"data_dir\":\"" + data.string() + "\""), std::string::npos) << r.out;

  // A second start finds everything in place and changes nothing.
  const Started again = start(tmp, data);
  EXPECT_EQ(again.status, 0) << again.err;
}

// The order shows in the system calls, so this watches them with strace.
TEST(Setup, FoldersAreCreatedInOrder) {
  if (std::system("command -v strace > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace is not installed";
  korva::testing::TempDir tmp;
  const fs::path data = tmp.path() / "data";
  const fs::path trace = tmp.path() / "trace.txt";
  // strace follows child processes (-f), stays quiet (-qq) and logs only mkdir and mkdirat calls
  // to the trace file.
  const std::string cmd =
      "echo '{\"cmd\":\"greet\",\"args\":{\"name\":\"x\"}}' | strace -f -qq -e trace=mkdir,mkdirat "
      "-o '" +
      trace.string() + "' '" + KORVA_INVOKE_BIN + "' --data-dir '" + data.string() +
      "' > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "strace cannot trace here";
  std::vector<std::string> made;
  std::istringstream lines(slurp(trace));
  // The first quoted string on a traced line is the created path. Only calls that succeeded, with
  // "= 0", are kept, so failed attempts on existing folders drop out. Each path is made relative
  // to data, so data itself becomes ".".
  for (std::string line; std::getline(lines, line);) {
    const auto open = line.find("(\"");
    if (open == std::string::npos || line.find("= 0") == std::string::npos) continue;
    const auto close = line.find('"', open + 2);
    made.push_back(
        fs::path(line.substr(open + 2, close - open - 2)).lexically_relative(data).string());
  }
  // data is created first, then the four folders in this fixed order.
  EXPECT_EQ(made,
            (std::vector<std::string>{".", "recordings", "screenshots", "exports", "backups"}));
}

// A regular file named recordings blocks that one folder. Start-up still exits 0, leaves the file
// as it was, and creates the other three folders.
TEST(Setup, AFileInTheWayOfOneFolderDoesNotStopTheOthers) {
  korva::testing::TempDir tmp;
  const fs::path data = tmp.path() / "data";
  fs::create_directories(data);
  std::ofstream(data / "recordings") << "not a folder";
  const Started r = start(tmp, data);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(data / "recordings"));
  for (const char* name : {"screenshots", "exports", "backups"})
    EXPECT_TRUE(fs::is_directory(data / name)) << name;
}

TEST(Setup, ABrokenDatabaseEndsStartUp) {
  korva::testing::TempDir tmp;
  const fs::path data = tmp.path() / "data";
  fs::create_directories(data);
  {
    // The file at the database path holds only repeated text, so opening it as a database fails.
    std::ofstream db(data / "korva.db", std::ios::binary);
    for (int i = 0; i < 512; ++i) db << "this is not a database file ";
  }
  const Started r = start(tmp, data);
  EXPECT_NE(r.status, 0);
  // The message on stderr starts with the fixed prefix, and the exit status is nonzero.
  EXPECT_EQ(r.err.rfind("Failed to initialize database: ", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");  // no command was answered
}

}  // namespace
