#include "media/myView.h"

#include "recording/Publishing.h"

namespace gr {

Routine myView::refreshDB(std::string localpath) { return delayed_media_scan(std::move(localpath)); }

}  // namespace gr
