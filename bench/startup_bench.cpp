// Start-up benchmark: time from starting `korva` to its first answered
// command (the page's first call through the bridge), against a program that
// only opens the same GTK window with an empty web view. Each run is a fresh
// process; the data folder is created on the warm-up run and reused after.
//
//   startup_bench [--runs N]     (other options are ignored)
//
// Without a display it runs itself under xvfb-run.
#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Wall time of one run in milliseconds, or a negative number when it failed.
double time_run(const std::vector<std::string>& argv, const std::vector<std::string>& env_extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), env_extra.begin(), env_extra.end());
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  std::vector<char*> cenv;
  for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  const fs::path self = fs::read_symlink("/proc/self/exe");
  if (std::getenv("DISPLAY") == nullptr) {
    std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1400x900x24 -noreset",
                                     self.string()};
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::vector<char*> c;
    for (auto& a : args) c.push_back(a.data());
    c.push_back(nullptr);
    execvp("xvfb-run", c.data());
    std::cerr << "startup_bench: no display and no xvfb-run\n";
    return 1;
  }
  const fs::path dir = self.parent_path();
  const fs::path korva = dir / "korva";
  const fs::path baseline = dir / "korva-baseline-window";
  if (!fs::exists(korva) || !fs::exists(baseline)) {
    std::cerr << "startup_bench: build korva and korva-baseline-window first\n";
    return 1;
  }
  const fs::path home = fs::temp_directory_path() / fmt::format("korva-startup-bench-{}", getpid());
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_CACHE_HOME=" + (home / "cache").string(),
                                        "MESA_SHADER_CACHE_DISABLE=true"};
  const std::vector<std::string> korva_cmd = {korva.string(), "--exit-after-first-reply"};
  const std::vector<std::string> baseline_cmd = {baseline.string()};

  fs::create_directories(home / "cache");
  int status = 0;
  // Warm-up: fills the page cache and creates the data folder and database.
  if (time_run(korva_cmd, env) < 0 || time_run(baseline_cmd, env) < 0) {
    std::cerr << "startup_bench: a warm-up run failed\n";
    status = 1;
  }
  std::vector<double> k;
  std::vector<double> b;
  for (int i = 0; i < runs && status == 0; ++i) {
    const double tb = time_run(baseline_cmd, env);
    const double tk = time_run(korva_cmd, env);
    if (tb < 0 || tk < 0) {
      std::cerr << "startup_bench: a run failed\n";
      status = 1;
      break;
    }
    b.push_back(tb);
    k.push_back(tk);
  }
  // The web view's helper processes end just after their program; let them.
  usleep(500 * 1000);
  std::error_code ec;
  fs::remove_all(home, ec);
  if (status != 0) return status;

  const double mk = median(k);
  const double mb = median(b);
  std::cout << fmt::format("startup: {} runs each\n", runs)
            << fmt::format("  empty window (baseline)      median {:8.1f} ms  min {:8.1f} ms\n", mb,
                           *std::min_element(b.begin(), b.end()))
            << fmt::format("  korva to first answered cmd  median {:8.1f} ms  min {:8.1f} ms\n", mk,
                           *std::min_element(k.begin(), k.end()))
            << fmt::format("  ratio korva / baseline       {:.2f}\n", mk / mb);
  return 0;
}
