/*
 * Plays the part of an application's input context on an IBus daemon, so tests can type keys and
 * see what the engine does. connect opens a bus connection, creates an input context, wires its
 * signals into Impl's static handlers and advertises capabilities. The handlers copy commits,
 * preedit, lookup table, auxiliary text and properties into the client's fields. Keys the engine
 * leaves alone are typed into the client's own text, as an application would. Every blocking step
 * spins this thread's default main context, so an engine living in the same process can still be
 * served while the client waits.
 */
#include "tumarly_testing/IBusTestClient.h"

#include <ibus.h>

#include <algorithm>

#include <cstring>

namespace tumarly::testing {
namespace {

// The D-Bus call timeout for call() and for key events, and the longest activateProperty waits for
// the menu to come back.
constexpr int kKeyTimeoutMs = 5000;

std::string textOf(IBusText* text) {
  // A null IBusText or null text both give an empty string, so handlers need not check.
  const gchar* s = text ? ibus_text_get_text(text) : nullptr;
  return s ? s : "";
}

// Byte offset of the `n`th code point of UTF-8 text, and back.
std::size_t codePointsBefore(const std::string& text, std::size_t bytes) {
  // Counts the code points in the first `bytes` bytes: for "aé" (three bytes) and bytes 3 it gives
  // 2, which is the cursor IBus expects for a caret at the end.
  return static_cast<std::size_t>(g_utf8_strlen(text.c_str(), static_cast<gssize>(bytes)));
}

}  // namespace

// Finds `c` in the unshifted rows first, then the shifted ones, and adds its column to the row's
// start: 'w' is column 1 of row 1, so 16 + 1 = 17; 'W' gives the same code with `shift` set.
// Characters in neither table give 0.
std::uint32_t usKeycode(char c, bool& shift) {
  static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                     "\\zxcvbnm,./"};
  static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                        "|ZXCVBNM<>?"};
  static const std::uint32_t starts[] = {2, 16, 30, 43};
  shift = false;
  if (c == ' ') return 57;
  for (int row = 0; row < 4; ++row) {
    // The `c` test keeps the NUL character from matching the terminator strchr also finds.
    if (const char* p = std::strchr(rows[row], c); p && c) return starts[row] + (p - rows[row]);
    if (const char* p = std::strchr(shifted[row], c); p && c) {
      shift = true;
      return starts[row] + (p - shifted[row]);
    }
  }
  return 0;
}

// Holds the GObject handles; `owner` lets the static signal handlers reach the client's fields,
// because each handler receives the Impl as its data.
struct IBusTestClient::Impl {
  IBusTestClient* owner = nullptr;
  GDBusConnection* connection = nullptr;
  IBusInputContext* context = nullptr;
  IBusPanelService* panel = nullptr;

  // Tears down in reverse order of use: disconnecting the handlers first stops late signals from
  // reaching an Impl being freed, and the connection closes last because the panel and context
  // both use it.
  ~Impl() {
    if (panel) {
      ibus_service_unregister(IBUS_SERVICE(panel), connection);
      g_object_unref(panel);
    }
    if (context) {
      g_signal_handlers_disconnect_by_data(context, this);
      ibus_proxy_destroy(IBUS_PROXY(context));
      g_object_unref(context);
    }
    if (connection) {
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
  }

  // A call to the daemon that keeps this thread's main loop running meanwhile: the engine
  // may live in this very process and be asked for something before the daemon answers.
  GVariant* call(const char* method, GVariant* parameters, const GVariantType* reply) {
    return call(IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, IBUS_INTERFACE_IBUS, method, parameters, reply);
  }
  GVariant* call(const char* service, const char* path, const char* interface, const char* method,
                 GVariant* parameters, const GVariantType* reply) {
    // Lives on this stack frame; that is sound only because the loop below does not return until
    // the callback has run.
    struct Pending {
      bool done = false;
      GVariant* result = nullptr;
    } pending;
    g_dbus_connection_call(
        connection, service, path, interface, method, parameters, reply, G_DBUS_CALL_FLAGS_NONE,
        kKeyTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          // The error is dropped, so a failed call, a timeout or a reply of the wrong type all
          // come back as null; a non-null result belongs to the caller, who must unref it.
          p->result = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          p->done = true;
        },
        &pending);
    while (!pending.done) g_main_context_iteration(nullptr, TRUE);
    return pending.result;
  }

