/*
 * Builds a list of buttons for the apps of a downloaded catalogue that are not on the device.
 * Entering the state starts build_list, which empties the container, requests the catalogue, has
 * read_catalogue check and parse it, and makes one button for each app that is_app_installed does
 * not find. The run ends with done or fail, except that an error thrown by address() stops it with
 * neither. request_ holds the transfer across the wait and is reset after either event. Scene
 * objects may vanish during a wait, so they are looked up again through handles.
 */
#include "online/GetJsonURL.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "online/ReplyExcerpt.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JsonNesting.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectCopy.h"
#include "platform/graph/HashTable.h"
#include "platform/graph/StateGraph.h"
#include "platform/java/HostActivity.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaValue.h"
#include "platform/net/WebClient.h"
#include "platform/services/AppConfig.h"

namespace gr {
namespace {

// 8u << 20 is 8,388,608 bytes (8 MiB), the most the request accepts as a reply.
constexpr std::size_t kMaxReplyBytes = 8u << 20;
constexpr int kMaxDepth = 64;
// Limits only the excerpt written to the log; the parser gets the whole reply.
constexpr std::size_t kShownReplyBytes = 2000;

// A missing key gives "null", the same text a JSON null gives, so callers cannot tell the two
// apart. The replace handler makes dump substitute invalid UTF-8 where it would otherwise throw.
std::string field_text(const nlohmann::json& app, const char* key) {
  const auto it = app.find(key);
  if (it == app.end()) return "null";
  return GetJsonURL::value_text(it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

void GetJsonURL::reset() {
  catalogue_address = std::string();
  done = EventParam();
  fail = EventParam();
  names = ObjectRef();
  list_container = ObjectRef();
  button_template = ObjectRef();
  result = std::string();
  icon_addresses = ObjectRef();
}

// Drops every double quote, not just the outer pair: a dumped "Maps" gives Maps, and a number such
// as 5 stays 5.
std::string GetJsonURL::value_text(const std::string& json_text) {
  std::string text = json_text;
  std::erase(text, '"');
  return text;
}

Result<std::vector<GetJsonURL::CatalogueApp>> GetJsonURL::read_catalogue(std::string_view reply) {
  nlohmann::json catalogue;
  std::string refusal;
  // Depth is measured on the raw text, so a reply over the limit is never parsed: a depth of 64
  // passes, 65 is refused.
  if (json_nesting_depth(reply, kMaxDepth) > kMaxDepth) {
    refusal = "it nests deeper than " + std::to_string(kMaxDepth) + " levels";
  } else {
    catalogue = nlohmann::json::parse(reply, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value, which has to be tested
    // before anything else is asked of it.
    if (catalogue.is_discarded()) refusal = "it is not JSON";
    else if (!catalogue.is_array()) refusal = std::string("it is a JSON ") + catalogue.type_name() + ", not an array";
  }
  if (!refusal.empty()) return Result<std::vector<CatalogueApp>>::failure("the catalogue is not a list of apps: " + refusal);

  std::vector<CatalogueApp> apps;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const nlohmann::json& app = catalogue[i];
    if (!app.is_object()) {
      Log::warning("GetJsonURL: catalogue entry " + std::to_string(i) + " is a JSON " + app.type_name() +
                   ", not an app; skipped");
      continue;
    }
    apps.push_back({field_text(app, "Name"), field_text(app, "Description"), field_text(app, "Icon"),
                    field_text(app, "Package")});
  }
  return apps;
}

// Takes an app as installed when Android has a launch intent for its package, so a package without
// a launchable activity counts as not installed. A Java exception also gives false, and the app
// then gets a button.
bool GetJsonURL::is_app_installed(const std::string& package_id) {
  try {
    HostActivity host = HostActivity::read(JavaBridge::current());
    JavaHandle package_manager = host.activity().call_object("getPackageManager");
    Log::info(" ********LaunchOtherApp ");
    JavaValue intent = package_manager.call("getLaunchIntentForPackage", {JavaData(package_id)});
    return !intent.is_null();
  } catch (const JavaException& e) {
    Log::info(std::string("exception") + e.what());
    return false;
  }
}

void GetJsonURL::on_enter() { start_routine(build_list()); }

std::string GetJsonURL::address() const {
  const Result<std::optional<std::string>> setting =
      engine().service<AppConfig>().get_text(kAddressSetting, "the catalogue's address");
  if (!setting) throw std::runtime_error(setting.error());  // the routine stops, the error in the log
  // A configured address wins; the graph's own parameter serves only when the setting is absent.
  return setting.value().value_or(catalogue_address.get());
}

Routine GetJsonURL::build_list() {
  GameObject* container = ObjectHandle(list_container.get()).get();
  if (container) {
    // The old buttons go before anything can fail, so a failed run does not leave the previous
    // list standing.
    for (GameObject* child : container->children()) engine().destroy(*child);
  }
  if (GameObject* holder = ObjectHandle(names.get()).get())
    if (auto* table = holder->get_component<HashTable>()) table->clear();
  // Without both there is no list to build: the graph hears of it as of any failed run.
  auto fail_without_list = [this] {
    Log::error("GetJsonURL: the list container (targetParent) or the button template (buttonTemplate) is not set");
    fire(fail);
    request_ = WebRequest();
  };
  if (!container || !ObjectHandle(button_template.get()).get()) {
    fail_without_list();
    co_return;
  }

  request_ = engine().service<WebClient>().send(HttpRequest::get(address()).with_max_reply_bytes(kMaxReplyBytes));
  co_await request_.finished();
  if (request_.transport_failed()) {
    // The error's own text names the host, which may be the setting "catalogue_url": the log gets
    // the kind of failure only.
    Log::error("GetJsonURL: the catalogue request failed: " + request_.failure_report());
    fire(fail);
    request_ = WebRequest();
    co_return;
  }
  const std::string reply = request_.body();
  Log::info(reply_excerpt(reply, kShownReplyBytes));

  const Result<std::vector<CatalogueApp>> catalogue = read_catalogue(reply);
  if (!catalogue) {
    Log::error("GetJsonURL: " + catalogue.error());
    fire(fail);
    request_ = WebRequest();
    co_return;
  }

  for (const CatalogueApp& app : catalogue.value()) {
    // Skipped apps cost no frame: with 10 entries of which 3 are installed, the loop makes 7
    // buttons and waits 7 frames.
    if (is_app_installed(app.package)) continue;
    GameObject* parent = ObjectHandle(list_container.get()).get();
    GameObject* source = ObjectHandle(button_template.get()).get();
    if (!parent || !source) {
      fail_without_list();  // gone while the list was built
      co_return;
    }
    GameObject& button = instantiate(*source, parent);
    // The button may be destroyed during the frame wait below, so it is reached through this
    // handle afterwards and not through the reference.
    const ObjectHandle button_handle(&button);
    if (StateGraph* button_graph = first_graph(button)) {
      button_graph->get_string("nme")->set(Value(app.name));
      button_graph->get_string("des")->set(Value(app.description));
      button_graph->get_string("ico")->set(Value(app.icon));
      button_graph->get_string("pkg")->set(Value(app.package));
    }
    // The four variables are set before this wait and "y" is sent after it, so the button's graph
    // has its data when the event arrives. The container's graph gets its own "y" once per button.
    co_await next_frame();
    if (GameObject* made = button_handle.get())
      if (StateGraph* button_graph = first_graph(*made)) button_graph->send_event("y");
    if (GameObject* still = ObjectHandle(list_container.get()).get())
      if (StateGraph* container_graph = first_graph(*still)) container_graph->send_event("y");
  }
  // Also reached with no button made, as for an empty array or when every app is installed.
  fire(done);
  request_ = WebRequest();
}

}  // namespace gr
