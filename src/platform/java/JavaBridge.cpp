/*
 * Puts a thin front on JavaBridgeState, which does the class lookups, calls, journalling and
 * counting. The bridge itself adds the weakly held proxies and the process-wide current bridge.
 * Proxies are fetched with proxies() and then called through call_proxy(), which takes the same
 * journalled path as other calls.
 */
#include "platform/java/JavaBridge.h"

#include <atomic>
#include <stdexcept>

#include "platform/java/JavaBridgeState.h"
#include "platform/java/JavaClass.h"
#include "platform/java/JavaValue.h"

namespace gr {
namespace {

std::atomic<JavaBridge*> g_current{nullptr};

}  // namespace

// The state must be owned by a shared_ptr, because it calls shared_from_this() for the handles it
// makes.
JavaBridge::JavaBridge() : state_(std::make_shared<JavaBridgeState>()) {}
JavaBridge::~JavaBridge() = default;

void JavaBridge::register_class(std::shared_ptr<JavaClass> java_class) {
  state_->register_class(std::move(java_class));
}

bool JavaBridge::has_class(std::string_view name) const { return state_->lookup(name) != nullptr; }

JavaHandle JavaBridge::find_class(std::string_view name) { return state_->find_class(name); }

JavaHandle JavaBridge::new_object(std::string_view class_name, std::vector<JavaData> args) {
  return state_->new_object(class_name, args);
}

void JavaBridge::register_proxy(const std::string& java_type, std::weak_ptr<JavaObject> proxy) {
  // Dead entries of every type are dropped first, so the map does not keep growing as proxies come
  // and go.
  std::erase_if(proxies_, [](const auto& entry) { return entry.second.expired(); });
  proxies_.emplace(java_type, std::move(proxy));
}

std::vector<std::shared_ptr<JavaObject>> JavaBridge::proxies(std::string_view java_type) {
  std::vector<std::shared_ptr<JavaObject>> live;
  auto [from, to] = proxies_.equal_range(java_type);
  // Locking gives the caller strong references, so a proxy in the result stays alive while it is
  // being called.
  for (auto it = from; it != to; ++it)
    if (auto p = it->second.lock()) live.push_back(std::move(p));
  return live;
}

void JavaBridge::call_proxy(const std::shared_ptr<JavaObject>& proxy, std::string_view method,
                            std::vector<JavaData> args) {
  state_->call(proxy, method, args);
}

JavaJournal& JavaBridge::journal() { return state_->journal; }

std::size_t JavaBridge::live_handles() const { return state_->live_handles.load(); }

void JavaBridge::fail_on(std::string java_class, std::string member, std::string exception_class,
                         std::string message) {
  state_->fail_on(std::move(java_class), std::move(member), std::move(exception_class),
                  std::move(message));
}

void JavaBridge::clear_failures() { state_->clear_failures(); }

JavaBridge& JavaBridge::current() {
  JavaBridge* bridge = g_current.load();
  if (!bridge)
    throw std::logic_error(
        "no Java bridge is installed: the app installs one at start-up "
        "(JavaBridge::Installation); tests install their own");
  return *bridge;
}

bool JavaBridge::has_current() { return g_current.load() != nullptr; }

// The bridge must outlive its installation. Nested installations must end in reverse order: with A
// installed and then B, ending B brings back A.
JavaBridge::Installation::Installation(JavaBridge& bridge) : previous_(g_current.exchange(&bridge)) {}

JavaBridge::Installation::~Installation() { g_current.store(previous_); }

}  // namespace gr
