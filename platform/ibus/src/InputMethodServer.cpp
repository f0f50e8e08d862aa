// The IBus side of the input-method server. Only this file and the key table's event
// translation include ibus.h; nothing here includes Qt.
#include "platform/ibus/InputMethodServer.h"

#include <ibus.h>

#include <algorithm>
#include <list>
#include <map>
#include <set>

#include "platform/ibus/IBusInputClient.h"
#include "platform/ibus/KeyTable.h"
#include "tumarly.h"
#include "tumarly_text/Utf.h"

namespace platform {
namespace {

// Input contexts whose handlers are kept; the least recently focused beyond this are dropped
// (their compositions were finished when they lost focus).
constexpr std::size_t kMaxSessions = 64;
// Rows of a page of IBus's lookup table: every candidate the core gives fits on one page.
constexpr guint kLookupTablePageSize = TUMARLY_MAX_SUGGESTIONS;
constexpr const char* kMenuPropertyKey = "tumarly.menu";
constexpr const char* kEngineObjectPath = "/org/freedesktop/IBus/Engine/Tumarly/";

// Text IBus cannot carry (a lone surrogate, malformed UTF-8) goes as nothing.
std::string toUtf8(const std::u16string& text) {
  return text_core::Utf16ToUtf8(text).value_or(std::string());
}

std::u16string toUtf16(const char* text) {
  if (!text) return {};
  return text_core::Utf8ToUtf16(text).value_or(std::u16string());
}

IBusText* newText(const std::u16string& text) {
  return ibus_text_new_from_string(toUtf8(text).c_str());
}

}  // namespace

struct InputMethodServer::State {
  // Sends a session's output through the engine while it serves that session.
  class Output final : public EngineOutput {
   public:
    Output(State& state, std::string path) : state_(state), path_(std::move(path)) {}
    void showPreedit(const std::u16string& text, std::size_t cursor) override {
      IBusEngine* engine = serving();
      if (!engine) return;
      IBusText* preedit = newText(text);
      ibus_text_append_attribute(preedit, IBUS_ATTR_TYPE_UNDERLINE, IBUS_ATTR_UNDERLINE_SINGLE, 0,
                                 static_cast<gint>(ibus_text_get_length(preedit)));
      ibus_engine_update_preedit_text_with_mode(engine, preedit, static_cast<guint>(cursor), TRUE,
                                                IBUS_ENGINE_PREEDIT_COMMIT);
    }
    void hidePreedit() override {
      IBusEngine* engine = serving();
      if (!engine) return;
      ibus_engine_update_preedit_text_with_mode(engine, ibus_text_new_from_static_string(""), 0,
                                                FALSE, IBUS_ENGINE_PREEDIT_CLEAR);
    }
    void commitText(const std::u16string& text) override {
      if (IBusEngine* engine = serving()) ibus_engine_commit_text(engine, newText(text));
    }
    void requestSurroundingText() override {
      if (IBusEngine* engine = serving())
        ibus_engine_get_surrounding_text(engine, nullptr, nullptr, nullptr);
    }
    void showLookupTable(const std::u16string& auxiliaryText,
                         const std::vector<std::u16string>& candidates,
                         std::size_t highlighted) override {
      IBusEngine* engine = serving();
      if (!engine) return;
      IBusLookupTable* table = ibus_lookup_table_new(kLookupTablePageSize, 0, TRUE, FALSE);
      for (const auto& candidate : candidates)
        ibus_lookup_table_append_candidate(table, newText(candidate));
      ibus_lookup_table_set_cursor_pos(table, static_cast<guint>(highlighted));
      ibus_engine_update_auxiliary_text(engine, newText(auxiliaryText), TRUE);
      ibus_engine_update_lookup_table(engine, table, TRUE);
    }
    void hideLookupTable() override {
      IBusEngine* engine = serving();
      if (!engine) return;
      ibus_engine_hide_lookup_table(engine);
      ibus_engine_hide_auxiliary_text(engine);
    }

   private:
    IBusEngine* serving() const {
      return state_.engine && state_.focused == path_ ? state_.engine : nullptr;
    }
    State& state_;
    std::string path_;
  };

  struct Session {
    Session(State& state, const std::string& path) : output(state, path), client(output) {}
    Output output;
    IBusInputClient client;
    std::unique_ptr<InputSessionHandler> handler;
    std::set<guint> keysDown;
    bool active = false;  // focused, and not yet told of the focus's end
  };

