// Plug-in requests and the page's event listeners.
#include <gtest/gtest.h>

#include "shell/dragdrop.h"
#include "shell/events.h"
#include "shell/plugins.h"
#include "shell_tests/plugin_ask.h"

namespace {

using namespace korva;
using namespace korva::shell;

using korva::shell::testing::Answer;
using korva::shell::testing::ask;

// Each test gets a fresh context, listener table and host. Members are initialized in declaration
// order, so context_ and listeners_ exist before host_ receives them. The tests read listeners_
// directly to see what requests through host_ changed.
class PluginTest : public ::testing::Test {
 protected:
  AppContext context_ = build_context();
  EventListeners listeners_;
  PluginHost host_{context_, listeners_};
};

// The expected reply is exactly one successful answer whose value is the version string from
// build_context's configuration.
TEST_F(PluginTest, AppVersionIsTheConfigurationsVersion) {
  const Answer a = ask(host_, "plugin:app|version", Json::object());
  ASSERT_TRUE(a.handled);
  EXPECT_EQ(a.replies, 1);
  EXPECT_TRUE(a.reply.ok);
  EXPECT_EQ(a.reply.value, "0.1.2");
}

// Two listens on one event get different ids back, and both handlers stay registered. Unlisten is
// keyed by the event name plus the id that listen returned, not by the handler number.
TEST_F(PluginTest, ListenAndUnlisten) {
  const Answer first =
      ask(host_, "plugin:event|listen", {{"event", "export-progress"}, {"handler", 7}});
  const Answer second =
      ask(host_, "plugin:event|listen", {{"event", "export-progress"}, {"handler", 9}});
  ask(host_, "plugin:event|listen", {{"event", "export-complete"}, {"handler", 11}});
  ASSERT_TRUE(first.reply.ok);
  EXPECT_NE(first.reply.value, second.reply.value);
  // handlers_for lists handler numbers, not listen ids, in registration order: 7 was registered
  // before 9.
  EXPECT_EQ(listeners_.handlers_for("export-progress"), (std::vector<std::uint32_t>{7, 9}));

  const Answer off = ask(host_, "plugin:event|unlisten",
                         {{"event", "export-progress"}, {"eventId", first.reply.value}});
  ASSERT_TRUE(off.reply.ok);
  // A successful unlisten replies ok with a JSON null value.
  EXPECT_EQ(off.reply.value, nullptr);
  EXPECT_EQ(listeners_.handlers_for("export-progress"), (std::vector<std::uint32_t>{9}));
  // The id of another event's listener removes nothing; a second unlisten is harmless.
  ask(host_, "plugin:event|unlisten",
      {{"event", "export-complete"}, {"eventId", second.reply.value}});
  // Removing an id that is already gone still answers ok, so an unknown id is not treated as an
  // error.
  EXPECT_TRUE(ask(host_, "plugin:event|unlisten",
                  {{"event", "export-progress"}, {"eventId", first.reply.value}})
                  .reply.ok);
  EXPECT_EQ(listeners_.handlers_for("export-progress"), (std::vector<std::uint32_t>{9}));
  EXPECT_EQ(listeners_.handlers_for("export-complete"), (std::vector<std::uint32_t>{11}));
}

// A missing required key is still handled, and the request is answered with a refusal that names
// both the key and the command.
TEST_F(PluginTest, BadArgumentsAndUnknownCommands) {
  const Answer missing = ask(host_, "plugin:event|listen", {{"handler", 1}});
  ASSERT_TRUE(missing.handled);
  EXPECT_FALSE(missing.reply.ok);
  EXPECT_EQ(missing.reply.value,
            "invalid args `event` for command `listen`: command listen missing required key event");

  // A name containing a space is refused, and nothing is registered under it.
  const Answer bad_name = ask(host_, "plugin:event|listen", {{"event", "a b"}, {"handler", 1}});
  EXPECT_FALSE(bad_name.reply.ok);
  EXPECT_TRUE(listeners_.handlers_for("a b").empty());

  // Granted but not built: left to the transport's "not found".
  const Answer unbuilt = ask(host_, "plugin:fs|read_file", Json::object());
  // handled is false and no callback ran, so the request goes back to the caller.
  EXPECT_FALSE(unbuilt.handled);
  EXPECT_EQ(unbuilt.replies, 0);
  // Keys with no grant are refused before any plug-in is looked for.
  for (const char* key : {"plugin:app|nope", "plugin:event", "plugin:|version", "plugin:app|"}) {
    const Answer a = ask(host_, key, Json::object());
    EXPECT_TRUE(a.handled) << key;
    EXPECT_EQ(a.replies, 1) << key;
    EXPECT_EQ(a.reply.value, std::string("Command ") + key + " not allowed by ACL");
  }
}

// event_script wraps a JSON object in a guarded call. The test cuts the text between the first "("
// and the last ")" and parses it back. The quote, the closing script tag and U+2028 in the payload
// must come back unchanged.
TEST(Events, ScriptCarriesTheEventToItsHandlers) {
  const std::string s = event_script(
      "export-progress", Json{{"percent", 50}, {"text", "a\"b</script>\u2028"}}, {3, 4});
  EXPECT_EQ(s.rfind("window.__KORVA__ && window.__KORVA__._deliver(", 0), 0u);
  const std::string json = s.substr(s.find('(') + 1, s.rfind(')') - s.find('(') - 1);
  const Json parsed = Json::parse(json);
  EXPECT_EQ(parsed["event"], "export-progress");
  EXPECT_EQ(parsed["payload"]["text"], "a\"b</script>\u2028");
  EXPECT_EQ(parsed["handlers"], Json::array({3, 4}));
  // A name with ":" and "/" passes. An empty name fails, and so does a name with ";" and
  // parentheses.
  EXPECT_TRUE(valid_event_name("korva://drag-drop"));
  EXPECT_FALSE(valid_event_name(""));
  EXPECT_FALSE(valid_event_name("a;alert(1)"));
}

// Only file: URIs become paths, with percent escapes decoded ("%20" becomes a space) and CRLF line
// ends dropped. Lines starting with "#" and other schemes are skipped. Empty input gives no paths.
TEST(DragDrop, LocalPathsOfAUriList) {
  EXPECT_EQ(paths_from_uri_list("file:///home/ada/a%20b.png\r\n# a "
                                "comment\r\nhttps://example.org/x\r\nfile:///tmp/c.mp4\r\n"),
            (std::vector<std::string>{"/home/ada/a b.png", "/tmp/c.mp4"}));
  EXPECT_TRUE(paths_from_uri_list("").empty());
}

}  // namespace