  void sendSurrounding() {
    IBusTestClient& o = *owner;
    // Caret and text come from the owner, so this reports the client's current field as
    // surrounding text with an empty selection at the caret.
    IBusText* text = ibus_text_new_from_string(o.text_.c_str());
    const guint cursor = static_cast<guint>(codePointsBefore(o.text_, o.caret_));
    ibus_input_context_set_surrounding_text(context, text, cursor, cursor);
  }

  void insert(const std::string& text) {
    IBusTestClient& o = *owner;
    // `caret_` is a byte offset, so text goes in at the caret and the caret moves past it, e.g.
    // "ac" with caret 1 and "b" gives "abc" with caret 2.
    o.text_.insert(o.caret_, text);
    o.caret_ += text.size();
  }

  // What an application does with a key press it gets: types its character.
  void apply(std::uint32_t keyval, std::uint32_t state) {
    // Releases never type anything, which is why release() and key() change the text only once.
    if (state & IBUS_RELEASE_MASK) return;
    const gunichar c = ibus_keyval_to_unicode(keyval);
    const guint modifiers = state & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK | IBUS_MOD4_MASK);
    // Control, Mod1 or Mod4 suppress typing, but Shift does not. Any other key, Backspace
    // included, changes nothing.
    if (c >= 0x20 && c != 0x7f && !modifiers) {
      gchar utf8[8] = {};
      g_unichar_to_utf8(c, utf8);
      insert(utf8);
    } else if (keyval == IBUS_KEY_Return && !modifiers) {
      insert("\n");
    }
  }

  // A key the engine sent back: it reaches the application after what came before it.
  static void onForwardKey(IBusInputContext*, guint keyval, guint, guint state, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Only forwarded presses are counted; press() compares this count before and after to tell
    // whether the engine gave a key back.
    if (!(state & IBUS_RELEASE_MASK)) ++self->forwardedPresses;
    self->apply(keyval, state);
  }
  int forwardedPresses = 0;

  static void onCommit(IBusInputContext*, IBusText* text, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    IBusTestClient& o = *self->owner;
    std::string committed = textOf(text);
    // `commits_` keeps what the engine sent, while the text gets the rewriter's version when one
    // is set.
    o.commits_.push_back(committed);
    if (o.rewriter_) committed = o.rewriter_(committed);
    self->insert(committed);
    // A toolkit tells the engine of its changed text when asked; GTK also resends it.
    self->sendSurrounding();
  }
  static void onPreedit(IBusInputContext*, IBusText* text, guint, gboolean visible, gpointer data) {
    IBusTestClient& o = *static_cast<Impl*>(data)->owner;
    o.preedit_ = textOf(text);
    o.preeditVisible_ = visible;
  }
  static void onShowPreedit(IBusInputContext*, gpointer data) {
    static_cast<Impl*>(data)->owner->preeditVisible_ = true;
  }
  static void onHidePreedit(IBusInputContext*, gpointer data) {
    static_cast<Impl*>(data)->owner->preeditVisible_ = false;
  }
  static void onTable(IBusInputContext*, IBusLookupTable* table, gboolean visible, gpointer data) {
    IBusTestClient& o = *static_cast<Impl*>(data)->owner;
    o.candidates_.clear();
    // The whole table is replaced on each update; `tableUpdates_` rises every time so tests can
    // wait for a fresh table even when its content is the same.
    for (guint i = 0; i < ibus_lookup_table_get_number_of_candidates(table); ++i)
      o.candidates_.push_back(textOf(ibus_lookup_table_get_candidate(table, i)));
    o.candidateCursor_ = ibus_lookup_table_get_cursor_pos(table);
    o.tableVisible_ = visible;
    ++o.tableUpdates_;
  }
  static void onHideTable(IBusInputContext*, gpointer data) {
    static_cast<Impl*>(data)->owner->tableVisible_ = false;
  }
  static void onHideAuxiliary(IBusInputContext*, gpointer data) {
    static_cast<Impl*>(data)->owner->auxiliaryVisible_ = false;
  }
  static void onAuxiliary(IBusInputContext*, IBusText* text, gboolean visible, gpointer data) {
    ++static_cast<Impl*>(data)->owner->auxiliaryUpdates_;
    static_cast<Impl*>(data)->owner->auxiliaryVisible_ = visible;
    static_cast<Impl*>(data)->owner->auxiliary_ = textOf(text);
  }
  static void onRequireSurrounding(IBusInputContext*, gpointer data) {
    static_cast<Impl*>(data)->sendSurrounding();
  }
  static void addProperties(std::vector<std::string>& out, IBusPropList* list) {
    // Flattens the menu: menu entries are replaced by their sub-items, each other item becomes
    // "key=label", with "*" added when checked.
    for (guint i = 0; IBusProperty* p = ibus_prop_list_get(list, i); ++i) {
      if (ibus_property_get_prop_type(p) == PROP_TYPE_MENU) {
        addProperties(out, ibus_property_get_sub_props(p));
        continue;
      }
      std::string row =
          std::string(ibus_property_get_key(p)) + "=" + textOf(ibus_property_get_label(p));
      if (ibus_property_get_state(p) == PROP_STATE_CHECKED) row += "*";
      out.push_back(row);
    }
  }
  static void onProperties(IBusInputContext*, IBusPropList* list, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    IBusTestClient& o = *self->owner;
    o.properties_.clear();
    addProperties(o.properties_, list);
    // activateProperty waits for this counter to move past the value it saw before activating.
    ++self->propertyUpdates;
  }
  int propertyUpdates = 0;
};

