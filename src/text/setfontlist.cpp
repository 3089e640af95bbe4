/*
 * Fills a font array from an asset bundle over several frames. on_enable picks the graph and
 * starts load_fonts, which sizes the array, loads the bundle, places the fonts, adds the
 * fallbacks, signals the graph and then unloads. font_list looks the array up anew at each use.
 */
#include "text/setfontlist.h"

#include "platform/bundle/AssetBundleCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/Board.h"
#include "platform/services/StreamingAssets.h"

namespace gr {

void setfontlist::on_enable() {
  // Enabling the object again neither reloads nor resizes the list.
  if (ran_) return;
  ran_ = true;
  if (!behavior) behavior = first_graph(game_object());
  start_routine(load_fonts());
}

std::string setfontlist::asset_name(int number) const { return folder_name + " (" + std::to_string(number) + ")"; }

VariablePtr setfontlist::font_list() const {
  if (StateGraph* graph = behavior.get()) return graph->get_array(kListName, VariableKind::EngineObject);
  return service<Board>().get(kListName, VariableKind::Array, VariableKind::EngineObject);
}

Routine setfontlist::load_fonts() {
  int count = count_fonts;
  if (count < 0) {
    Log::error(describe() + ": countFont is " + std::to_string(count) + "; it must be 0 or more (taken as 0)");
    count = 0;
  }
  font_list()->resize(static_cast<std::size_t>(count));
  co_await end_of_frame();

  const std::string address = service<StreamingAssets>().path() + "/" + folder_name;
  // Starts as an error, so a load that writes no result counts as failed.
  Result<AssetBundlePtr> loaded = Error{"the bundle was not loaded"};
  co_await service<AssetBundleCache>().load(address, kBundleVersion, loaded);
  if (!bundle_ && loaded) bundle_ = loaded.value();
  if (!loaded) Log::warning(describe() + ": no fonts: " + loaded.error());

  std::vector<FontPtr> loaded_fonts;
  for (int k = 1; k <= count; ++k) {
    if (!bundle_) continue;
    // One font's failure leaves its element empty and the others go on.
    try {
      Result<FontPtr> font = bundle_->load_font(asset_name(k));
      if (!font) Log::warning(describe() + ": " + font.error());
      // Names count from 1, elements from 0: with count 3, "(3)" fills element 2. A failed font
      // clears its element, while a missing bundle leaves the elements as they were.
      font_list()->set_at(static_cast<std::size_t>(k - 1), font ? Value(AssetPtr(font.value())) : Value());
      if (font) loaded_fonts.push_back(font.value());
    } catch (const std::exception& e) {
      Log::warning(describe() + ": font " + std::to_string(k) + " not placed: " + e.what());
    }
  }
  Font::add_default_fallbacks(loaded_fonts);
  // Sent after the list and fallbacks are set, so the graph finds both ready.
  if (StateGraph* graph = behavior.get()) graph->send_event(kReadyEvent);

  co_await end_of_frame();
  if (bundle_) bundle_->unload();
  bundle_.reset();
}

}  // namespace gr
