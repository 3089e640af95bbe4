#pragma once
// Graph action `GetJsonURL`: fills a list with one button per app of the maker's catalogue that is
// not installed on the phone.
//
// On entering its state it destroys every child of `targetParent`, empties `nameApp`, fetches the
// catalogue at `inputUrl` (a JSON array of objects with "Name", "Description", "Icon",
// "Package") and, for each app whose package has no launch intent, makes a copy of
// `buttonTemplate` under `targetParent` with the copy's graph variables "nme", "des", "ico", "pkg"
// set; one frame later it sends "y" to the copy's graph and to the container's. Then `done`.
//
// Each value is the element's JSON text with every double quote removed ("Ann" -> Ann, a line
// break in a string -> the two characters \n, a missing key -> null). A transport failure fires
// `fail` with an empty list. A reply that is no catalogue (not JSON, not an array, nested over 64
// levels) is logged and fires `fail` too; an element that is not an object is logged and skipped.
// Replies over 8 MB end as a transport failure. `result` and `iconURL` are not touched. Without a
// list container or a button template (or when one goes while the list is built) there is no list:
// the error is logged and `fail` fires, never `done`.
//
// The setting "catalogue_url", when set, is the catalogue's address; `inputUrl` (scene data) is
// the address without it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"
#include "platform/net/WebRequest.h"

namespace gr {

class GetJsonURL : public Action {
 public:
  StringParam catalogue_address;
  EventParam done;
  EventParam fail;
  ObjectParam names;  // an object carrying the HashTable to empty
  ObjectParam list_container;
  ObjectParam button_template;
  StringParam result;
  ObjectParam icon_addresses;

  static constexpr const char* kAddressSetting = "catalogue_url";

  void reset() override;
  void on_enter() override;

  // Whether the phone has an app with that package id (it has a launch intent); a failing check
  // counts as not installed.
  bool is_app_installed(const std::string& package_id);

  // The text a catalogue value becomes: its JSON with every '"' removed.
  static std::string value_text(const std::string& json_text);

  // One app of the catalogue: the text of each of its values (value_text; a missing key: null).
  struct CatalogueApp {
    std::string name, description, icon, package;
  };
  // The apps of a catalogue reply, in order; an element that is not an object is logged (a
  // warning) and skipped. A reply that is no catalogue (not JSON, not an array, nested over 64
  // levels) is an error saying so and why.
  static Result<std::vector<CatalogueApp>> read_catalogue(std::string_view reply);

 private:
  Routine build_list();
  // The setting "catalogue_url", else `inputUrl`.
  std::string address() const;
  WebRequest request_;
};

}  // namespace gr
