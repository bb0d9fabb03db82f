// The connection layer: fair hold, time-out, error texts, rows by name,
// transactions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/init.h"
#include "harness.h"
#include "ipc/codec.h"

namespace korva::db {

// A row type for decoding tests. KORVA_RECORD lists its fields by name, and rows are then matched
// to those fields by column name.
struct LayerTag {
  std::string id;
  std::string name;
  std::optional<std::string> color;
};
KORVA_RECORD(LayerTag, id, name, color)

namespace {

using korva::testing::TempDir;
using namespace std::chrono_literals;

// Returns the display text of the thrown AppError, or "<no error>" so that a missing throw shows
// up as a text mismatch. Other exception types are not caught here.
std::string db_error_text(const std::function<void()>& f) {
  try {
    f();
  } catch (const AppError& e) {
    return e.display();
  }
  return "<no error>";
}

// Polls every millisecond, for up to ten seconds, until n callers are queued on the pool. If that
// never happens, the ASSERT fails the test.
void wait_for_waiters(Pool& pool, std::size_t n) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (pool.waiting() < n && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(pool.waiting(), n);
}

class DbLayer : public ::testing::Test {
 protected:
  // Each test gets a fresh database in its own temporary folder.
  void SetUp() override { pool_ = init_database(dir_.path()); }
  TempDir dir_;
  PoolHandle pool_;
};

TEST_F(DbLayer, WaitersAreServedInArrivalOrder) {
  std::promise<void> release;
  std::promise<void> held;
  // The holder keeps its connection until released, so every later with() call in this test has to
  // wait in the queue.
  auto holder = std::async(std::launch::async, [&] {
    pool_->with([&](Connection&) {
      held.set_value();
      release.get_future().wait();
    });
  });
  held.get_future().wait();

  std::mutex mu;
  std::vector<int> order;
  std::vector<std::future<void>> waiters;
  for (int i = 0; i < 6; ++i) {
    waiters.push_back(std::async(std::launch::async, [&, i] {
      pool_->with([&](Connection&) {
        std::lock_guard lock(mu);
        order.push_back(i);
      });
    }));
    // Waiting until i+1 callers are queued before starting the next thread fixes the arrival order
    // that the test then expects to be served.
    wait_for_waiters(*pool_, static_cast<std::size_t>(i + 1));
  }
  release.set_value();
  holder.get();
  for (auto& w : waiters) w.get();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(pool_->waiting(), 0u);
}

TEST_F(DbLayer, AcquireTimesOutWithTheLayerTextAndThePoolStaysUsable) {
  pool_->set_acquire_timeout(50ms);
  std::promise<void> release;
  std::promise<void> held;
  auto holder = std::async(std::launch::async, [&] {
    pool_->with([&](Connection&) {
      held.set_value();
      release.get_future().wait();
    });
  });
  held.get_future().wait();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(db_error_text([&] { pool_->execute("SELECT 1"); }),
            "Database error: pool timed out while waiting for an open connection");
  // The bound sits slightly under the 50 ms time-out to leave some clock slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
  EXPECT_EQ(pool_->waiting(), 0u);  // the timed-out waiter left the queue
  release.set_value();
  holder.get();
  // Once the holder lets go, the same pool serves a new query.
  EXPECT_EQ(pool_->fetch_one<int>("SELECT 7"), 7);
}

TEST_F(DbLayer, RefusedStatementsCarryTheExtendedCode) {
  pool_->execute("INSERT INTO tags (id, name, color) VALUES (?, ?, ?)", "t1", "bug", "#f00");
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string text;
  };
  // SQLite's extended codes tell apart failures whose message text looks alike. 2067 is a UNIQUE
  // index and 1555 is a primary key, though both say "UNIQUE constraint failed"; 787 is a foreign
  // key and 1299 is NOT NULL. The last three cases are decoding errors rather than statement
  // errors: no row, a missing column, and a NULL for a non-optional field.
  const std::vector<Case> cases = {
      {"unique",
       [&] {
         pool_->execute("INSERT INTO tags (id, name, color) VALUES (?, ?, ?)", "t2", "bug", "#0f0");
       },
       "Database error: error returned from database: (code: 2067) UNIQUE constraint failed: "
       "tags.name"},
      {"primary key",
       [&] {
         pool_->execute("INSERT INTO tags (id, name, color) VALUES (?, ?, ?)", "t1", "x", "#0f0");
       },
       "Database error: error returned from database: (code: 1555) UNIQUE constraint failed: "
       "tags.id"},
      {"foreign key",
       [&] {
         pool_->execute(
             "INSERT INTO tests (id, app_id, name, created_at, updated_at) VALUES ('t', 'nope', "
             "'n', 'a', 'b')");
       },
       "Database error: error returned from database: (code: 787) FOREIGN KEY constraint failed"},
      {"not null",
       [&] {
         pool_->execute("INSERT INTO tags (id, name, color) VALUES (?, ?, ?)", "t3", nullptr,
                        "#0f0");
       },
       "Database error: error returned from database: (code: 1299) NOT NULL constraint failed: "
       "tags.name"},
      {"syntax", [&] { pool_->execute("SELEC 1"); },
       "Database error: error returned from database: (code: 1) near \"SELEC\": syntax error"},
      {"no row", [&] { pool_->fetch_one<int>("SELECT 1 WHERE 0"); },
       "Database error: no rows returned by a query that expected to return at least one row"},
      {"absent column", [&] { pool_->fetch_one<LayerTag>("SELECT id, color FROM tags"); },
       "Database error: no column found for name: name"},
      {"null into required field",
       [&] { pool_->fetch_one<LayerTag>("SELECT id, NULL AS name, color FROM tags"); },
       "Database error: error occurred while decoding column \"name\": unexpected null; try "
       "decoding as an "
       "`Option`"},
  };
  for (const auto& c : cases) EXPECT_EQ(db_error_text(c.run), c.text) << c.what;
}

TEST_F(DbLayer, RowsAreReadByColumnNameWhateverTheirPosition) {
  // The columns are in a different order from LayerTag's fields and include an extra one, so
  // decoding must go by name and skip what it does not know.
  pool_->execute("CREATE TABLE moved (color TEXT, extra INTEGER, name TEXT NOT NULL, id TEXT)");
  pool_->execute("INSERT INTO moved VALUES (NULL, 5, 'n', 'i')");
  const auto row = pool_->fetch_one<LayerTag>("SELECT * FROM moved");
  EXPECT_EQ(row.id, "i");
  EXPECT_EQ(row.name, "n");
  EXPECT_FALSE(row.color.has_value());
}

// Group g holds g rows, so each update must report exactly g changed rows. Eight threads each run
// 200 updates at once, and a count taken from another thread's statement would be caught as wrong.
TEST_F(DbLayer, ChangedRowCountsBelongToTheirOwnStatement) {
  pool_->execute("CREATE TABLE grp (g INTEGER, v INTEGER)");
  pool_->transaction([](Connection& c) {
    for (int g = 1; g <= 8; ++g)
      for (int i = 0; i < g; ++i) c.execute("INSERT INTO grp VALUES (?, 0)", g);
  });
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int g = 1; g <= 8; ++g) {
    threads.emplace_back([&, g] {
      for (int k = 0; k < 200; ++k) {
        if (pool_->execute("UPDATE grp SET v = v + 1 WHERE g = ?", g) !=
            static_cast<std::uint64_t>(g))
          ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(DbLayer, TransactionCommitsOrRollsBackAsAWhole) {
  pool_->transaction([](Connection& c) {
    c.execute("INSERT INTO settings (key, value) VALUES ('a', '1')");
    c.execute("INSERT INTO settings (key, value) VALUES ('b', '2')");
  });
  // The duplicate key 'a' fails the second statement, and the whole transaction rolls back,
  // including 'c'.
  const std::string err = db_error_text([&] {
    pool_->transaction([](Connection& c) {
      c.execute("INSERT INTO settings (key, value) VALUES ('c', '3')");
      c.execute("INSERT INTO settings (key, value) VALUES ('a', 'dup')");
    });
  });
  EXPECT_EQ(err,
            "Database error: error returned from database: (code: 1555) UNIQUE constraint failed: "
            "settings.key");
  EXPECT_EQ(pool_->fetch_all<std::string>("SELECT key || value FROM settings ORDER BY key"),
            (std::vector<std::string>{"a1", "b2"}));
  // A value returned from the body comes back out.
  EXPECT_EQ(pool_->transaction(
                [](Connection& c) { return c.fetch_one<int>("SELECT COUNT(*) FROM settings"); }),
            2);
}

TEST(DbOpen, PathCharactersAreNeverReadAsAUri) {
  TempDir dir;
  // The folder name holds "%20", "#" and "?mode=ro", which would change the meaning of a SQLite
  // URI. The database file must land inside this folder, named literally.
  const auto odd = dir.path() / "a%20b#frag?mode=ro";
  std::filesystem::create_directories(odd);
  PoolHandle pool = init_database(odd);
  pool->execute("INSERT INTO settings (key, value) VALUES ('k', 'v')");
  EXPECT_TRUE(std::filesystem::exists(odd / "korva.db"));
  // The temporary folder holds exactly one entry, the odd-named folder, so nothing was created
  // under a decoded or truncated name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace korva::db
