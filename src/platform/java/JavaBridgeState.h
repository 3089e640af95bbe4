#pragma once
// The shared insides of a JavaBridge: the class registry, the journal, the live-handle counter and
// the injected failures. Handles keep it alive, so a handle released after its bridge is gone is
// still safe. Internal to the bridge layer: use JavaBridge and JavaHandle.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/JavaData.h"
#include "platform/java/JavaJournal.h"

namespace gr {

class JavaClass;
class JavaHandle;
class JavaObject;
class JavaValue;

class JavaBridgeState : public std::enable_shared_from_this<JavaBridgeState> {
 public:
  void register_class(std::shared_ptr<JavaClass> java_class);
  std::shared_ptr<JavaClass> lookup(std::string_view name) const;

  JavaHandle find_class(std::string_view name);
  JavaHandle new_object(std::string_view class_name, std::span<const JavaData> args);

  JavaValue call(const std::shared_ptr<JavaObject>& object, std::string_view method,
                 std::span<const JavaData> args);
  JavaValue get_field(const std::shared_ptr<JavaObject>& object, std::string_view field);
  JavaValue call_static(const std::shared_ptr<JavaClass>& java_class, std::string_view method,
                        std::span<const JavaData> args);
  JavaValue get_static(const std::shared_ptr<JavaClass>& java_class, std::string_view field);

  void release(std::uint64_t id, const std::string& java_class, bool class_handle);

  void fail_on(std::string java_class, std::string member, std::string exception_class,
               std::string message);
  void clear_failures();

  JavaJournal journal;
  std::atomic<std::size_t> live_handles{0};

 private:
  struct Failure {
    std::string java_class, member, exception_class, message;
  };

  JavaHandle take(std::shared_ptr<JavaClass> java_class, std::shared_ptr<JavaObject> object);
  // Journals the call, applies an injected failure, runs `body` and turns an object result into
  // a handle. Failures leave the bridge as JavaException and are marked in the journal.
  JavaData invoke(JavaJournalEntry::Kind kind, const std::string& java_class,
                  std::string_view member, std::span<const JavaData> args,
                  const std::function<JavaData()>& body);
  JavaValue wrap(JavaData result);

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<JavaClass>, std::less<>> classes_;
  std::vector<Failure> failures_;
  std::atomic<std::uint64_t> next_handle_{1};
};

}  // namespace gr
