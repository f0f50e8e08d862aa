// The IBus side of the input-method server. Only this file and the key table's event
// translation include ibus.h; nothing here includes Qt.
#include "platform/ibus/InputMethodServer.h"

#include <ibus.h>

#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <string_view>

#include "platform/ibus/GuardedCallback.h"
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
// The client name ibus-x11 gives every X input method client.
constexpr std::string_view kXimClient = "xim";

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

bool isSecurePurpose(guint purpose) {
  return purpose == IBUS_INPUT_PURPOSE_PASSWORD || purpose == IBUS_INPUT_PURPOSE_PIN;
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
    void showAuxiliaryText(const std::u16string& text) override {
      if (IBusEngine* engine = serving())
        ibus_engine_update_auxiliary_text(engine, newText(text), TRUE);
    }
    void hideAuxiliaryText() override {
      if (IBusEngine* engine = serving()) ibus_engine_hide_auxiliary_text(engine);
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
    // Keys whose press went back to the client through the engine: their release follows
    // the same way, after it.
    std::set<guint> keysForwarded;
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
  // The last content purpose the engine object of the moment was told. The daemon tells one
  // engine object of a purpose only when it differs from the one it told before, whichever
  // context it came from: a context that gains focus has this purpose unless told otherwise.
  guint contentPurpose = IBUS_INPUT_PURPOSE_FREE_FORM;
  guint contentHints = IBUS_INPUT_HINT_NONE;  // told with the purpose, and kept with it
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
    // Only one context has focus: any other still active missed its focus-out.
    for (auto& [other, session] : sessions)
      if (other != path && session->active) deactivate(*session);
    focused = path;
    Session& s = session(path);
    s.active = true;
    s.keysDown.clear();
    s.keysForwarded.clear();
    s.client.focusIn(std::move(clientName));
    // The engine object tells of a content type only when it differs from the last one it
    // told: the context that takes focus has the one received last.
    s.client.setSecureInput(isSecurePurpose(contentPurpose));
    s.client.setInputKind(contentPurpose == IBUS_INPUT_PURPOSE_FREE_FORM,
                          (contentHints & IBUS_INPUT_HINT_PRIVATE) != 0);
    // Capabilities come once per change, not per context: the engine's are this one's.
    if (engine)
      s.client.setReportsText((engine->client_capabilities & IBUS_CAP_SURROUNDING_TEXT) != 0);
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
    s.keysForwarded.clear();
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

  static gboolean onKey(IBusEngine* engine, guint keyval, guint keycode, guint state,
                        gpointer data) {
    return guardedCallback("process-key-event", FALSE, [&]() -> gboolean {
      auto* self = static_cast<State*>(data);
      Session& s = self->session(self->focused);
      if (state & IBUS_RELEASE_MASK) {
        s.keysDown.erase(keycode);
        if (s.keysForwarded.erase(keycode) == 0) return FALSE;
        ibus_engine_forward_key_event(engine, keyval, keycode, state);
        return TRUE;
      }
      // Presses of a modifier alone are not key-down events: Alt+F8 must not act on the Alt.
      if (keytable::isModifierKey(keyval, keycode)) return FALSE;
      // IBus has no repeat flag: a press of a key that is already down is the keyboard's repeat.
      const bool repeat = !s.keysDown.insert(keycode).second;
      const std::uint64_t commitsBefore = s.client.commitCount();
      if (s.handler->handle(keytable::keyEvent(keyval, keycode, state, repeat))) return TRUE;
      // A passed key goes straight back to the client while commits and forwarded keys travel
      // as the engine's signals, and X clients (through ibus-x11) take them in the order they
      // arrive: "qazaq." would give ".қазақ", a Return would run a command without its last
      // word. A key that committed text, and every passed key of an X client, is sent back
      // through the engine instead, behind what came before it.
      if (s.client.commitCount() == commitsBefore && s.client.bundleIdentifier() != kXimClient)
        return FALSE;
      ibus_engine_forward_key_event(engine, keyval, keycode, state);
      s.keysForwarded.insert(keycode);
      return TRUE;
    });
  }
  static void onFocusInId(IBusEngine*, const gchar* path, const gchar* client, gpointer data) {
    guardedCallback("focus-in-id", [&] {
      std::optional<std::string> name;
      if (client && *client) name = client;
      static_cast<State*>(data)->focusIn(path ? path : "", std::move(name));
    });
  }
  static void onFocusIn(IBusEngine*, gpointer data) {
    guardedCallback("focus-in", [&] {
      // Only the first engine object may get a focus without an id: an unknown client.
      static_cast<State*>(data)->focusIn("", std::nullopt);
    });
  }
  static void onFocusOutId(IBusEngine*, const gchar* path, gpointer data) {
    guardedCallback("focus-out-id", [&] { static_cast<State*>(data)->focusOut(path ? path : ""); });
  }
  static void onFocusOut(IBusEngine*, gpointer data) {
    guardedCallback("focus-out", [&] {
      auto* self = static_cast<State*>(data);
      self->focusOut(self->focused);
    });
  }
  // Another engine takes over (or this one is switched again): as a focus-out, the daemon
  // commits the preedit itself and the session ends.
  static void onDisable(IBusEngine*, gpointer data) {
    guardedCallback("disable", [&] {
      auto* self = static_cast<State*>(data);
      self->focusOut(self->focused);
    });
  }
  static void onReset(IBusEngine*, gpointer data) {
    guardedCallback("reset", [&] {
      Session* s = static_cast<State*>(data)->focusedSession();
      if (!s) return;
      // As on focus-out, the daemon has committed a commit-mode preedit before resetting us.
      s->client.preeditDropped();
      s->handler->commitComposition();
    });
  }
  static void onCursorLocation(IBusEngine*, gint x, gint y, gint w, gint h, gpointer data) {
    guardedCallback("set-cursor-location", [&] {
      Session* s = static_cast<State*>(data)->focusedSession();
      if (!s) return;
      if (x == 0 && y == 0 && w == 0 && h == 0)
        s->client.setCursorLocation(std::nullopt);
      else
        s->client.setCursorLocation(Rect{double(x), double(y), double(w), double(h)});
    });
  }
  static void onSurroundingText(IBusEngine*, IBusText* text, guint cursor, guint anchor,
                                gpointer data) {
    guardedCallback("set-surrounding-text", [&] {
      Session* s = static_cast<State*>(data)->focusedSession();
      if (s && text)
        s->client.setSurroundingText(toUtf16(ibus_text_get_text(text)), cursor, anchor);
    });
  }
  static void onCapabilities(IBusEngine*, guint capabilities, gpointer data) {
    guardedCallback("set-capabilities", [&] {
      Session* s = static_cast<State*>(data)->focusedSession();
      if (s) s->client.setReportsText((capabilities & IBUS_CAP_SURROUNDING_TEXT) != 0);
    });
  }
  static void onContentType(IBusEngine*, guint purpose, guint hints, gpointer data) {
    guardedCallback("set-content-type", [&] {
      auto* self = static_cast<State*>(data);
      self->contentPurpose = purpose;
      self->contentHints = hints;
      if (Session* s = self->focusedSession()) {
        s->client.setSecureInput(isSecurePurpose(purpose));
        s->client.setInputKind(purpose == IBUS_INPUT_PURPOSE_FREE_FORM,
                               (hints & IBUS_INPUT_HINT_PRIVATE) != 0);
      }
    });
  }
  static void onCandidateClicked(IBusEngine*, guint index, guint, guint, gpointer data) {
    guardedCallback("candidate-clicked", [&] {
      if (Session* s = static_cast<State*>(data)->focusedSession())
        s->handler->selectCandidate(index);
    });
  }
  static void onPropertyActivate(IBusEngine*, const gchar* name, guint state, gpointer data) {
    guardedCallback("property-activate", [&] {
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
    });
  }
  static void onEngineDestroyed(IBusEngine* engine, gpointer data) {
    guardedCallback("destroy", [&] {
      auto* self = static_cast<State*>(data);
      g_signal_handlers_disconnect_by_data(engine, self);
      if (self->engine != engine) return;
      // Nothing more goes out through it; the session it served has ended.
      self->engine = nullptr;
      self->focusOut(self->focused);
    });
  }

  static IBusEngine* onCreateEngine(IBusFactory*, const gchar* name, gpointer data) {
    return guardedCallback(
        "create-engine", static_cast<IBusEngine*>(nullptr), [&]() -> IBusEngine* {
          auto* self = static_cast<State*>(data);
          if (!name || self->options.component.engineName != name) return nullptr;
          const std::string path = kEngineObjectPath + std::to_string(++self->enginesMade);
          auto* engine = IBUS_ENGINE(g_object_new(
              IBUS_TYPE_ENGINE, "engine-name", name, "object-path", path.c_str(), "connection",
              ibus_bus_get_connection(self->bus), "has-focus-id", TRUE, nullptr));
          if (self->engine) g_signal_handlers_disconnect_by_data(self->engine, self);
          self->engine = engine;
          // A new engine object is told the focused context's purpose afresh.
          self->contentPurpose = IBUS_INPUT_PURPOSE_FREE_FORM;
          self->contentHints = IBUS_INPUT_HINT_NONE;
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
          g_signal_connect(engine, "set-capabilities", G_CALLBACK(onCapabilities), self);
          g_signal_connect(engine, "candidate-clicked", G_CALLBACK(onCandidateClicked), self);
          g_signal_connect(engine, "property-activate", G_CALLBACK(onPropertyActivate), self);
          g_signal_connect(engine, "destroy", G_CALLBACK(onEngineDestroyed), self);
          return engine;
        });
  }

  static void onDisconnected(IBusBus*, gpointer data) {
    guardedCallback("disconnected", [&] {
      auto* self = static_cast<State*>(data);
      self->engine = nullptr;
      self->focusOut(self->focused);
      // A component the daemon started is started again by it. One we registered ourselves is
      // registered again when the daemon comes back: the bus reconnects by itself.
      if (self->options.registerComponent) return;
      if (auto callback = std::move(self->disconnected)) callback();
    });
  }
  static void onConnected(IBusBus*, gpointer data) {
    guardedCallback("connected", [&] {
      auto* self = static_cast<State*>(data);
      if (self->options.registerComponent) self->serve();
    });
  }

  // Makes the engine factory on the bus's connection, registers the component when asked to,
  // and takes the connection name.
  std::optional<Failure> serve();
};

creation::Result<std::unique_ptr<InputMethodServer>, InputMethodServer::Failure>
InputMethodServer::start(Options options, HandlerFactory factory) {
  const InputMethodComponent& c = options.component;
  if (!g_dbus_is_name(c.connectionName.c_str()) || g_dbus_is_unique_name(c.connectionName.c_str()))
    return creation::Failed{Failure::invalidConnectionName};

  ibus_init();
  auto state = std::make_unique<State>();
  state->options = std::move(options);
  state->factory = std::move(factory);
  state->bus = ibus_bus_new();
  if (!ibus_bus_is_connected(state->bus)) return creation::Failed{Failure::noDaemon};
  g_signal_connect(state->bus, "disconnected", G_CALLBACK(State::onDisconnected), state.get());
  g_signal_connect(state->bus, "connected", G_CALLBACK(State::onConnected), state.get());
  if (const std::optional<Failure> failure = state->serve()) return creation::Failed{*failure};
  return std::unique_ptr<InputMethodServer>(new InputMethodServer(std::move(state)));
}

std::optional<InputMethodServer::Failure> InputMethodServer::State::serve() {
  if (engineFactory) {
    g_signal_handlers_disconnect_by_data(engineFactory, this);
    g_object_unref(engineFactory);
  }
  engineFactory = ibus_factory_new(ibus_bus_get_connection(bus));
  g_object_ref_sink(engineFactory);
  g_signal_connect(engineFactory, "create-engine", G_CALLBACK(State::onCreateEngine), this);

  const InputMethodComponent& d = options.component;
  if (options.registerComponent) {
    std::optional<InputMethodComponent> described = d;
    if (!options.componentFile.empty()) {
      described = InputMethodComponent::read(options.componentFile);
      if (!described) return Failure::componentUnreadable;
      described->icon = d.icon;
      described->exec = d.exec;
      described->setup = d.setup;
    }
    const InputMethodComponent& c = *described;
    IBusComponent* component = ibus_component_new_varargs(
        "name", c.connectionName.c_str(), "description", c.componentDescription.c_str(), "version",
        c.version.c_str(), "license", c.license.c_str(), "author", c.author.c_str(), "homepage",
        c.homepage.c_str(), "command-line", c.exec.c_str(), "textdomain", c.textdomain.c_str(),
        nullptr);
    ibus_component_add_engine(
        component,
        ibus_engine_desc_new_varargs(
            "name", c.engineName.c_str(), "longname", c.longName.c_str(), "description",
            c.description.c_str(), "language", c.language.c_str(), "license", c.license.c_str(),
            "author", c.author.c_str(), "icon", c.icon.c_str(), "layout", c.layout.c_str(), "rank",
            c.rank, "setup", c.setup.c_str(), nullptr));
    // The call takes the component's floating reference.
    const gboolean registered = ibus_bus_register_component(bus, component);
    if (!registered) return Failure::componentRefused;
  }

  const guint32 reply =
      ibus_bus_request_name(bus, d.connectionName.c_str(), IBUS_BUS_NAME_FLAG_DO_NOT_QUEUE);
  if (reply != IBUS_BUS_REQUEST_NAME_REPLY_PRIMARY_OWNER &&
      reply != IBUS_BUS_REQUEST_NAME_REPLY_ALREADY_OWNER)
    return reply == 0 ? Failure::noDaemon : Failure::nameTaken;
  return std::nullopt;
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

const IBusInputClient* InputMethodServer::focusedClient() const {
  auto found = state_->sessions.find(state_->focused);
  return found == state_->sessions.end() ? nullptr : &found->second->client;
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
    case InputMethodServer::Failure::componentUnreadable:
      return "the program's IBus component file is missing or unreadable";
    case InputMethodServer::Failure::nameTaken:
      return "another process serves the connection name";
  }
  return "unknown failure";
}

}  // namespace platform