  Options options;
  HandlerFactory factory;
  IBusBus* bus = nullptr;
  IBusFactory* engineFactory = nullptr;
  IBusEngine* engine = nullptr;  // the engine object of the moment; IBus owns it
  unsigned enginesMade = 0;
  std::map<std::string, std::unique_ptr<Session>> sessions;
  std::list<std::string> recent;  // object paths, most recently focused first
  std::string focused;            // object path of the focused context; "" for an unknown one
  std::function<void()> disconnected;

  ~State() {
    if (engine) g_signal_handlers_disconnect_by_data(engine, this);
    if (bus) g_signal_handlers_disconnect_by_data(bus, this);
    if (engineFactory) {
      g_signal_handlers_disconnect_by_data(engineFactory, this);
      g_object_unref(engineFactory);
    }
    // Handlers go before the clients they hold.
    for (auto& [path, session] : sessions) session->handler.reset();
    if (bus) g_object_unref(bus);
  }

  Session& session(const std::string& path) {
    auto found = sessions.find(path);
    recent.remove(path);
    recent.push_front(path);
    if (found != sessions.end()) return *found->second;
    while (sessions.size() >= kMaxSessions) {
      sessions.erase(recent.back());
      recent.pop_back();
    }
    auto made = std::make_unique<Session>(*this, path);
    made->handler = factory(made->client);
    return *sessions.emplace(path, std::move(made)).first->second;
  }

  Session* focusedSession() {
    auto found = sessions.find(focused);
    return found == sessions.end() ? nullptr : found->second.get();
  }

  void focusIn(const std::string& path, std::optional<std::string> clientName) {
    // A session that never heard of its last focus's end (an engine switch tells the old
    // engine object nothing) ends it now.
    if (auto found = sessions.find(path); found != sessions.end() && found->second->active)
      deactivate(*found->second);
    focused = path;
    Session& s = session(path);
    s.active = true;
    s.keysDown.clear();
    s.client.focusIn(std::move(clientName));
    s.handler->activate();
    showMenu(s);
  }

  void focusOut(const std::string& path) {
    auto found = sessions.find(path);
    if (found == sessions.end()) return;
    if (found->second->active) deactivate(*found->second);
    if (focused == path) focused.clear();
  }

  void deactivate(Session& s) {
    s.active = false;
    // The daemon has committed a shown preedit already (commit mode): the client has it.
    s.client.preeditDropped();
    s.keysDown.clear();
    s.handler->deactivate();
    s.client.focusOut();
  }

  void showMenu(Session& s) {
    if (!engine) return;
    const InputMenu menu = s.handler->menu();
    IBusPropList* items = ibus_prop_list_new();
    for (const auto& item : menu.items) {
      IBusPropType type = PROP_TYPE_NORMAL;
      if (item.kind == InputMenuItem::Kind::radio) type = PROP_TYPE_RADIO;
      if (item.kind == InputMenuItem::Kind::separator) type = PROP_TYPE_SEPARATOR;
      IBusText* label = ibus_text_new_from_string(item.title.c_str());
      ibus_prop_list_append(
          items, ibus_property_new(item.key.c_str(), type, label, nullptr, nullptr, TRUE, TRUE,
                                   item.on ? PROP_STATE_CHECKED : PROP_STATE_UNCHECKED, nullptr));
    }
    IBusPropList* root = ibus_prop_list_new();
    ibus_prop_list_append(root, ibus_property_new(kMenuPropertyKey, PROP_TYPE_MENU,
                                                  ibus_text_new_from_string(menu.title.c_str()),
                                                  options.component.icon.c_str(), nullptr, TRUE,
                                                  TRUE, PROP_STATE_UNCHECKED, items));
    ibus_engine_register_properties(engine, root);
  }

  // ---- engine signals ----

