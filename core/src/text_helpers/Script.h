#pragma once

#include "tumarly_text/Script.h"

namespace desktop_core {

using Script = text_core::Script;

}  // namespace desktop_core
