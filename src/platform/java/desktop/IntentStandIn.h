#pragma once
// Desktop stand-in for android.content.Intent: an action, a data address (a UriStandIn), a MIME
// type, categories, flags and extras, as the system builds them before starting an activity.
//
// Constructors: (), (String action), (String action, Uri data). Methods: setAction, getAction,
// setData, getData, setDataAndType, setType, getType, addCategory, setFlags, addFlags, getFlags,
// putExtra(String, String|Uri|int|bool). Static fields: ACTION_VIEW, ACTION_SEND,
// ACTION_GET_CONTENT, EXTRA_STREAM, EXTRA_TEXT, CATEGORY_DEFAULT, CATEGORY_OPENABLE,
// FLAG_ACTIVITY_NEW_TASK (268435456), with Android's values. Setters return the intent itself,
// as on Android.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/java/StandInClass.h"
#include "platform/java/StandInObject.h"

namespace gr {

class UriStandIn;

class IntentStandIn : public StandInObject, public std::enable_shared_from_this<IntentStandIn> {
 public:
  static constexpr std::string_view kActionView = "android.intent.action.VIEW";
  static constexpr std::string_view kActionSend = "android.intent.action.SEND";
  static constexpr std::string_view kActionGetContent = "android.intent.action.GET_CONTENT";
  static constexpr std::string_view kExtraStream = "android.intent.extra.STREAM";
  static constexpr std::string_view kExtraText = "android.intent.extra.TEXT";
  static constexpr std::string_view kCategoryDefault = "android.intent.category.DEFAULT";
  static constexpr std::string_view kCategoryOpenable = "android.intent.category.OPENABLE";
  static constexpr std::int32_t kFlagActivityNewTask = 268435456;

  IntentStandIn();

  static std::shared_ptr<StandInClass> make_class();

  const std::string& action() const { return action_; }
  // The data address's text; empty when none was set.
  std::string data() const;
  const std::shared_ptr<UriStandIn>& data_uri() const { return data_; }
  const std::string& type() const { return type_; }
  const std::vector<std::string>& categories() const { return categories_; }
  std::int32_t flags() const { return flags_; }
  // Extras as text (a Uri extra as its address).
  const std::map<std::string, std::string>& extras() const { return extras_; }
  // Android's one-line summary: "Intent { act=... dat=... typ=... }".
  std::string describe() const;

 private:
  JavaData self();
  std::string action_;
  std::shared_ptr<UriStandIn> data_;
  std::string type_;
  std::vector<std::string> categories_;
  std::int32_t flags_ = 0;
  std::map<std::string, std::string> extras_;
};

}  // namespace gr
