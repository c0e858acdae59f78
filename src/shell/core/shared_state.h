#pragma once
// Application-wide state registered by type, handed to command bodies.

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace shell {

class SharedState {
 public:
  // Registers `value` as the one instance of T. A second registration of the
  // same type is refused (returns false) and leaves the first in place.
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    return entries_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // The registered T, or nullptr.
  template <typename T>
  T* get() const {
    return share<T>().get();
  }

  // The registered T, shared: for a job that may outlive this registry.
  template <typename T>
  std::shared_ptr<T> share() const {
    auto it = entries_.find(std::type_index(typeid(T)));
    return it == entries_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> entries_;
};

}  // namespace shell
