// The state of the one screen recording that may be in progress. Each field
// has its own lock; the flag is read and written without them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace korva {

template <class T>
struct Guarded {
  std::mutex mu;
  T value{};
};

struct RecordingState {
  std::shared_ptr<Guarded<std::optional<std::string>>> current_recording_id =
      std::make_shared<Guarded<std::optional<std::string>>>();
  std::shared_ptr<Guarded<std::optional<std::string>>> current_recording_path =
      std::make_shared<Guarded<std::optional<std::string>>>();
  std::shared_ptr<Guarded<std::optional<std::string>>> current_webcam_path =
      std::make_shared<Guarded<std::optional<std::string>>>();
  std::shared_ptr<Guarded<std::optional<std::uint32_t>>> capture_process_id =
      std::make_shared<Guarded<std::optional<std::uint32_t>>>();
  std::shared_ptr<Guarded<std::optional<std::uint32_t>>> webcam_process_id =
      std::make_shared<Guarded<std::optional<std::uint32_t>>>();
  std::shared_ptr<Guarded<std::optional<std::int64_t>>> recording_started_at_ms =
      std::make_shared<Guarded<std::optional<std::int64_t>>>();
  std::shared_ptr<std::atomic<bool>> recording_active = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace korva
