#pragma once
// Uploads a finished GIF to the image host and keeps the host's reply.
//
// The graph calls `UploadFileCo(path)`; the upload runs as a routine (`getLinkEmbed`): the file is
// read whole, sent as the body of a PUT to the host's "/3/upload.xml" with the client id in the
// "Authorization" header, and the reply of any HTTP status lands in `linkEmbed`, followed by the
// event "t" to the graph on this object. A transport failure (no connection, name lookup,
// time-out, TLS...) logs the error and sends "fail" with `linkEmbed` unchanged. A file that cannot
// be read, or a missing client id, also sends "fail", with the reason in the log (the graph would
// otherwise wait for ever).
//
// While an upload runs, each frame switches the progress bar's graph off, shows "Uploading GIF"
// in `noticeLog` and scales `sliDer` horizontally to the upload progress (0..1).
//
// The client id is a setting (see ImageHost) and is never logged.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/net/WebRequest.h"

namespace gr {

class StateGraph;
class Text;

class upGif : public Component {
 public:
  Ref<StateGraph> graph;        // found on this object when first enabled
  std::string relay_address;    // the maker's upload relay; no operation here reads it
  std::string reply_text;       // the host's last reply (an XML document)
  Ref<Text> notice;
  bool uploading = false;
  ObjectRef progress_bar;
  Ref<StateGraph> progress_bar_graph;

  void on_enable() override;
  void update() override;

  // Starts the upload of the file at the full path `file` and returns at once.
  void upload_file(const std::string& file);
  // The upload itself; started by UploadFileCo.
  Routine getLinkEmbed(std::string file);

 private:
  void report(const char* event);

  WebRequest request_;
  bool graph_looked_up_ = false;
};

}  // namespace gr
