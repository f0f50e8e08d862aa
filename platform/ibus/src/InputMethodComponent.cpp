#include "platform/ibus/InputMethodComponent.h"

#include <ibus.h>

#include <algorithm>
#include <string_view>
#include <system_error>

namespace platform {
namespace {

std::string text(const gchar* value) { return value ? value : ""; }

}  // namespace

std::optional<InputMethodComponent> InputMethodComponent::read(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  IBusComponent* component = ibus_component_new_from_file(file.c_str());
  if (!component) return std::nullopt;
  g_object_ref_sink(component);
  std::optional<InputMethodComponent> read;
  GList* engines = ibus_component_get_engines(component);
  if (engines && !engines->next) {
    auto* engine = IBUS_ENGINE_DESC(engines->data);
    read = InputMethodComponent{
        text(ibus_component_get_name(component)),
        text(ibus_engine_desc_get_name(engine)),
        text(ibus_engine_desc_get_longname(engine)),
        text(ibus_engine_desc_get_description(engine)),
        text(ibus_engine_desc_get_language(engine)),
        text(ibus_engine_desc_get_icon(engine)),
        text(ibus_component_get_exec(component)),
        text(ibus_engine_desc_get_setup(engine)),
        text(ibus_component_get_version(component)),
        text(ibus_component_get_description(component)),
        text(ibus_component_get_author(component)),
        text(ibus_component_get_license(component)),
        text(ibus_component_get_homepage(component)),
        text(ibus_component_get_textdomain(component)),
        text(ibus_engine_desc_get_layout(engine)),
        ibus_engine_desc_get_rank(engine),
    };
  }
  g_list_free(engines);
  g_object_unref(component);
  return read;
}

std::string commandWord(const std::string& path) {
  const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
    return g_ascii_isalnum(c) || std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
  });
  if (plain) return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace platform
