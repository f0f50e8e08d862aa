/* Compiled as C: the flat header must stay plain C. */
#include <stdio.h>
#include <string.h>

#include "tumarly.h"

/* Each failed check returns its own exit code, from 1 to 10, so a failure names the check. The
   metrics block must be exactly 32 counters. */
int main(void) {
  static const unsigned char manifest[] = "7\n2.0.1\n";
  char version[16];
  uint32_t counters[32] = {0};

  if (tumarly_metrics_size() != sizeof counters) return 1;
  tumarly_metrics_add(counters, 3, 2);
  if (counters[17] != 1) return 2;
  if (tumarly_keyboard_mac_key(0) != 50) return 3;
  if (tumarly_parse_release(manifest, sizeof manifest - 1, version, sizeof version) != 7) return 4;
  if (strcmp(version, "2.0.1") != 0) return 5;
  if (tumarly_keyboard_layer(3, 0) != NULL) return 6;
  if (tumarly_convert(NULL, "x", 1, 2) != NULL) return 7;
  if (tumarly_voice_preview_text(NULL, 0) != NULL) return 8;
  /* The named event and script constants must pick the same counter as the raw values 3 and 2, so
     counter 17 reaches 2. */
  tumarly_metrics_add(counters, TUMARLY_EVENT_OTHER_SELECTED, TUMARLY_SCRIPT_LATIN);
  if (counters[17] != 2) return 9;
  if (tumarly_keyboard_name(TUMARLY_SCRIPT_LATIN, TUMARLY_LANGUAGE_KAZAKH) == NULL) return 10;
  puts("plain C header: ok");
  return 0;
}
