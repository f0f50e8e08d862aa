/* Compiled as C: the flat header must stay plain C, and the shipped library must answer. */
#include <string.h>

#include "dybys.h"

int main(void) {
  Dybys* session = (Dybys*)1;
  DybysConfig config;
  memset(&config, 0, sizeof config);
  if (strcmp(dybys_version(), "Dybys Core 0.2.6 / ABI 1 (physical evaluation diagnostics)") != 0)
    return 1;
  if (dybys_create(&config, &session) != DYBYS_INVALID_ARGUMENT || session != NULL) return 2;
  if (dybys_state(NULL) != DYBYS_STATE_CLOSED) return 3;
  if (dybys_speech_presence(NULL) != DYBYS_PRESENCE_NOT_ASSESSED) return 4;
  dybys_destroy(NULL);
  dybys_result_free(NULL);
  dybys_gate_probe_destroy(NULL);
  return 0;
}
