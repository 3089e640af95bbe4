/*
 * Walks the list in order, turns each part into text with value_text and stores the result only
 * after the whole join; a ValueError is logged instead, and the action still finishes.
 */
#include "platform/graph/actions/JoinStrings.h"

#include "platform/engine/Log.h"
#include "platform/graph/actions/TextFormat.h"

namespace gr {

void JoinStrings::reset() {
  parts.clear();
  separator = std::string();
  store_result = std::string();
}

void JoinStrings::on_enter() {
  const std::string between = separator.get();
  std::string joined;
  std::size_t index = 0;
  try {
    for (const Value& part : parts.values()) {
      // The index moves on before value_text can throw, so a bad first part is logged as part 1.
      if (index++ > 0) joined += between;
      joined += value_text(part);
    }
    store_result.set(joined);
  } catch (const ValueError& e) {
    Log::error(describe() + ": part " + std::to_string(index) + ": " + e.what());
  }
  finish();
}

}  // namespace gr
