// The command frame's overhead: a request through the dispatcher (argument
// decoding, the task hop, the reply) against calling the handler body directly.
// Compare the pairs: Dispatch/* over Direct/*.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app.h"
#include "bench_support.h"
#include "dispatcher.h"

namespace {

using korva::Json;

// A record argument of 37 fields, as wide as the widest demo clip input.
struct Wide {
  // Thirty-seven members: ten plain and the rest optional, spread over text, real, flag and
  // integer types, so decoding meets several member kinds.
  std::string id, track_id, demo_id, source_path, source_type;
  std::int32_t start_ms, end_ms, source_start_ms, source_end_ms, layer;
  std::optional<std::string> name, color, crop, transition_in, transition_out;
  std::optional<double> volume, speed, x, y, width, height, opacity, rotation, scale, fade_in, fade_out;
  std::optional<bool> muted, locked, hidden, loop;
  std::optional<std::int32_t> z_index, audio_track, video_track, border_width, border_radius, shadow,
      padding;
};
// Registers all 37 members for decoding; the static_assert below stops the build if the registered
// count is not 37.
KORVA_RECORD(Wide, id, track_id, demo_id, source_path, source_type, start_ms, end_ms, source_start_ms,
             source_end_ms, layer, name, color, crop, transition_in, transition_out, volume, speed, x, y,
             width, height, opacity, rotation, scale, fade_in, fade_out, muted, locked, hidden, loop,
             z_index, audio_track, video_track, border_width, border_radius, shadow, padding)
static_assert(korva::ipc::field_count<Wide>() == 37);

// The greeting handler's body alone, formatted from the name.
Json greet_body(const std::string& name) { return fmt::format("Hello, {}! Welcome to Korva.", name); }

// The sum of the two times, 0 + 1000 = 1000 for wide_args, so the body costs next to nothing and
// the frame's work dominates.
Json wide_body(const Wide& w) { return w.start_ms + w.end_ms; }

Json wide_args() {
  // Seventeen keys: all ten plain members and seven optional ones, which leaves twenty optional
  // members absent.
  Json clip = {{"id", "c1"}, {"track_id", "t1"}, {"demo_id", "d1"}, {"source_path", "/tmp/x.mp4"},
               {"source_type", "video"}, {"start_ms", 0}, {"end_ms", 1000}, {"source_start_ms", 0},
               {"source_end_ms", 1000}, {"layer", 1}, {"name", "clip"}, {"volume", 1.0}, {"speed", 1.0},
               {"x", 0.5}, {"y", 0.5}, {"muted", false}, {"z_index", 3}};
  return {{"clip", clip}};
}

struct Env {
  korva::App app{std::filesystem::path("/tmp/korva-frame-bench")};
  std::unique_ptr<korva::Dispatcher> d;
  Env() {
    korva::CommandTable t;
    // The table's only entry, under the name create_app, decodes the clip member into Wide and
    // runs wide_body on it.
    t.add("create_app", [](korva::Call& c) -> Json { return wide_body(c.arg<Wide>("clip")); });
    d = std::make_unique<korva::Dispatcher>(app, std::move(t));
  }
  // Returns the Reply itself rather than its text, so no JSON writing is timed.
  korva::Reply send(const std::string& cmd, const Json& args) {
    return korva::bench::dispatch(*d, cmd, args);
  }
};

Env& env() {
  static Env e;
  return e;
}

void Dispatch_Greet(benchmark::State& state) {
  const Json args = {{"name", "Ada"}};
  for (auto _ : state) benchmark::DoNotOptimize(env().send("greet", args));
}
void Direct_Greet(benchmark::State& state) {
  const Json args = {{"name", "Ada"}};
  for (auto _ : state) benchmark::DoNotOptimize(greet_body(args["name"].get<std::string>()));
}
void Dispatch_Wide(benchmark::State& state) {
  const Json args = wide_args();
  for (auto _ : state) benchmark::DoNotOptimize(env().send("create_app", args));
}
void Direct_Wide(benchmark::State& state) {
  // Value-initialised with only the two times set, so the loop measures wide_body without any
  // decoding.
  Wide w{};
  w.start_ms = 0;
  w.end_ms = 1000;
  for (auto _ : state) benchmark::DoNotOptimize(wide_body(w));
}
// Decoding alone, without the dispatcher, so the decode's share of Dispatch_Wide's time can be
// read off against Direct_Wide.
void DecodeOnly_Wide(benchmark::State& state) {
  const Json args = wide_args();
  for (auto _ : state) benchmark::DoNotOptimize(korva::ipc::from_json<Wide>(args["clip"]));
}

BENCHMARK(Dispatch_Greet);
BENCHMARK(Direct_Greet);
BENCHMARK(Dispatch_Wide);
BENCHMARK(DecodeOnly_Wide);
BENCHMARK(Direct_Wide);

}  // namespace

BENCHMARK_MAIN();
