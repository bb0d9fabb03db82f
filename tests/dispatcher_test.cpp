// The dispatcher: exact name matching, inline commands, the task boundary.
#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "harness.h"

namespace {

using korva::App;
using korva::CommandRequest;
using korva::CommandTable;
using korva::Dispatcher;
using korva::Json;
using korva::Reply;
using korva::testing::Backend;

// Reads one name per line from command_names.txt under the test data directory, skipping empty
// lines. Because a set is used, the size test below counts distinct names. A missing file gives an
// empty set.
std::set<std::string> all_command_names() {
  std::ifstream in(std::string(KORVA_TEST_DATA) + "/command_names.txt");
  std::set<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) names.insert(line);
  }
  return names;
}

TEST(CommandNames, TheListHas258UniqueNames) { EXPECT_EQ(all_command_names().size(), 258u); }

// Every name in the real command table must appear in the list. greet and get_app_info are checked
// against the list directly, and the InlineCommands tests below reach them through Backend.
TEST(CommandNames, EveryRegisteredHandlerIsACommandOfTheList) {
  const auto names = all_command_names();
  for (const auto& n : korva::build_command_table().names()) {
    EXPECT_TRUE(names.count(n)) << n << " is not one of the 258 commands";
  }
  EXPECT_TRUE(names.count("greet"));
  EXPECT_TRUE(names.count("get_app_info"));
}

// Collects the replies for one request. respond may run on another thread, so last is written
// under mu and cv wakes the waiter. replies is atomic so it can also be read without the lock, as
// send and the final count do.
struct Sent {
  std::atomic<int> replies{0};
  Reply last;
  std::mutex mu;
  std::condition_variable cv;
};

// The respond callback holds the Sent by shared_ptr, so the record stays alive if a handler
// answers after the caller has moved on.
CommandRequest request(const std::string& cmd, Json args, std::shared_ptr<Sent> s) {
  CommandRequest r;
  r.cmd = cmd;
  r.payload.value = std::move(args);
  r.respond = [s](Reply rep) {
    std::lock_guard lock(s->mu);
    s->last = std::move(rep);
    s->replies++;
    s->cv.notify_all();
  };
  return r;
}

// Waits at most 10 seconds for a first reply. On timeout it returns whatever last holds (a default
// Reply if none came), so assertions fail instead of the test hanging.
Reply wait_reply(Sent& s) {
  std::unique_lock lock(s.mu);
  s.cv.wait_for(lock, std::chrono::seconds(10), [&] { return s.replies > 0; });
  return s.last;
}

// The fixture uses its own small table. Seven handlers answer with their own name, so a reply
// shows exactly which one ran. The others exercise argument parsing, missing state, a thrown
// AppError and the extra true flag.
class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() : app_(std::filesystem::path("/tmp/korva-dispatch-test")) {
    CommandTable t;
    for (const char* n : {"get_app", "list_tests", "list_tests_by_app", "get_diagram",
                          "get_diagram_with_data", "demos_get", "demos_get_with_data"}) {
      // n points at a string literal, which lives for the whole program, so capturing the pointer
      // by value is enough.
      t.add(n, [n](korva::Call&) -> Json { return n; });
    }
    t.add("create_app", [](korva::Call& c) -> Json {
      auto a = c.arg<std::string>("first");
      auto b = c.arg<std::int32_t>("second");
      return Json::array({a, b});
    });
    t.add("count_apps", [](korva::Call& c) -> Json {
      c.state<korva::StateRegistry>("repo");
      return 0;
    });
    t.add("delete_app", [](korva::Call&) -> Json { throw korva::AppError::not_found("App", "x"); });
    // Registered with the extra true argument. AParameterlessCommandRunsWithAnyPayload shows it
    // runs on a raw-bytes payload.
    t.add("list_displays", [](korva::Call& c) -> Json { return c.name(); }, true);
    dispatcher_ = std::make_unique<Dispatcher>(app_, std::move(t));
  }

  // Dispatches and gives (handled, reply or null when none).
  std::pair<bool, Reply> send(const std::string& cmd, Json args = Json::object()) {
    auto s = std::make_shared<Sent>();
    const bool handled = dispatcher_->invoke_handler(request(cmd, std::move(args), s));
    // false means the name was not in the table. The 5 ms pause gives a stray reply time to arrive
    // before checking that none came.
    if (!handled) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_EQ(s->replies, 0) << "an unknown name must get no reply from the dispatcher";
      return {false, Reply{}};
    }
    return {true, wait_reply(*s)};
  }

  // app_ is declared before dispatcher_, so it is built first, passed to the Dispatcher
  // constructor, and destroyed after it.
  App app_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

// Names match only whole and case-sensitively. A prefix, a longer name, leading or trailing space,
// a trailing newline, a wrong case and a 64-character name all miss. Overlapping names such as
// get_diagram and get_diagram_with_data each reach their own handler.
TEST_F(DispatchTest, NamesMatchWholeAndExactly) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"get_app", true},          {"get_ap", false},
      {"get_appx", false},        {"Get_app", false},
      {"", false},                {"get_app ", false},
      {" get_app", false},        {std::string(64, 'a'), false},
      {"list_tests", true},       {"list_tests_by_app", true},
      {"get_diagram", true},      {"get_diagram_with_data", true},
      {"demos_get", true},        {"demos_get_with_data", true},
      {"get_apps", false},        {"get_app\n", false},
  };
  for (const auto& [name, handled] : cases) {
    auto [h, reply] = send(name);
    EXPECT_EQ(h, handled) << "'" << name << "'";
    if (h) {
      ASSERT_TRUE(reply.ok);
      EXPECT_EQ(reply.value, name) << "each name reaches its own handler";
    }
  }
  EXPECT_EQ(korva::not_found_text("nope"), "Command nope not found");
}

