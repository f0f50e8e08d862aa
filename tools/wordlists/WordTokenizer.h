#pragma once

#include <string_view>
#include <vector>

#include "text_helpers/WideText.h"

namespace wordlists {

// The Kazakh Cyrillic words of a translated interface text, as written (case kept).
// A word is a run of letters, marks and digits; a run with anything but Kazakh Cyrillic
// letters ("USB-дің" gives only "дің", but "Qt5файл" gives nothing) is dropped whole, so a
// word glued to a placeholder or a foreign name never comes out cut short. Keyboard
// accelerators inside a word ("Фа&йл", "Фа_йл") are dropped. Text that is not valid UTF-8
// gives no words.
std::vector<desktop_core::WideText> KazakhWords(std::string_view utf8);

}  // namespace wordlists
