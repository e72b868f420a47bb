#pragma once
#include <memory>

namespace basic {

// One instance per process, created on first use and released on request (tests release them
// all to start from a fresh process state).
template <class T> class Singleton {
public:
  static T& Get() {
    auto& p = slot();
    if (!p) p = std::make_unique<T>();
    return *p;
  }
  // False when there was nothing to release.
  static bool Release() {
    auto& p = slot();
    if (!p) return false;
    p.reset();
    return true;
  }

private:
  static std::unique_ptr<T>& slot() {
    static std::unique_ptr<T> p;
    return p;
  }
};

}  // namespace basic
