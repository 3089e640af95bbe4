#pragma once
// `creatText`: a marker that text items carry (their templates are scene data); it has no fields
// and does nothing by itself.
#include "platform/engine/Component.h"

namespace gr {

class creatText : public Component {};

}  // namespace gr
