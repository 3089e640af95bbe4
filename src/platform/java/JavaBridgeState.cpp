#include "platform/java/JavaBridgeState.h"

#include "platform/java/JavaClass.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaHandle.h"
#include "platform/java/JavaObject.h"
#include "platform/java/JavaValue.h"

namespace gr {
namespace {

// Arguments become text before the call runs, so the journal shows them as they were passed and
// keeps no Java objects alive.
std::vector<std::string> describe_all(std::span<const JavaData> args) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const auto& a : args) out.push_back(a.describe());
  return out;
}

}  // namespace

void JavaBridgeState::register_class(std::shared_ptr<JavaClass> java_class) {
  if (!java_class) throw std::invalid_argument("JavaBridge::register_class: null class");
  std::lock_guard lock(mutex_);
  // A later registration replaces an earlier one, so a test can swap in its own stand-in.
  classes_[java_class->java_name()] = std::move(java_class);
}

// Gives nullptr for an unknown name. The returned shared_ptr keeps the class alive for the caller
// even if a later registration replaces it.
std::shared_ptr<JavaClass> JavaBridgeState::lookup(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second;
}

// One of the two pointers must be set: java_class for a class handle, object for an instance. With
// neither, reading the class name would dereference null.
JavaHandle JavaBridgeState::take(std::shared_ptr<JavaClass> java_class,
                                 std::shared_ptr<JavaObject> object) {
  // Ids count up from 1; release() journals the same id, so a Take entry can be paired with its
  // Release.
  const std::uint64_t id = next_handle_++;
  JavaJournalEntry entry{};
  entry.kind = JavaJournalEntry::Kind::Take;
  entry.java_class = java_class ? java_class->java_name() : object->java_class();
  entry.handle = id;
  entry.class_handle = java_class != nullptr;
  journal.add(std::move(entry));
  ++live_handles;
  return JavaHandle(shared_from_this(), std::move(java_class), std::move(object), id);
}

// The caller passes the class name and the flag because the state keeps no table of its handles.
void JavaBridgeState::release(std::uint64_t id, const std::string& java_class, bool class_handle) {
  JavaJournalEntry entry{};
  entry.kind = JavaJournalEntry::Kind::Release;
  entry.java_class = java_class;
  entry.handle = id;
  entry.class_handle = class_handle;
  journal.add(std::move(entry));
  --live_handles;
}

JavaHandle JavaBridgeState::find_class(std::string_view name) {
  auto java_class = lookup(name);
  // A successful lookup is journalled by take(), so only a failed one needs its own entry, which
  // is already marked as thrown when added.
  if (!java_class) {
    JavaJournalEntry entry{};
    entry.kind = JavaJournalEntry::Kind::FindClass;
    entry.java_class = std::string(name);
    JavaException error("java.lang.ClassNotFoundException", std::string(name));
    entry.thrown = error.what();
    journal.add(std::move(entry));
    throw error;
  }
  return take(std::move(java_class), nullptr);
}

JavaHandle JavaBridgeState::new_object(std::string_view class_name,
                                       std::span<const JavaData> args) {
  // The lookup result is tested inside the body, not here, so an unknown class is still journalled
  // as a Construct, and a failure injected for "<init>" comes before ClassNotFoundException.
  auto java_class = lookup(class_name);
  JavaData result = invoke(JavaJournalEntry::Kind::Construct, std::string(class_name), "<init>",
                           args, [&]() -> JavaData {
                             if (!java_class)
                               throw JavaException("java.lang.ClassNotFoundException",
                                                   std::string(class_name));
                             auto object = java_class->construct(args);
                             // A null object would leave take() with nothing to name, so it is
                             // turned into an exception first.
                             if (!object)
                               throw JavaException("java.lang.InstantiationException",
                                                   std::string(class_name));
                             return JavaData(std::move(object));
                           });
  return take(nullptr, result.as_object());
}

// The object must not be null: its class name is read before invoke() and its error handling
// start.
JavaValue JavaBridgeState::call(const std::shared_ptr<JavaObject>& object,
                                std::string_view method, std::span<const JavaData> args) {
  return wrap(invoke(JavaJournalEntry::Kind::Call, object->java_class(), method, args,
                     [&] { return object->call(method, args); }));
}

JavaValue JavaBridgeState::get_field(const std::shared_ptr<JavaObject>& object,
                                     std::string_view field) {
  return wrap(invoke(JavaJournalEntry::Kind::Field, object->java_class(), field, {},
                     [&] { return object->get_field(field); }));
}

JavaValue JavaBridgeState::call_static(const std::shared_ptr<JavaClass>& java_class,
                                       std::string_view method, std::span<const JavaData> args) {
  return wrap(invoke(JavaJournalEntry::Kind::StaticCall, java_class->java_name(), method, args,
                     [&] { return java_class->call_static(method, args); }));
}

JavaValue JavaBridgeState::get_static(const std::shared_ptr<JavaClass>& java_class,
                                      std::string_view field) {
  return wrap(invoke(JavaJournalEntry::Kind::StaticField, java_class->java_name(), field, {},
                     [&] { return java_class->get_static(field); }));
}

JavaData JavaBridgeState::invoke(JavaJournalEntry::Kind kind, const std::string& java_class,
                                 std::string_view member, std::span<const JavaData> args,
                                 const std::function<JavaData()>& body) {
  JavaJournalEntry entry{};
  entry.kind = kind;
  entry.java_class = java_class;
  entry.member = std::string(member);
  entry.args = describe_all(args);
  // Adding the entry before the body runs puts a call ahead of the calls it makes in turn; the
  // sequence number finds the entry again if the body throws.
  const std::uint64_t sequence = journal.add(std::move(entry));
  try {
    {
      std::unique_lock lock(mutex_);
      for (const auto& f : failures_) {
        // The earliest matching registration wins, and it stays in the list, so the member fails
        // again on the next call.
        if (f.java_class == java_class && f.member == member) {
          // The exception is built while the lock is held, since f refers into failures_, which
          // may change once the lock is gone.
          JavaException injected(f.exception_class, f.message);
          lock.unlock();
          throw injected;
        }
      }
    }
    // The stand-in runs without the lock held: it may call back into the bridge.
    return body();
  } catch (const JavaException& e) {
    journal.mark_thrown(sequence, e.what());
    throw;
  } catch (const std::exception& e) {
    // A desktop stand-in failed in C++ (a file, a database): on the phone this would be a
    // Java exception, and callers handle bridge failures as one kind.
    JavaException wrapped("java.lang.RuntimeException", e.what());
    journal.mark_thrown(sequence, wrapped.what());
    throw wrapped;
  }
}

JavaValue JavaBridgeState::wrap(JavaData result) {
  // A null result is not of kind Object, so it takes the plain path and counts no handle; an
  // object result raises live_handles by one.
  if (result.kind() == JavaKind::Object) return JavaValue(take(nullptr, result.as_object()));
  return JavaValue(std::move(result));
}

void JavaBridgeState::fail_on(std::string java_class, std::string member,
                              std::string exception_class, std::string message) {
  std::lock_guard lock(mutex_);
  failures_.push_back({std::move(java_class), std::move(member), std::move(exception_class),
                       std::move(message)});
}

void JavaBridgeState::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

}  // namespace gr
