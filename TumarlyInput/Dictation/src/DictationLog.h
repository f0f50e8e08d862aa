#pragma once

#include "platform/journal/Journal.h"

namespace tumarly {

// The journal logger of the dictation paths: the bundle identifier, category "Dictation".
const platform::Journal& dictationLog();

}  // namespace tumarly