IBusTestClient::IBusTestClient() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }
IBusTestClient::~IBusTestClient() = default;

std::unique_ptr<IBusTestClient> IBusTestClient::connect(const std::string& ibusAddress,
                                                        const std::string& clientName,
                                                        std::string& error) {
  ibus_init();
  // ibus_init runs before any IBus type is used; the constructor is private to the class, hence
  // new rather than make_unique.
  std::unique_ptr<IBusTestClient> client(new IBusTestClient);
  Impl& impl = *client->impl_;
  GError* gerror = nullptr;
  // Connects as a message bus client to the given address rather than to the session bus, so the
  // private daemon is reached.
  impl.connection = g_dbus_connection_new_for_address_sync(
      ibusAddress.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &gerror);
  if (!impl.connection) {
    error = gerror ? gerror->message : "no connection";
    if (gerror) g_error_free(gerror);
    return nullptr;
  }
  GVariant* reply = impl.call("CreateInputContext", g_variant_new("(s)", clientName.c_str()),
                              G_VARIANT_TYPE("(o)"));
  if (!reply) {
    error = "CreateInputContext failed";
    return nullptr;
  }
  const gchar* path = nullptr;
  // "&o" borrows the path from the reply, so the context has to be made before the reply is
  // unreffed below.
  g_variant_get(reply, "(&o)", &path);
  impl.context = ibus_input_context_new(path, impl.connection, nullptr, &gerror);
  g_variant_unref(reply);
  if (!impl.context) {
    error = gerror ? gerror->message : "no input context";
    if (gerror) g_error_free(gerror);
    return nullptr;
  }
  // Each handler gets the Impl as data; it lives as long as the client, and the destructor
  // disconnects these handlers.
  g_signal_connect(impl.context, "commit-text", G_CALLBACK(Impl::onCommit), &impl);
  g_signal_connect(impl.context, "forward-key-event", G_CALLBACK(Impl::onForwardKey), &impl);
  g_signal_connect(impl.context, "update-preedit-text", G_CALLBACK(Impl::onPreedit), &impl);
  g_signal_connect(impl.context, "show-preedit-text", G_CALLBACK(Impl::onShowPreedit), &impl);
  g_signal_connect(impl.context, "hide-preedit-text", G_CALLBACK(Impl::onHidePreedit), &impl);
  g_signal_connect(impl.context, "update-lookup-table", G_CALLBACK(Impl::onTable), &impl);
  g_signal_connect(impl.context, "hide-lookup-table", G_CALLBACK(Impl::onHideTable), &impl);
  g_signal_connect(impl.context, "update-auxiliary-text", G_CALLBACK(Impl::onAuxiliary), &impl);
  g_signal_connect(impl.context, "hide-auxiliary-text", G_CALLBACK(Impl::onHideAuxiliary), &impl);
  g_signal_connect(impl.context, "require-surrounding-text", G_CALLBACK(Impl::onRequireSurrounding),
                   &impl);
  g_signal_connect(impl.context, "register-properties", G_CALLBACK(Impl::onProperties), &impl);
  // Surrounding-text capability lets the engine send require-surrounding-text, answered by
  // onRequireSurrounding.
  ibus_input_context_set_capabilities(
      impl.context, IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_AUXILIARY_TEXT | IBUS_CAP_LOOKUP_TABLE |
                        IBUS_CAP_FOCUS | IBUS_CAP_PROPERTY | IBUS_CAP_SURROUNDING_TEXT);
  return client;
}

