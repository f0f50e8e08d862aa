#pragma once

namespace wordlists {

// A letter of the Kazakh Cyrillic alphabet (42 letters, each case): the Russian alphabet and
// Ә Ғ Қ Ң Ө Ұ Ү Һ І.
bool IsKazakhCyrillicLetter(char16_t unit);

}  // namespace wordlists
