/*
 * Holds an intent's state in plain fields and exposes it to Java-style calls by registering a
 * handler for each method name in the constructor. The handlers turn JavaData arguments into those
 * fields, and native code reads the same fields through the accessors and describe(). make_class
 * builds the class side, whose constructors create intents with make_shared, which self() depends
 * on. Null and empty strings are stored alike, so getAction and getType report both as null.
 */
#include "platform/java/desktop/IntentStandIn.h"

#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"
#include "platform/java/desktop/UriStandIn.h"

namespace gr {
namespace {

// A null argument gives a null pointer, so setData(null) removes the address; an object of another
// class throws ClassCastException before any field changes.
std::shared_ptr<UriStandIn> uri_argument(const JavaData& arg, std::string_view method) {
  if (arg.is_null()) return nullptr;
  auto uri = std::dynamic_pointer_cast<UriStandIn>(arg.as_object());
  if (!uri) throw JavaException("java.lang.ClassCastException", std::string(method) + ": the argument is not an android.net.Uri");
  return uri;
}

std::string optional_string(const JavaData& arg) { return arg.is_null() ? std::string() : arg.as_string(); }

}  // namespace

// The handlers capture `this`, so they work on this object's fields for as long as it lives. None
// may run during construction: self() needs an owning shared_ptr, which does not exist yet.
IntentStandIn::IntentStandIn() : StandInObject(std::string(java_names::kIntent)) {
  method("setAction", 1, [this](std::span<const JavaData> a) {
    action_ = optional_string(a[0]);
    return self();
  });
  method("getAction", 0, [this](auto) { return action_.empty() ? JavaData() : JavaData(action_); });
  method("setData", 1, [this](std::span<const JavaData> a) {
    data_ = uri_argument(a[0], "setData");
    type_.clear();  // Android's setData clears the type
    return self();
  });
  method("getData", 0, [this](auto) { return data_ ? JavaData(std::static_pointer_cast<JavaObject>(data_)) : JavaData(); });
  // The one setter that leaves both address and type in place. Calling setType and then setData
  // keeps just the address, and the reverse order just the type.
  method("setDataAndType", 2, [this](std::span<const JavaData> a) {
    data_ = uri_argument(a[0], "setDataAndType");
    type_ = optional_string(a[1]);
    return self();
  });
  method("setType", 1, [this](std::span<const JavaData> a) {
    type_ = optional_string(a[0]);
    data_.reset();  // Android's setType clears the data
    return self();
  });
  method("getType", 0, [this](auto) { return type_.empty() ? JavaData() : JavaData(type_); });
  method("addCategory", 1, [this](std::span<const JavaData> a) {
    categories_.push_back(optional_string(a[0]));
    return self();
  });
  method("setFlags", 1, [this](std::span<const JavaData> a) {
    flags_ = a[0].as_int();
    return self();
  });
  method("addFlags", 1, [this](std::span<const JavaData> a) {
    // Adds bits to those already set, where setFlags replaces them all.
    flags_ |= a[0].as_int();
    return self();
  });
  method("getFlags", 0, [this](auto) { return JavaData(flags_); });
  method("putExtra", 2, [this](std::span<const JavaData> a) {
    const std::string key = optional_string(a[0]);
    const JavaData& value = a[1];
    // Extras are kept as text: a Uri by its address, a string as it is, and other values by their
    // describe() form. Putting the same key again overwrites the earlier text.
    switch (value.kind()) {
      case JavaKind::Object:
        if (auto uri = std::dynamic_pointer_cast<UriStandIn>(value.as_object())) extras_[key] = uri->text();
        else extras_[key] = value.describe();
        break;
      case JavaKind::String: extras_[key] = value.as_string(); break;
      default: extras_[key] = value.describe(); break;
    }
    return self();
  });
}

// shared_from_this throws std::bad_weak_ptr unless a shared_ptr owns the intent, so create intents
// with make_shared, never on the stack.
JavaData IntentStandIn::self() { return JavaData(std::static_pointer_cast<JavaObject>(shared_from_this())); }

std::string IntentStandIn::data() const { return data_ ? data_->text() : std::string(); }

// Parts that are unset are left out, so a new intent gives "Intent { }". Extras are only
// mentioned, without their keys or values.
std::string IntentStandIn::describe() const {
  std::string out = "Intent {";
  if (!action_.empty()) out += " act=" + action_;
  for (const auto& c : categories_) out += " cat=[" + c + "]";
  if (data_) out += " dat=" + data_->text();
  if (!type_.empty()) out += " typ=" + type_;
  // Flags of zero print nothing; 268435456 prints as flg=0x10000000. The unsigned cast shows a
  // negative value as its 32-bit pattern, at most eight digits, which fits the buffer.
  if (flags_) out += " flg=0x" + [this] {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(flags_));
    return std::string(buffer);
  }();
  if (!extras_.empty()) out += " (has extras)";
  return out + " }";
}

std::shared_ptr<StandInClass> IntentStandIn::make_class() {
  auto java_class = std::make_shared<StandInClass>(std::string(java_names::kIntent));
  // Shared by the three constructors. It sets the private fields directly, so no setter runs and
  // the type stays empty.
  auto make = [](std::string action, std::shared_ptr<UriStandIn> data) {
    auto intent = std::make_shared<IntentStandIn>();
    intent->action_ = std::move(action);
    intent->data_ = std::move(data);
    return std::static_pointer_cast<JavaObject>(intent);
  };
  java_class->constructor(0, [make](auto) { return make({}, nullptr); });
  java_class->constructor(1, [make](std::span<const JavaData> a) { return make(optional_string(a[0]), nullptr); });
  java_class->constructor(2, [make](std::span<const JavaData> a) {
    return make(optional_string(a[0]), uri_argument(a[1], "Intent(String, Uri)"));
  });
  java_class->static_field("ACTION_VIEW", [] { return JavaData(kActionView); });
  java_class->static_field("ACTION_SEND", [] { return JavaData(kActionSend); });
  java_class->static_field("ACTION_GET_CONTENT", [] { return JavaData(kActionGetContent); });
  java_class->static_field("EXTRA_STREAM", [] { return JavaData(kExtraStream); });
  java_class->static_field("EXTRA_TEXT", [] { return JavaData(kExtraText); });
  java_class->static_field("CATEGORY_DEFAULT", [] { return JavaData(kCategoryDefault); });
  java_class->static_field("CATEGORY_OPENABLE", [] { return JavaData(kCategoryOpenable); });
  java_class->static_field("FLAG_ACTIVITY_NEW_TASK", [] { return JavaData(kFlagActivityNewTask); });
  return java_class;
}

}  // namespace gr
