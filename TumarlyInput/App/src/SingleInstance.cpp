// GDBus on the session bus; no Qt header here (GIO's headers use Qt's keywords as names).
#include "SingleInstance.h"

#include <gio/gio.h>

namespace tumarly {
namespace {

constexpr const char* kObjectPath = "/kz/tumarly/TumarlyInput";
constexpr const char* kInterface = "kz.tumarly.TumarlyInput";
constexpr const char* kMethod = "HandleArguments";
constexpr const char* kIntrospection =
    "<node><interface name='kz.tumarly.TumarlyInput'>"
    "<method name='HandleArguments'><arg type='as' name='arguments' direction='in'/></method>"
    "</interface></node>";
// How long a later start waits for the running one to take its arguments.
constexpr int kHandOffTimeoutMs = 5000;
// org.freedesktop.DBus.RequestName flags and replies.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;

GVariant* argumentsVariant(const std::vector<std::string>& arguments) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  // D-Bus carries only UTF-8; the running program looks for nothing else.
  for (const auto& argument : arguments) {
    if (g_utf8_validate(argument.data(), static_cast<gssize>(argument.size()), nullptr))
      g_variant_builder_add(&builder, "s", argument.c_str());
  }
  return g_variant_builder_end(&builder);
}

}  // namespace

struct SingleInstance::State {
  GDBusConnection* connection = nullptr;
  GDBusNodeInfo* node = nullptr;
  guint registration = 0;
  ArgumentsHandler handler;

  ~State() {
    if (registration) g_dbus_connection_unregister_object(connection, registration);
    if (node) g_dbus_node_info_unref(node);
    if (connection) g_object_unref(connection);
  }

  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer data) {
    auto* self = static_cast<State*>(data);
    if (g_strcmp0(method, kMethod) != 0) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                            "unknown method");
      return;
    }
    std::vector<std::string> arguments;
    GVariantIter* iter = nullptr;
    g_variant_get(parameters, "(as)", &iter);
    for (const gchar* s = nullptr; g_variant_iter_next(iter, "&s", &s);) arguments.emplace_back(s);
    g_variant_iter_free(iter);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (self->handler) self->handler(arguments);
  }
};

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& name,
                                                      const std::vector<std::string>& arguments,
                                                      ArgumentsHandler handler, Outcome& outcome) {
  auto state = std::make_unique<State>();
  state->handler = std::move(handler);
  state->connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!state->connection || !g_dbus_is_name(name.c_str())) {
    outcome = Outcome::noBus;
    return nullptr;
  }
  // Whoever owns the name must answer at once: the object comes before the name.
  state->node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable = {State::onCall, nullptr, nullptr, {}};
  state->registration =
      g_dbus_connection_register_object(state->connection, kObjectPath, state->node->interfaces[0],
                                        &vtable, state.get(), nullptr, nullptr);

  GVariant* reply = g_dbus_connection_call_sync(
      state->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  guint32 result = 0;
  if (reply) {
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
  }
  if (result == kPrimaryOwner || result == kAlreadyOwner) {
    outcome = Outcome::first;
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(state)));
  }

  GVariant* handed =
      g_dbus_connection_call_sync(state->connection, name.c_str(), kObjectPath, kInterface, kMethod,
                                  g_variant_new("(@as)", argumentsVariant(arguments)), nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, kHandOffTimeoutMs, nullptr, nullptr);
  if (handed) {
    g_variant_unref(handed);
    outcome = Outcome::handedOff;
    return nullptr;
  }
  // The owner is hung or ending: starting beside it could have two writers of one store.
  outcome = Outcome::noAnswer;
  return nullptr;
}

SingleInstance::SingleInstance(std::unique_ptr<State> state) : state_(std::move(state)) {}
SingleInstance::~SingleInstance() = default;

}  // namespace tumarly
