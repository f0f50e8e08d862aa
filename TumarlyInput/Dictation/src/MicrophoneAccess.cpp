#include <gio/gio.h>

#include "Dictation/DictationAudio.h"

namespace tumarly {

namespace {

constexpr const char* kPrivacySchema = "org.gnome.desktop.privacy";
constexpr const char* kDisableMicrophone = "disable-microphone";

}  // namespace

bool DictationAudio::accessAllowed() {
  // g_settings_new aborts the program for a schema that is not installed: look it up first.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return true;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kPrivacySchema, TRUE);
  if (schema == nullptr) return true;
  const bool known = g_settings_schema_has_key(schema, kDisableMicrophone);
  bool allowed = true;
  if (known) {
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    allowed = !g_settings_get_boolean(settings, kDisableMicrophone);
    g_object_unref(settings);
  }
  g_settings_schema_unref(schema);
  return allowed;
}

}  // namespace tumarly
