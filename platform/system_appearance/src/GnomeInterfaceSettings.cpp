/*
 * Reads GNOME interface and accessibility settings through GSettings and reports their changes.
 * Each schema's settings object is made once per process on first use and kept. Every read first
 * checks that the installed schema has the key, so a missing schema or key answers nothing.
 * Watching connects one heap-allocated callback per schema to the "changed" signal.
 */
#include "GnomeInterfaceSettings.h"

#include <gio/gio.h>

namespace platform::gnome {
namespace {

// The settings object of a schema, made once for the process: a read then costs a lookup in
// dconf's mapped database, which notices other writers without a main loop. Null when the schema
// is not installed.
GSettings* schemaSettings(const char* schemaId) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  // TRUE also searches parent sources; a null schema means it is not installed.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
  if (schema == nullptr) return nullptr;
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  // The settings object keeps its own reference to the schema, so the lookup's reference is
  // released here.
  g_settings_schema_unref(schema);
  return settings;
}

bool hasKey(GSettings* settings, const char* key) {
  if (settings == nullptr) return false;
  GSettingsSchema* schema = nullptr;
  g_object_get(settings, "settings-schema", &schema, nullptr);
  const bool found = schema != nullptr && g_settings_schema_has_key(schema, key);
  // g_object_get hands out a new reference to the schema, released here.
  if (schema != nullptr) g_settings_schema_unref(schema);
  return found;
}

GSettings* interfaceSettings() {
  // A function-local static is built once, thread-safely, on first use and never freed; a missing
  // schema stays null for the life of the process.
  static GSettings* const settings = schemaSettings("org.gnome.desktop.interface");
  return settings;
}

GSettings* accessibilitySettings() {
  static GSettings* const settings = schemaSettings("org.gnome.desktop.a11y.interface");
  return settings;
}

}  // namespace

std::optional<std::string> interfaceString(const char* key) {
  GSettings* settings = interfaceSettings();
  if (!hasKey(settings, key)) return std::nullopt;
  gchar* value = g_settings_get_string(settings, key);
  std::string result = value != nullptr ? value : "";
  g_free(value);
  return result;
}

std::optional<bool> interfaceBoolean(const char* key) {
  GSettings* settings = interfaceSettings();
  if (!hasKey(settings, key)) return std::nullopt;
  return g_settings_get_boolean(settings, key) != FALSE;
}

std::optional<bool> accessibilityBoolean(const char* key) {
  GSettings* settings = accessibilitySettings();
  if (!hasKey(settings, key)) return std::nullopt;
  return g_settings_get_boolean(settings, key) != FALSE;
}

namespace {

struct Callback {
  void (*changed)(void*);
  void* data;
};

void onChanged(GSettings*, gchar*, gpointer user) {
  const auto* callback = static_cast<const Callback*>(user);
  callback->changed(callback->data);
}

void freeCallback(gpointer user, GClosure*) { delete static_cast<Callback*>(user); }

unsigned long connect(GSettings* settings, void (*changed)(void*), void* data) {
  if (settings == nullptr) return 0;
  // The callback record lives as long as the connection: GLib calls freeCallback to delete it when
  // the handler is disconnected.
  return g_signal_connect_data(settings, "changed", G_CALLBACK(onChanged),
                               new Callback{changed, data}, freeCallback, GConnectFlags(0));
}

}  // namespace

Watch watch(void (*changed)(void* data), void* data) {
  return {connect(interfaceSettings(), changed, data),
          connect(accessibilitySettings(), changed, data)};
}

void unwatch(const Watch& watch) {
  if (watch.interfaceHandler != 0)
    g_signal_handler_disconnect(interfaceSettings(), watch.interfaceHandler);
  if (watch.accessibilityHandler != 0)
    g_signal_handler_disconnect(accessibilitySettings(), watch.accessibilityHandler);
}

}  // namespace platform::gnome