  static gboolean onKey(IBusEngine*, guint keyval, guint keycode, guint state, gpointer data) {
    auto* self = static_cast<State*>(data);
    Session& s = self->session(self->focused);
    if (state & IBUS_RELEASE_MASK) {
      s.keysDown.erase(keycode);
      return FALSE;
    }
    // Presses of a modifier alone are not key-down events: Alt+F8 must not act on the Alt.
    if (keytable::isModifierKey(keyval, keycode)) return FALSE;
    // IBus has no repeat flag: a press of a key that is already down is the keyboard's repeat.
    const bool repeat = !s.keysDown.insert(keycode).second;
    return s.handler->handle(keytable::keyEvent(keyval, keycode, state, repeat)) ? TRUE : FALSE;
  }
  static void onFocusInId(IBusEngine*, const gchar* path, const gchar* client, gpointer data) {
    std::optional<std::string> name;
    if (client && *client) name = client;
    static_cast<State*>(data)->focusIn(path ? path : "", std::move(name));
  }
  static void onFocusIn(IBusEngine*, gpointer data) {
    // Only the first engine object may get a focus without an id: an unknown client.
    static_cast<State*>(data)->focusIn("", std::nullopt);
  }
  static void onFocusOutId(IBusEngine*, const gchar* path, gpointer data) {
    static_cast<State*>(data)->focusOut(path ? path : "");
  }
  static void onFocusOut(IBusEngine*, gpointer data) {
    auto* self = static_cast<State*>(data);
    self->focusOut(self->focused);
  }
  // Another engine takes over (or this one is switched again): as a focus-out, the daemon
  // commits the preedit itself and the session ends.
  static void onDisable(IBusEngine*, gpointer data) {
    auto* self = static_cast<State*>(data);
    self->focusOut(self->focused);
  }
  static void onReset(IBusEngine*, gpointer data) {
    Session* s = static_cast<State*>(data)->focusedSession();
    if (!s) return;
    // As on focus-out, the daemon has committed a commit-mode preedit before resetting us.
    s->client.preeditDropped();
    s->handler->commitComposition();
  }
  static void onCursorLocation(IBusEngine*, gint x, gint y, gint w, gint h, gpointer data) {
    Session* s = static_cast<State*>(data)->focusedSession();
    if (!s) return;
    if (x == 0 && y == 0 && w == 0 && h == 0)
      s->client.setCursorLocation(std::nullopt);
    else
      s->client.setCursorLocation(Rect{double(x), double(y), double(w), double(h)});
  }
  static void onSurroundingText(IBusEngine*, IBusText* text, guint cursor, guint anchor,
                                gpointer data) {
    Session* s = static_cast<State*>(data)->focusedSession();
    if (s && text) s->client.setSurroundingText(toUtf16(ibus_text_get_text(text)), cursor, anchor);
  }
  static void onContentType(IBusEngine*, guint purpose, guint, gpointer data) {
    Session* s = static_cast<State*>(data)->focusedSession();
    if (s)
      s->client.setSecureInput(purpose == IBUS_INPUT_PURPOSE_PASSWORD ||
                               purpose == IBUS_INPUT_PURPOSE_PIN);
  }
  static void onCandidateClicked(IBusEngine*, guint index, guint, guint, gpointer data) {
    if (Session* s = static_cast<State*>(data)->focusedSession())
      s->handler->selectCandidate(index);
  }
  static void onPropertyActivate(IBusEngine*, const gchar* name, guint state, gpointer data) {
    auto* self = static_cast<State*>(data);
    Session* s = self->focusedSession();
    if (!s || !name) return;
    const InputMenu menu = s->handler->menu();
    auto item = std::find_if(menu.items.begin(), menu.items.end(),
                             [&](const InputMenuItem& i) { return i.key == name; });
    if (item == menu.items.end()) return;
    // Panels also report the radio item that was switched off.
    if (item->kind == InputMenuItem::Kind::radio && state != PROP_STATE_CHECKED) return;
    s->handler->menuItemChosen(item->key);
    self->showMenu(*s);
  }
  static void onEngineDestroyed(IBusEngine* engine, gpointer data) {
    auto* self = static_cast<State*>(data);
    g_signal_handlers_disconnect_by_data(engine, self);
    if (self->engine != engine) return;
    // Nothing more goes out through it; the session it served has ended.
    self->engine = nullptr;
    self->focusOut(self->focused);
  }

  static IBusEngine* onCreateEngine(IBusFactory*, const gchar* name, gpointer data) {
    auto* self = static_cast<State*>(data);
    if (!name || self->options.component.engineName != name) return nullptr;
    const std::string path = kEngineObjectPath + std::to_string(++self->enginesMade);
    auto* engine = IBUS_ENGINE(g_object_new(
        IBUS_TYPE_ENGINE, "engine-name", name, "object-path", path.c_str(), "connection",
        ibus_bus_get_connection(self->bus), "has-focus-id", TRUE, nullptr));
    if (self->engine) g_signal_handlers_disconnect_by_data(self->engine, self);
    self->engine = engine;
    g_signal_connect(engine, "process-key-event", G_CALLBACK(onKey), self);
    g_signal_connect(engine, "focus-in-id", G_CALLBACK(onFocusInId), self);
    g_signal_connect(engine, "focus-in", G_CALLBACK(onFocusIn), self);
    g_signal_connect(engine, "focus-out-id", G_CALLBACK(onFocusOutId), self);
    g_signal_connect(engine, "focus-out", G_CALLBACK(onFocusOut), self);
    g_signal_connect(engine, "reset", G_CALLBACK(onReset), self);
    g_signal_connect(engine, "disable", G_CALLBACK(onDisable), self);
    g_signal_connect(engine, "set-cursor-location", G_CALLBACK(onCursorLocation), self);
    g_signal_connect(engine, "set-surrounding-text", G_CALLBACK(onSurroundingText), self);
    g_signal_connect(engine, "set-content-type", G_CALLBACK(onContentType), self);
    g_signal_connect(engine, "candidate-clicked", G_CALLBACK(onCandidateClicked), self);
    g_signal_connect(engine, "property-activate", G_CALLBACK(onPropertyActivate), self);
    g_signal_connect(engine, "destroy", G_CALLBACK(onEngineDestroyed), self);
    return engine;
  }