bool IBusTestClient::selectEngine(const std::string& engine, std::chrono::milliseconds limit) {
  // The daemon may refuse an engine until it has registered, so SetGlobalEngine is retried every
  // 100 ms or so until `limit` runs out; the context's engine name decides success, not the call's
  // reply.
  const auto end = std::chrono::steady_clock::now() + limit;
  focusIn();
  while (std::chrono::steady_clock::now() < end) {
    // Engines registered at run time are not listed: try until the daemon takes it.
    GVariant* reply = impl_->call("SetGlobalEngine", g_variant_new("(s)", engine.c_str()), nullptr);
    if (reply) {
      g_variant_unref(reply);
      run(std::chrono::milliseconds(50));
      // A 50 ms pause lets the engine switch land before the context is asked which engine serves
      // it.
      IBusEngineDesc* desc = ibus_input_context_get_engine(impl_->context);
      const bool serving = desc && engine == ibus_engine_desc_get_name(desc);
      if (desc) g_object_unref(desc);
      if (serving) {
        // The engine object's first focus may come without the client's name.
        focusOut();
        focusIn();
        return true;
      }
    }
    run(std::chrono::milliseconds(100));
  }
  return false;
}

// True when the daemon answered, whether or not the engine is serving yet.
bool IBusTestClient::setGlobalEngine(const std::string& engine) {
  GVariant* reply = impl_->call("SetGlobalEngine", g_variant_new("(s)", engine.c_str()), nullptr);
  if (reply) g_variant_unref(reply);
  run(std::chrono::milliseconds(50));
  return reply != nullptr;
}

// Each of these short waits gives the daemon and engine time to answer before the next step.
void IBusTestClient::focusIn() {
  ibus_input_context_focus_in(impl_->context);
  run(std::chrono::milliseconds(30));
}
void IBusTestClient::focusOut() {
  ibus_input_context_focus_out(impl_->context);
  run(std::chrono::milliseconds(30));
}
void IBusTestClient::reset() {
  ibus_input_context_reset(impl_->context);
  run(std::chrono::milliseconds(30));
}
void IBusTestClient::setContentType(std::uint32_t purpose, std::uint32_t hints) {
  ibus_input_context_set_content_type(impl_->context, purpose, hints);
  run(std::chrono::milliseconds(20));
}
void IBusTestClient::activateProperty(const std::string& name, std::uint32_t state) {
  const int before = impl_->propertyUpdates;
  ibus_input_context_property_activate(impl_->context, name.c_str(), state);
  // The engine shows its menu again after a choice; a loaded machine may take a while. A menu
  // sent before the choice was handled (after a settings change, say) may come first: a checked
  // item is waited for until the menu shows it checked.
  const std::string checked = name + "=";
  // True once a menu update arrived after activation, and, for a checked choice, only once some
  // item starting "name=" ends with "*".
  const auto shown = [&] {
    if (impl_->propertyUpdates == before) return false;
    if (state != PROP_STATE_CHECKED) return true;
    return std::any_of(properties_.begin(), properties_.end(), [&](const std::string& item) {
      return item.starts_with(checked) && item.ends_with('*');
    });
  };
  const gint64 end = g_get_monotonic_time() + kKeyTimeoutMs * 1000;
  run(std::chrono::milliseconds(50));
  while (!shown() && g_get_monotonic_time() < end) run(std::chrono::milliseconds(10));
}

