// AppError display texts and their JSON form.
#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

#include "error.h"
#include "ipc/json.h"

namespace {

using korva::AppError;

// Each case pairs a constructed error with its exact display text. The empty-id case shows that
// not_found keeps the trailing "with id " even when the id is empty, and framework errors print
// under the "Shell error" prefix.
TEST(AppError, DisplayTextsTable) {
  const std::vector<std::pair<AppError, std::string>> cases = {
      {AppError::database("no rows"), "Database error: no rows"},
      {AppError::not_found("App", "abc"), "Entity not found: App with id abc"},
      {AppError::not_found("App", ""), "Entity not found: App with id "},
      {AppError::validation("bad"), "Validation error: bad"},
      {AppError::io("custom text"), "IO error: custom text"},
      {AppError::framework("window gone"), "Shell error: window gone"},
      {AppError::ai("x"), "AI error: x"},
      {AppError::http("x"), "HTTP error: x"},
      {AppError::crypto("x"), "Crypto error: x"},
      {AppError::internal("Recording already in progress"),
       "Internal error: Recording already in progress"},
      {AppError::database(korva::dberr::returned(2067, "UNIQUE constraint failed: tags.name")),
       "Database error: error returned from database: (code: 2067) UNIQUE constraint failed: "
       "tags.name"},
      {AppError::database(korva::dberr::kRowNotFound),
       "Database error: no rows returned by a query that expected to return at least one row"},
  };
  // display() and what() must agree for every variant, so code that catches std::exception sees
  // the same text the page receives.
  for (const auto& [e, text] : cases) {
    EXPECT_EQ(e.display(), text);
    EXPECT_STREQ(e.what(), text.c_str());
  }
}

TEST(AppError, OsErrorNamesTheCode) {
  // io_os renders the system message for the errno, followed by its number in parentheses; the
  // expected text assumes ENOENT is 2 and has that message.
  EXPECT_EQ(AppError::io_os(ENOENT).display(), "IO error: No such file or directory (os error 2)");
}

TEST(AppError, JsonFormIsTheDisplayTextEscapedOnlyAsJsonRequires) {
  const AppError e = AppError::validation("say \"hi\"\nnext line");
  // The JSON form is only the display string dumped through Json: the quotes become \" and the
  // newline becomes \n, with nothing else changed.
  EXPECT_EQ(korva::Json(e.display()).dump(), R"("Validation error: say \"hi\"\nnext line")");
}

TEST(AppError, DebugFormNamesTheVariant) {
  EXPECT_EQ(AppError::not_found("App", "1").debug(), R"(NotFound { entity: "App", id: "1" })");
  EXPECT_EQ(AppError::validation("v").debug(), R"(Validation("v"))");
  // With the two-argument database form, the debug text shows the second argument and drops the
  // message.
  EXPECT_EQ(AppError::database("x", "PoolTimedOut").debug(), "Database(PoolTimedOut)");
}

}  // namespace