  static void onDisconnected(IBusBus*, gpointer data) {
    auto* self = static_cast<State*>(data);
    self->engine = nullptr;
    if (auto callback = std::move(self->disconnected)) callback();
  }
};

std::variant<std::unique_ptr<InputMethodServer>, InputMethodServer::Failure>
InputMethodServer::start(Options options, HandlerFactory factory) {
  const InputMethodComponent& c = options.component;
  if (!g_dbus_is_name(c.connectionName.c_str()) || g_dbus_is_unique_name(c.connectionName.c_str()))
    return Failure::invalidConnectionName;

  ibus_init();
  auto state = std::make_unique<State>();
  state->options = std::move(options);
  state->factory = std::move(factory);
  state->bus = ibus_bus_new();
  if (!ibus_bus_is_connected(state->bus)) return Failure::noDaemon;
  g_signal_connect(state->bus, "disconnected", G_CALLBACK(State::onDisconnected), state.get());

  state->engineFactory = ibus_factory_new(ibus_bus_get_connection(state->bus));
  g_object_ref_sink(state->engineFactory);
  g_signal_connect(state->engineFactory, "create-engine", G_CALLBACK(State::onCreateEngine),
                   state.get());

  const InputMethodComponent& d = state->options.component;
  if (state->options.registerComponent) {
    IBusComponent* component = ibus_component_new_varargs(
        "name", d.connectionName.c_str(), "description", d.description.c_str(), "version",
        d.version.c_str(), "license", "", "author", "", "homepage", "", "command-line",
        d.exec.c_str(), "textdomain", "", nullptr);
    ibus_component_add_engine(
        component,
        ibus_engine_desc_new_varargs(
            "name", d.engineName.c_str(), "longname", d.longName.c_str(), "description",
            d.description.c_str(), "language", d.language.c_str(), "license", "", "author", "",
            "icon", d.icon.c_str(), "layout", "us", "setup", d.setup.c_str(), nullptr));
    // The call takes the component's floating reference.
    const gboolean registered = ibus_bus_register_component(state->bus, component);
    if (!registered) return Failure::componentRefused;
  }

  const guint32 reply =
      ibus_bus_request_name(state->bus, d.connectionName.c_str(), IBUS_BUS_NAME_FLAG_DO_NOT_QUEUE);
  if (reply != IBUS_BUS_REQUEST_NAME_REPLY_PRIMARY_OWNER &&
      reply != IBUS_BUS_REQUEST_NAME_REPLY_ALREADY_OWNER)
    return reply == 0 ? Failure::noDaemon : Failure::nameTaken;
  return std::unique_ptr<InputMethodServer>(new InputMethodServer(std::move(state)));
}

InputMethodServer::InputMethodServer(std::unique_ptr<State> state) : state_(std::move(state)) {}
InputMethodServer::~InputMethodServer() = default;

void InputMethodServer::onDisconnected(std::function<void()> callback) {
  state_->disconnected = std::move(callback);
}

void InputMethodServer::refreshMenu() {
  if (State::Session* s = state_->focusedSession()) state_->showMenu(*s);
}

std::optional<std::string> InputMethodServer::focusedClientName() const {
  auto found = state_->sessions.find(state_->focused);
  if (found == state_->sessions.end()) return std::nullopt;
  return found->second->client.bundleIdentifier();
}

bool InputMethodServer::lookupTableCandidates() const {
  return state_->options.lookupTableCandidates;
}

const char* describe(InputMethodServer::Failure failure) {
  switch (failure) {
    case InputMethodServer::Failure::noDaemon:
      return "no IBus daemon is reachable";
    case InputMethodServer::Failure::invalidConnectionName:
      return "the connection name is not a bus name";
    case InputMethodServer::Failure::componentRefused:
      return "the IBus daemon refused the component";
    case InputMethodServer::Failure::nameTaken:
      return "another process serves the connection name";
  }
  return "unknown failure";
}

}  // namespace platform