bool IBusTestClient::becomePanel() {
  impl_->panel = ibus_panel_service_new(impl_->connection);
  // Claims the panel's bus name for this connection so that clickCandidate can act as the panel.
  GVariant* reply = impl_->call(
      "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", IBUS_SERVICE_PANEL, 4u), G_VARIANT_TYPE("(u)"));
  if (!reply) return false;
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  run(std::chrono::milliseconds(100));
  // In the D-Bus standard a RequestName reply of 1 means this connection became the name's primary
  // owner; any other outcome returns false.
  return result == 1;
}

void IBusTestClient::clickCandidate(std::uint32_t index) {
  // Does nothing until becomePanel has made the panel service.
  if (!impl_->panel) return;
  ibus_panel_service_candidate_clicked(impl_->panel, index, 1, 0);
  run(std::chrono::milliseconds(50));
}

namespace {
struct KeyReply {
  bool done = false;
  bool handled = false;
};
void onKeyReply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* reply = static_cast<KeyReply*>(data);
  reply->handled = ibus_input_context_process_key_event_async_finish(IBUS_INPUT_CONTEXT(source),
                                                                     result, nullptr);
  reply->done = true;
}
}  // namespace

bool IBusTestClient::press(std::uint32_t keyval, std::uint32_t keycode, std::uint32_t state) {
  // Surrounding text is refreshed first so the engine sees the field as it is before this key.
  if (ibus_input_context_needs_surrounding_text(impl_->context)) impl_->sendSurrounding();
  KeyReply reply;
  const int forwardedBefore = impl_->forwardedPresses;
  // The event is sent asynchronously and the main loop is spun until onKeyReply sets `done`, so
  // engine signals are handled while waiting.
  ibus_input_context_process_key_event_async(impl_->context, keyval, keycode, state, kKeyTimeoutMs,
                                             nullptr, onKeyReply, &reply);
  while (!reply.done) g_main_context_iteration(nullptr, TRUE);
  // Signals come before the reply, but give late ones a moment.
  run(std::chrono::milliseconds(2));
  // A key the engine did not take goes to the text as an application would type it; with the
  // engine off, 'a' simply appends "a".
  if (!reply.handled) impl_->apply(keyval, state);
  // A press the engine sent back reached the application all the same.
  return reply.handled && impl_->forwardedPresses == forwardedBefore;
}

bool IBusTestClient::release(std::uint32_t keyval, std::uint32_t keycode, std::uint32_t state) {
  return press(keyval, keycode, state | IBUS_RELEASE_MASK);
}

// Reports only the press's result; the release is always sent, and its result is dropped.
bool IBusTestClient::key(std::uint32_t keyval, std::uint32_t keycode, std::uint32_t state) {
  const bool handled = press(keyval, keycode, state);
  release(keyval, keycode, state);
  return handled;
}

void IBusTestClient::type(const std::string& ascii) {
  for (char c : ascii) {
    bool shift = false;
    const std::uint32_t keycode = usKeycode(c, shift);
    // For printable ASCII the X keysym value equals the character code, so the character itself
    // serves as keyval.
    key(static_cast<unsigned char>(c), keycode, shift ? IBUS_SHIFT_MASK : 0);
  }
}

void IBusTestClient::run(std::chrono::milliseconds duration) {
  // Always waits out the whole duration: each round drains pending events without blocking, then
  // sleeps 1 ms.
  const gint64 end = g_get_monotonic_time() + duration.count() * 1000;
  while (g_get_monotonic_time() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(1000);
  }
}

void IBusTestClient::setText(std::string text) {
  text_ = std::move(text);
  // The caret moves to the end, and the engine is told of the new text straight away.
  caret_ = text_.size();
  impl_->sendSurrounding();
}

void IBusTestClient::setCaret(std::size_t byteOffset) {
  // Clamped to the text's length; unlike setText, the engine is not told until the next key or
  // request.
  caret_ = std::min(byteOffset, text_.size());
}

void IBusTestClient::clear() {
  // Both the record of commits and the field are emptied, and the engine sees the empty text.
  commits_.clear();
  setText("");
}

}  // namespace tumarly::testing
