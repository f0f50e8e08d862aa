/*
 * Reports the sound server's default source through PulseAudio libraries opened at run time.
 * connectToServer builds a Connection whose start makes a GLib main-loop adapter and a context,
 * then connects without spawning a server. Once the context is ready it subscribes to server and
 * source events and asks for the server info. That answer leads to a lookup of the default source
 * by name, and sourceInfo hands the source's description to setName, which emits changed only when
 * the name differs and emits answered every time. A failed start or a lost context marks the
 * connection failed and reports no name; refresh then rebuilds the connection on a queued call,
 * and otherwise just asks again.
 */
#include "VoiceSettings/DefaultMicrophone.h"

#include <QByteArray>
#include <QMetaObject>

#include "Dictation/SoundLibraries.h"

namespace tumarly {

// One connection to the server; the callbacks run on the GLib main loop, so on our thread.
struct DefaultMicrophone::Connection {
  // Raw back-pointer: the Connection is owned by this owner's unique_ptr, so it never outlives it.
  DefaultMicrophone* owner;
  // Null when its library cannot be opened: then the connection never starts.
  const SoundLibraries::Pulse* pulse;
  // Null when the GLib adapter library cannot be opened; start checks it together with `pulse`.
  const SoundLibraries::PulseGlib* glib;
  pa_glib_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  // Set only by the READY state; query() does nothing until then, and READY queries once itself,
  // so no answer is lost.
  bool ready = false;
  // Set when start fails or the context fails or terminates; refresh() reads it to decide to
  // reconnect.
  bool failed = false;

  Connection(DefaultMicrophone* microphone, const SoundLibraries& libraries)
      : owner(microphone), pulse(libraries.pulse()), glib(libraries.pulseGlib()) {}
  // Callbacks are cleared before the disconnect, so the disconnect's own state change cannot call
  // back into this object while it is being destroyed. A context exists only if `pulse` was
  // non-null.
  ~Connection() {
    if (context) {
      pulse->pa_context_set_state_callback(context, nullptr, nullptr);
      pulse->pa_context_set_subscribe_callback(context, nullptr, nullptr);
      pulse->pa_context_disconnect(context);
      pulse->pa_context_unref(context);
    }
    // The loop is freed after the context, because the context was built on this loop's API.
    if (loop) glib->pa_glib_mainloop_free(loop);
  }

  bool start(const QString& server) {
    if (pulse == nullptr || glib == nullptr) return false;
    loop = glib->pa_glib_mainloop_new(nullptr);
    if (!loop) return false;
    context = pulse->pa_context_new(glib->pa_glib_mainloop_get_api(loop), "Tumarly");
    if (!context) return false;
    pulse->pa_context_set_state_callback(context, &Connection::stateChanged, this);
    pulse->pa_context_set_subscribe_callback(context, &Connection::serverEvent, this);
    // The bytes must outlive the connect call, since constData points into this local.
    const QByteArray address = server.toUtf8();
    // Never start a sound server of our own just to name its microphone.
    return pulse->pa_context_connect(context, server.isEmpty() ? nullptr : address.constData(),
                                     PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0;
  }

  // Dropping our reference to the operation does not cancel it; the callback still runs when the
  // answer arrives.
  void query() {
    if (!ready) return;
    if (pa_operation* op =
            pulse->pa_context_get_server_info(context, &Connection::serverInfo, this))
      pulse->pa_operation_unref(op);
  }

  static void stateChanged(pa_context* context, void* data) {
    auto* self = static_cast<Connection*>(data);
    switch (self->pulse->pa_context_get_state(context)) {
      case PA_CONTEXT_READY: {
        self->ready = true;
        // Server events cover a change of default; source events cover sources appearing, changing
        // or going away.
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER |
                                                              PA_SUBSCRIPTION_MASK_SOURCE);
        if (pa_operation* op = self->pulse->pa_context_subscribe(context, mask, nullptr, nullptr))
          self->pulse->pa_operation_unref(op);
        self->query();
        break;
      }
      // After failure or termination the name is cleared; only refresh() can start a new
      // connection.
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        self->ready = false;
        self->failed = true;
        self->owner->setName(std::nullopt);
        break;
      default:
        break;
    }
  }

  static void serverEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* data) {
    // A new default, or a source that came, changed or went: the default's name may differ.
    static_cast<Connection*>(data)->query();
  }

  static void serverInfo(pa_context* context, const pa_server_info* info, void* data) {
    auto* self = static_cast<Connection*>(data);
    // No server info, or an empty default source name, both read as no microphone.
    if (!info || !info->default_source_name || !*info->default_source_name) {
      self->owner->setName(std::nullopt);
      return;
    }
    pa_operation* op = self->pulse->pa_context_get_source_info_by_name(
        context, info->default_source_name, &Connection::sourceInfo, self);
    if (op) {
      self->pulse->pa_operation_unref(op);
    } else {
      self->owner->setName(std::nullopt);
    }
  }

  // Called once per matching source and then once more with eol > 0 as the end marker; that marker
  // must not clear a name just set.
  static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* self = static_cast<Connection*>(data);
    // An error (the default names a source that is gone) ends the list without an entry.
    if (eol < 0) {
      self->owner->setName(std::nullopt);
      return;
    }
    if (eol > 0 || !info) return;
    if (info->monitor_of_sink != PA_INVALID_INDEX) {
      self->owner->setName(std::nullopt);
      return;
    }
    // Falls back to the internal source name when the description is missing or empty.
    const char* text = info->description && *info->description ? info->description : info->name;
    self->owner->setName(QString::fromUtf8(text));
  }
};

// Delegates with the process's system libraries.
DefaultMicrophone::DefaultMicrophone(QString server, QObject* parent)
    : DefaultMicrophone(std::move(server), SoundLibraries::system(), parent) {}

DefaultMicrophone::DefaultMicrophone(QString server, const SoundLibraries& libraries,
                                     QObject* parent)
    : QObject(parent), server_(std::move(server)), libraries_(libraries) {
  // Connecting in the constructor means a caller can get answers without calling refresh() first.
  connectToServer();
}

DefaultMicrophone::~DefaultMicrophone() = default;

void DefaultMicrophone::connectToServer() {
  connection_ = std::make_unique<Connection>(this, libraries_);
  // The half-started connection stays in place; its destructor releases whatever start did create.
  if (!connection_->start(server_)) {
    connection_->failed = true;
    // Told after the caller had a chance to listen.
    QMetaObject::invokeMethod(
        this, [this] { setName(std::nullopt); }, Qt::QueuedConnection);
  }
}

void DefaultMicrophone::refresh() {
  // Replacing connection_ destroys the old Connection. reconnecting_ makes several refreshes made
  // before the queued call runs produce just one reconnect.
  if (!connection_ || connection_->failed) {
    // Not from inside the old connection's own callback, which may be running now.
    if (!reconnecting_) {
      reconnecting_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            reconnecting_ = false;
            connectToServer();
          },
          Qt::QueuedConnection);
    }
    return;
  }
  connection_->query();
}

void DefaultMicrophone::setName(std::optional<QString> name) {
  // Example: the first "no name" answer after construction equals the initial empty value, so it
  // emits answered but not changed.
  const bool differs = name != name_;
  name_ = std::move(name);
  if (differs) Q_EMIT changed();
  Q_EMIT answered();
}

}  // namespace tumarly
