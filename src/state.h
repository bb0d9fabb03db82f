// Managed state: one value per type, registered once at start-up and looked up
// by type from every command handler.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

namespace korva {

class StateRegistry {
 public:
  // Registers `value` as the one value of type T. A second registration of the
  // same type is refused and returns false.
  template <class T>
  bool manage(T value) {
    std::unique_lock lock(mu_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
    if (!inserted) return false;
    it->second = std::make_shared<T>(std::move(value));
    return true;
  }

  template <class T>
  T* try_get() const {
    std::shared_lock lock(mu_);
    const auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) return nullptr;
    return static_cast<T*>(it->second.get());
  }

  std::size_t size() const {
    std::shared_lock lock(mu_);
    return values_.size();
  }

 private:
  mutable std::shared_mutex mu_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace korva
