// GDBus on the session bus; no Qt header here (GIO's headers use Qt's keywords as names).
#include "SingleInstance.h"

#include <gio/gio.h>

#include "platform/ibus/GuardedCallback.h"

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

// The arguments the running program takes: its own options, once each.
GVariant* argumentsVariant(const std::vector<std::string>& arguments,
                           const std::set<std::string>& options) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  std::set<std::string> sent;
  for (const auto& argument : arguments) {
    if (sent.size() < SingleInstance::kArgumentsMax && options.count(argument) != 0 &&
        sent.insert(argument).second)
      g_variant_builder_add(&builder, "s", argument.c_str());
  }
  return g_variant_builder_end(&builder);
}

bool isHandOff(GDBusMessage* message) {
  return g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
         g_strcmp0(g_dbus_message_get_path(message), kObjectPath) == 0;
}

// On GDBus's own thread, before the call is handed to the main loop: a call too large to be a
// hand-off is answered with an error and dropped there.
GDBusMessage* dropOversized(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                            gpointer) {
  if (!incoming || !isHandOff(message)) return message;
  GVariant* body = g_dbus_message_get_body(message);
  if (body == nullptr || g_variant_get_size(body) <= SingleInstance::kCallBytesMax) return message;
  GDBusMessage* refusal = g_dbus_message_new_method_error(
      message, "org.freedesktop.DBus.Error.LimitsExceeded", "the arguments are too long");
  g_dbus_connection_send_message(connection, refusal, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                 nullptr);
  g_object_unref(refusal);
  g_object_unref(message);
  return nullptr;
}

}  // namespace

struct SingleInstance::State {
  GDBusConnection* connection = nullptr;
  GDBusNodeInfo* node = nullptr;
  guint registration = 0;
  guint filter = 0;
  std::set<std::string> options;
  ArgumentsHandler handler;

  ~State() {
    if (filter) g_dbus_connection_remove_filter(connection, filter);
    if (registration) g_dbus_connection_unregister_object(connection, registration);
    if (node) g_dbus_node_info_unref(node);
    if (connection) g_object_unref(connection);
  }

  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer data) {
    // Every call is answered, even one whose handling failed: the caller waits for it.
    bool answered = false;
    platform::guardedCallback("HandleArguments", [&] {
      auto* self = static_cast<State*>(data);
      if (g_strcmp0(method, kMethod) != 0) {
        answered = true;
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "unknown method");
        return;
      }
      // The program's own options only, a few of them, each one looked at in place.
      GVariant* list = g_variant_get_child_value(parameters, 0);
      const gsize count = g_variant_n_children(list);
      std::vector<std::string> arguments;
      for (gsize i = 0; i < count && count <= kArgumentsMax; ++i) {
        gsize length = 0;
        GVariant* item = g_variant_get_child_value(list, i);
        const gchar* text = g_variant_get_string(item, &length);
        if (length <= kArgumentBytesMax && self->options.count(text) != 0)
          arguments.emplace_back(text);
        g_variant_unref(item);
      }
      g_variant_unref(list);
      if (count > kArgumentsMax || arguments.size() != count) {
        answered = true;
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "only the program's own options are taken");
        return;
      }
      answered = true;
      g_dbus_method_invocation_return_value(invocation, nullptr);
      if (self->handler) self->handler(arguments);
    });
    if (!answered)
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED,
                                            "the arguments could not be handled");
  }
};

creation::Result<std::unique_ptr<SingleInstance>, SingleInstance::Outcome> SingleInstance::claim(
    const std::string& name, const std::vector<std::string>& arguments,
    const std::set<std::string>& options, ArgumentsHandler handler) {
  auto state = std::make_unique<State>();
  state->handler = std::move(handler);
  for (const std::string& option : options)
    if (option.size() <= kArgumentBytesMax) state->options.insert(option);
  state->connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!state->connection || !g_dbus_is_name(name.c_str())) {
    return creation::Failed{Outcome::noBus};
  }
  // Whoever owns the name must answer at once: the object comes before the name.
  state->filter = g_dbus_connection_add_filter(state->connection, dropOversized, nullptr, nullptr);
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
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(state)));
  }

  GVariant* handed = g_dbus_connection_call_sync(
      state->connection, name.c_str(), kObjectPath, kInterface, kMethod,
      g_variant_new("(@as)", argumentsVariant(arguments, state->options)), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kHandOffTimeoutMs, nullptr, nullptr);
  if (handed) {
    g_variant_unref(handed);
    return creation::Failed{Outcome::handedOff};
  }
  // The owner is hung or ending: starting beside it could have two writers of one store.
  return creation::Failed{Outcome::noAnswer};
}

SingleInstance::SingleInstance(std::unique_ptr<State> state) : state_(std::move(state)) {}
SingleInstance::~SingleInstance() = default;

}  // namespace tumarly