// Both arguments are wrong in the first call, but only the error for first comes back. Then a
// missing second gives the missing-key text, and valid values give [first, second].
TEST_F(DispatchTest, TheFirstBadArgumentIsTheOnlyOneReported) {
  auto [h, r] = send("create_app", {{"first", 1}, {"second", "x"}});
  ASSERT_TRUE(h);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, "invalid args `first` for command `create_app`: invalid type: integer `1`, expected a string");
  std::tie(h, r) = send("create_app", {{"first", "a"}});
  EXPECT_EQ(r.value, "invalid args `second` for command `create_app`: command create_app missing required key second");
  std::tie(h, r) = send("create_app", {{"first", "a"}, {"second", 2}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.value, Json::parse(R"(["a",2])"));
}

// app_ manages no state under the field name repo, so count_apps answers with the
// state-not-managed message. delete_app throws AppError::not_found, whose display text becomes the
// error reply.
TEST_F(DispatchTest, MissingStateAndHandlerErrorsBecomeTheReply) {
  auto [h, r] = send("count_apps");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value,
            "state not managed for field `repo` on command `count_apps`. You must call `.manage()` "
            "before using this command");
  std::tie(h, r) = send("delete_app");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value, "Entity not found: App with id x");
}

// The payload value is null and marked as raw bytes, yet the flagged handler still runs and
// answers with its name.
TEST_F(DispatchTest, AParameterlessCommandRunsWithAnyPayload) {
  auto s = std::make_shared<Sent>();
  CommandRequest req = request("list_displays", nullptr, s);
  req.payload.raw_bytes = true;
  ASSERT_TRUE(dispatcher_->invoke_handler(std::move(req)));
  const Reply r = wait_reply(*s);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.value, "list_displays");
}

// Two hundred requests go out before any is awaited, alternating delete_app (even i, an error
// reply) and get_app (odd i). app_.join() is called before the counts are read, so a late second
// reply to any request would be seen.
TEST_F(DispatchTest, ManyTasksAtOnceEachGetExactlyOneReply) {
  constexpr int kN = 200;
  std::vector<std::shared_ptr<Sent>> sent;
  for (int i = 0; i < kN; ++i) {
    sent.push_back(std::make_shared<Sent>());
    ASSERT_TRUE(dispatcher_->invoke_handler(request(i % 2 ? "get_app" : "delete_app", {}, sent.back())));
  }
  for (auto& s : sent) wait_reply(*s);
  app_.join();
  for (auto& s : sent) EXPECT_EQ(s->replies, 1);
}

// greet puts the name in unchanged, with no trimming or escaping, so empty, padded and markup
// names appear as sent. A missing key, an integer and a null each fail with an argument error
// naming name.
TEST(InlineCommands, GreetTable) {
  Backend b;
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"name", "Ada"}}, "ok:Hello, Ada! Welcome to Korva."},
      {{{"name", ""}}, "ok:Hello, ! Welcome to Korva."},
      {{{"name", " <b>\"x\"</b> "}}, "ok:Hello,  <b>\"x\"</b> ! Welcome to Korva."},
      {Json::object(), "err:invalid args `name` for command `greet`: command greet missing required key name"},
      {{{"name", 1}}, "err:invalid args `name` for command `greet`: invalid type: integer `1`, expected a borrowed string"},
      {{{"name", nullptr}}, "err:invalid args `name` for command `greet`: invalid type: null, expected a borrowed string"},
  };
  for (const auto& [args, expected] : cases) {
    const auto o = b.call("greet", args);
    EXPECT_EQ((o.ok ? "ok:" + o.value.get<std::string>() : "err:" + o.err), expected) << args.dump();
  }
  // call_bytes sends a raw-bytes payload. greet needs a keyed value, so it refuses.
  EXPECT_EQ(b.call_bytes("greet").err,
            "invalid args `name` for command `greet`: command greet expected a value for key name but "
            "the IPC call used a bytes payload");
}

// get_app_info ignores its payload. An empty object, an extra key, an array, null and a bytes
// payload all give the same object, with keys in the order name, version, data_dir.
TEST(InlineCommands, AppInfoMembersInOrderWhateverThePayload) {
  Backend b;
  for (const Json& payload : {Json::object(), Json::parse(R"({"x":1})"), Json::parse("[1,2]"), Json()}) {
    const Json info = b.ok("get_app_info", payload);
    ASSERT_TRUE(info.is_object());
    std::vector<std::string> keys;
    for (const auto& [k, v] : info.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "version", "data_dir"}));
    EXPECT_EQ(info["name"], "Korva");
    EXPECT_EQ(info["version"], "0.1.0");
    EXPECT_EQ(info["data_dir"], b.data_dir().string());
  }
  EXPECT_EQ(b.call_bytes("get_app_info").value["name"], "Korva");
}

// An unknown name reaches the caller as not_found_text. With an empty name the text has two spaces
// between Command and not.
TEST(InlineCommands, UnknownNamesAreNotFound) {
  Backend b;
  EXPECT_EQ(b.err("nope"), "Command nope not found");
  EXPECT_EQ(b.err(""), "Command  not found");
}

}  // namespace
