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
  /* The shipped build approves no pack until it is configured with one. */
  config.version = 1;
  config.engine = DYBYS_ENGINE_SHERPA_ONNX;
  config.model_path = FIXTURE_ENCODER;
  config.second_path = FIXTURE_DECODER;
  config.third_path = FIXTURE_TOKENS;
  config.model_id = "sherpa-whisper-tiny-int8-research";
  config.model_sha256 = FIXTURE_ENCODER_SHA256;
  config.second_sha256 = FIXTURE_DECODER_SHA256;
  config.third_sha256 = FIXTURE_TOKENS_SHA256;
  config.license = "Apache-2.0";
  config.threads = 1;
  config.max_seconds = 30;
  if (dybys_create(&config, &session) != DYBYS_NOT_VERIFIED || session != NULL) return 5;
  dybys_destroy(NULL);
  dybys_result_free(NULL);
  dybys_gate_probe_destroy(NULL);
  return 0;
}
