#pragma once
// The Java bridge: classes by name, objects, static members, calls with arguments and results.
//
// On the desktop every Java class the system uses is a C++ stand-in registered by its Java name
// (register_class; desktop/DesktopJava installs the standard set). Everything asked of the Java
// side is journalled (journal()), every handle is counted (live_handles()), and tests can make a
// member throw (fail_on) to exercise failure paths.
//
// Threads: meant for the engine's main thread, like the phone's bridge; the journal and the
// counter are safe to read from any thread. Handles keep the bridge's state alive, so the order of
// destroying a bridge and its last handles does not matter.
//
// The app installs one bridge for the whole run (Installation); code that is not handed a bridge
// reaches that one through current().
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/JavaData.h"
#include "platform/java/JavaHandle.h"
#include "platform/java/JavaJournal.h"

namespace gr {

class JavaBridgeState;
class JavaClass;

class JavaBridge {
 public:
  JavaBridge();
  ~JavaBridge();
  JavaBridge(const JavaBridge&) = delete;
  JavaBridge& operator=(const JavaBridge&) = delete;

  // Adds the stand-in under its Java name; a later registration of the same name replaces it.
  void register_class(std::shared_ptr<JavaClass> java_class);
  bool has_class(std::string_view name) const;

  // Throws "java.lang.ClassNotFoundException" for a class without a stand-in.
  JavaHandle find_class(std::string_view name);
  // Calls the class's constructor with `args`.
  JavaHandle new_object(std::string_view class_name, std::vector<JavaData> args = {});

  // Proxies: C++ objects that act for a Java interface or class on the Java side (the engine's
  // proxy objects). The desktop stand-ins call them back: the host activity hands each activity
  // result to every live proxy of "android.app.Activity". The bridge keeps them weakly: a proxy
  // lives as long as its owner keeps it.
  void register_proxy(const std::string& java_type, std::weak_ptr<JavaObject> proxy);
  std::vector<std::shared_ptr<JavaObject>> proxies(std::string_view java_type);
  // Calls a method of a proxy as the Java side does, journalled like any call; a failure is
  // thrown as a JavaException.
  void call_proxy(const std::shared_ptr<JavaObject>& proxy, std::string_view method, std::vector<JavaData> args);

  JavaJournal& journal();
  // Handles taken and not yet released.
  std::size_t live_handles() const;

  // From now on every call or field read of `member` ("<init>" for the constructor) on
  // `java_class` throws the given Java exception, until clear_failures().
  void fail_on(std::string java_class, std::string member, std::string exception_class,
               std::string message = {});
  void clear_failures();

  // The installed bridge; throws std::logic_error when none is installed.
  static JavaBridge& current();
  static bool has_current();

  // Makes `bridge` current while it lives and restores the previous one afterwards.
  class Installation {
   public:
    explicit Installation(JavaBridge& bridge);
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

   private:
    JavaBridge* previous_;
  };

 private:
  std::shared_ptr<JavaBridgeState> state_;
  std::multimap<std::string, std::weak_ptr<JavaObject>, std::less<>> proxies_;
};

}  // namespace gr
