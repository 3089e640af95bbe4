#pragma once
// Component `fontSelector`: asks Android for a file to take a custom font from.
//
//   fontPath   set by the scene; nothing reads it yet
//   openFont   makes a result callback (OnActivityResultCallback, a proxy of android.app.Activity
//              that the bridge calls back), builds the intent ACTION_GET_CONTENT with the extra
//              EXTRA_STREAM = Uri "content://media/internal/images/media" and the MIME type
//              "application/*", and starts it on the host activity for a result, request code 1.
//              A failing bridge call ends it with an error in the log.
//   customFont does nothing
//
// The callback's `textbox` grows by "onActivityResult: <requestCode>" with every result and is
// written to the log each time. The newest callback is kept (and receives results) until the
// next openFont makes another; what was chosen is not read yet (the result intent's data is the
// chosen file's URI on the desktop).
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/java/StandInObject.h"

namespace gr {

class fontSelector : public Component {
 public:
  static constexpr int kRequestCode = 1;
  static constexpr std::string_view kContentUri = "content://media/internal/images/media";
  static constexpr std::string_view kMimeType = "application/*";

  class OnActivityResultCallback : public StandInObject {
   public:
    OnActivityResultCallback();
    std::string textbox;
    void onActivityResult(int requestCode, int resultCode);
  };

  std::string font_path;

  void open_font();
  void custom_font() {}

  const std::shared_ptr<OnActivityResultCallback>& callback() const { return callback_; }

 private:
  std::shared_ptr<OnActivityResultCallback> callback_;
};

}  // namespace gr
