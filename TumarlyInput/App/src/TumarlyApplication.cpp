#include "TumarlyApplication.h"

#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QStyleFactory>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Candidates/DesktopCandidates.h"
#include "Controller/CandidatePanelView.h"
#include "ControllerSession.h"
#include "DictationControl/DesktopDictationBackend.h"
#include "Feedback/ReportIssueWindow.h"
#include "InputMenuActions.h"
#include "InputMethodRuntime.h"
#include "Online/ProductMetrics.h"
#include "Panel/CandidatePanel.h"
#include "SettingsPages.h"
#include "SettingsWindow/SettingsView.h"
#include "SettingsWindow/SettingsWindow.h"
#include "SingleInstance.h"
#include "platform/bundle/Bundle.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/ibus/IBusInputClient.h"
#include "platform/ibus/InputMethodServer.h"
#include "platform/input/QtScheduler.h"
#include "platform/journal/Journal.h"
#include "ustin/LanguageDataHolder.h"

namespace tumarly {
namespace {

constexpr const char* kPreviewArgument = "--preview";
constexpr const char* kFeedbackArgument = "--feedback";
constexpr const char* kSettingsArgument = "--settings";
// Given by the component's command line: the daemon started us and knows the component.
constexpr const char* kStartedByIBusArgument = "--ibus";
constexpr const char* kHelpArgument = "--help";
constexpr const char* kUsage =
    "Usage: TumarlyInput [--settings] [--feedback]\n"
    "The Tumarly input method: Kazakh in the Arabic-based, Cyrillic and Latin scripts, for\n"
    "every program that types through IBus. It runs once per session; a later start hands its\n"
    "arguments to the running one.\n"
    "\n"
    "  --settings  open the settings window\n"
    "  --feedback  open the problem-report window\n"
    "  --ibus      the program was started by ibus-daemon from its component\n"
    "  --help      print this help\n"
    "\n"
    "It needs a D-Bus session bus and a running ibus-daemon (ibus-daemon --daemonize --xim);\n"
    "then choose it with: ibus engine tumarly\n";

constexpr const char* kEngineName = "tumarly";
constexpr const char* kComponentIcon = "Images/TumarlyCandidateIcon.png";
// Beside the resource folder <prefix>/share/tumarly, where the daemon looks for components.
constexpr const char* kComponentFile = "ibus/component/tumarly.xml";

// Dictation counts by the store's own numbers.
static_assert(int(DictationEvent::dictationInserted) ==
              int(ProductMetrics::Event::dictationInserted));
static_assert(int(DictationEvent::dictationCancelled) ==
              int(ProductMetrics::Event::dictationCancelled));
static_assert(int(DictationEvent::modelMissing) == int(ProductMetrics::Event::modelMissing));
static_assert(int(DictationEvent::microphoneUnavailable) ==
              int(ProductMetrics::Event::microphoneUnavailable));
static_assert(int(DictationEvent::targetChanged) == int(ProductMetrics::Event::targetChanged));
static_assert(int(DictationEvent::noSpeech) == int(ProductMetrics::Event::noSpeech));
static_assert(int(DictationEvent::recognitionFailed) ==
              int(ProductMetrics::Event::recognitionFailed));

ProductMetrics::Event MetricsEvent(TypingEvent event) {
  switch (event) {
    case TypingEvent::candidatePresent:
      return ProductMetrics::Event::candidatePresent;
    case TypingEvent::candidateMissing:
      return ProductMetrics::Event::candidateMissing;
    case TypingEvent::firstSelected:
      return ProductMetrics::Event::firstSelected;
    case TypingEvent::otherSelected:
      return ProductMetrics::Event::otherSelected;
    case TypingEvent::numberKey:
      return ProductMetrics::Event::numberKey;
    case TypingEvent::confirmKey:
      return ProductMetrics::Event::confirmKey;
    case TypingEvent::mouse:
      return ProductMetrics::Event::mouse;
  }
  return ProductMetrics::Event::candidatePresent;
}

bool contains(const std::vector<std::string>& arguments, const char* argument) {
  return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

int fail(int status, const char* message, const std::vector<std::string>& causes = {}) {
  std::cerr << message << '\n';
  for (const std::string& cause : causes) std::cerr << cause << '\n';
  return status;
}

struct XConnectionCloser {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// An X display named by DISPLAY that cannot be reached would end Qt's start-up with an abort.
// The probe's connection is held until Qt has its own: an X server whose last client leaves
// resets itself (or ends, when told to), and a connection made meanwhile waits or is refused.
struct DisplayProbe {
  bool reachable = true;
  std::unique_ptr<xcb_connection_t, XConnectionCloser> held;
};

DisplayProbe probeDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return {};
  std::unique_ptr<xcb_connection_t, XConnectionCloser> connection(xcb_connect(display, nullptr));
  if (xcb_connection_has_error(connection.get()) != 0) return {false, nullptr};
  return {true, std::move(connection)};
}

bool nonEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A Wayland desktop: our own window cannot stand at another program's caret there.
bool waylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return nonEmpty("WAYLAND_DISPLAY") || (type && std::string(type) == "wayland");
}

// Clients report the caret in the root window's device pixels; the panel stands in Qt's
// logical coordinates.
platform::Rect logicalCaret(const platform::Rect& device) {
  const QRect r = CandidatePanel::anchorFromRootWindow(
      QRectF(device.x, device.y, device.width, device.height).toAlignedRect());
  return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

constexpr const char* kQuitTitle = "Quit Tumarly";
constexpr const char* kDesktopFileName = "tumarly";

// Before the application exists: in synchronous mode a key typed into our own window would
// wait on this very process, which freezes the main loop (and typing everywhere).
void prepareEnvironment() { unsetenv("IBUS_ENABLE_SYNC_MODE"); }

// The icon our windows show, given once, before the first of them opens: the input method
// starts without a window, and reading the image is part of a start the user waits for.
void giveWindowsTheirIcon() {
  static const bool given = [] {
    if (const auto icon = SettingsView::artwork(QStringLiteral("TumarlyIcon")))
      QApplication::setWindowIcon(QIcon(*icon));
    return true;
  }();
  (void)given;
}

// The look and the names our windows share, once the application exists.
void prepareApplication() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Tumarly"));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(kDesktopFileName));
  registerSettingsPages(SettingsWindow::shared());
}

// What a later start asked of the running program.
void handleArguments(const std::vector<std::string>& arguments, InputMenuActions& menu) {
  if (contains(arguments, kSettingsArgument)) menu.openSettings(nullptr);
  if (contains(arguments, kFeedbackArgument)) menu.reportIssue();
}

int runServer(int argc, char** argv, const std::vector<std::string>& arguments) {
  // 4. The bundle's identifier and connection name.
  const auto& bundle = platform::Bundle::main();
  const auto identifier = bundle ? bundle->identifier() : std::nullopt;
  const auto connectionName = bundle ? bundle->connectionName() : std::nullopt;
  if (!identifier || !connectionName)
    return fail(TumarlyApplication::kServerFailureStatus, TumarlyApplication::kServerFailureMessage,
                {TumarlyApplication::kNoBundleCause});
  const platform::Journal journal(*identifier, "startup");
  DisplayProbe display = probeDisplay();
  if (!display.reachable) {
    journal.error("the display cannot be opened");
    return fail(TumarlyApplication::kServerFailureStatus, TumarlyApplication::kServerFailureMessage,
                {TumarlyApplication::kNoDisplayCause});
  }

  // An engine started by a daemon with no display still serves its clients.
  if (!nonEmpty("DISPLAY") && !nonEmpty("WAYLAND_DISPLAY") && !nonEmpty("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The program's own windows type without IBus: their keys would come back to this very
  // process, and there they pass untouched anyway (Qt names every Qt client alike, so the
  // engine could not tell them from other programs).
  setenv("QT_IM_MODULE", "compose", 1);
  prepareEnvironment();
  // The word lists load while the rest starts and the daemon takes the engine; the first
  // session waits for what is left. Started once the environment is set, which the loading
  // thread must not see change, and before the toolkit starts: the lists need none of it.
  DesktopCandidates::prepareNative();
  // The language data the first key draws with loads meanwhile too.
  const std::future<void> languageData =
      std::async(std::launch::async, [] { ustin::languageData(); });
  QApplication application(argc, argv);
  display.held.reset();
  // Closing the settings window must not end the input method.
  QApplication::setQuitOnLastWindowClosed(false);
  prepareApplication();
  // IBus calls us from GLib's main context: Qt must be dispatching it.
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) {
    journal.error("Qt's event loop is not GLib's: IBus cannot reach the program");
    return fail(TumarlyApplication::kServerFailureStatus,
                TumarlyApplication::kServerFailureMessage);
  }

  // The bundle named an identifier, so the standard store exists; the candidate service shares it.
  platform::DefaultsStore& defaults = *platform::DefaultsStore::standard();
  // Every key reads the settings: the store asks its file only after the folder reported a
  // change, through the GLib loop Qt runs here.
  defaults.watchFolder();
  InputMenuActions menu(defaults);
  menu.showSettings = [] {
    giveWindowsTheirIcon();
    SettingsWindow::shared().show(false);
  };
  menu.showReport = [] {
    giveWindowsTheirIcon();
    ReportIssueWindow::shared().show();
  };

  // Once per user session.
  const auto instance = SingleInstance::claim(
      *identifier, arguments,
      {kPreviewArgument, kFeedbackArgument, kSettingsArgument, kStartedByIBusArgument},
      [&menu](const std::vector<std::string>& handed) { handleArguments(handed, menu); });
  const SingleInstance::Outcome outcome =
      instance ? SingleInstance::Outcome::first : instance.error();
  if (outcome == SingleInstance::Outcome::handedOff) return 0;
  if (outcome == SingleInstance::Outcome::noAnswer) {
    journal.error("another TumarlyInput owns the session but does not answer");
    return fail(TumarlyApplication::kServerFailureStatus, TumarlyApplication::kServerFailureMessage,
                {TumarlyApplication::kNoAnswerCause});
  }
  if (outcome == SingleInstance::Outcome::noBus)
    journal.notice("no session bus: running without the single-instance check");

  platform::QtScheduler scheduler;
  ControllerSession::Services services;
  services.menu = &menu;
  services.lookupTableCandidates = waylandSession();
  services.environment.scheduler = &scheduler;
  services.environment.defaults = &defaults;
  services.environment.screens = desktopScreens;
  services.environment.makeCandidateView = []() -> std::unique_ptr<CandidateView> {
    // The panel exists only while the server does.
    if (!InputMethodRuntime::server()) return nullptr;
    return std::make_unique<CandidatePanelView>();
  };
  services.environment.ownBundleIdentifier = identifier;
  // Counted only while the user takes part in product improvement.
  services.environment.countEvent = [](TypingEvent event, text_core::Script script) {
    ProductMetrics::shared().record({MetricsEvent(event)}, script);
  };
  services.environment.frontmostApplication = [] {
    auto* server = InputMethodRuntime::server();
    return server ? server->focusedClientName() : std::nullopt;
  };
  // Ends every worker run, and waits for them, before the sessions go.
  DesktopDictationBackend dictation;
  services.dictation = &dictation;
  // The event numbers are the store's; the stop time comes from the same monotonic clock.
  services.recordDictationEvent = [](DictationEvent event, std::optional<double> stoppedAt) {
    ProductMetrics::shared().recordVoice(ProductMetrics::Event(static_cast<int>(event)), stoppedAt);
  };

  // Registered by hand, the component is the one the daemon would read from the bundle, naming
  // this very program wherever it lies.
  const std::string program =
      platform::commandWord(std::filesystem::canonical("/proc/self/exe").string());
  platform::InputMethodServer::Options options;
  options.registerComponent = !contains(arguments, kStartedByIBusArgument);
  options.lookupTableCandidates = services.lookupTableCandidates;
  options.componentFile = bundle->resourceFolder().parent_path() / kComponentFile;
  options.component.connectionName = *connectionName;
  options.component.engineName = kEngineName;
  options.component.icon = (bundle->resourceFolder() / kComponentIcon).string();
  options.component.exec = program + " " + kStartedByIBusArgument;
  options.component.setup = program + " " + kSettingsArgument;
  // Taken when the daemon first hands us a context, before its first key.
  bool dictionaryTaken = false;
  auto started = platform::InputMethodServer::start(
      std::move(options),
      [&services, &scheduler, &journal, &dictionaryTaken](platform::IBusInputClient& client) {
        if (!std::exchange(dictionaryTaken, true)) {
          services.environment.dictionary = DesktopCandidates::native();
          if (!services.environment.dictionary) journal.error("the word lists could not be loaded");
        }
        client.setCaretMapping(logicalCaret);
        client.setScheduler(&scheduler);
        return std::make_unique<ControllerSession>(client, services);
      });
  if (!started) {
    const platform::InputMethodServer::Failure failure = started.error();
    journal.error(std::string("the input method server did not start: ") +
                  platform::describe(failure));
    std::vector<std::string> causes;
    if (failure == platform::InputMethodServer::Failure::noDaemon) {
      if (outcome == SingleInstance::Outcome::noBus)
        causes.push_back(TumarlyApplication::kNoSessionBusCause);
      causes.push_back(TumarlyApplication::kNoDaemonCause);
    } else {
      std::string cause = platform::describe(failure);
      cause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cause[0])));
      causes.push_back(cause + ".");
    }
    return fail(TumarlyApplication::kServerFailureStatus, TumarlyApplication::kServerFailureMessage,
                causes);
  }
  std::unique_ptr<platform::InputMethodServer> server = std::move(started).value();

  // 5. Keep the server, open what the arguments ask for, run.
  InputMethodRuntime::setServer(server.get());
  server->onDisconnected([] { QCoreApplication::quit(); });
  handleArguments(arguments, menu);
  const int status = application.exec();
  InputMethodRuntime::setServer(nullptr);
  return status;
}

// 6. The settings window is the whole application, and ends it when it closes.
int runPreview(int argc, char** argv) {
  prepareEnvironment();
  QApplication application(argc, argv);
  prepareApplication();
  giveWindowsTheirIcon();
  QAction quit(QString::fromUtf8(kQuitTitle));
  quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit.setShortcutContext(Qt::ApplicationShortcut);
  QObject::connect(&quit, &QAction::triggered, &application, &QCoreApplication::quit);
  SettingsWindow& window = SettingsWindow::shared();
  window.onClosed = [] { QCoreApplication::quit(); };
  window.show(true);
  if (window.window()) window.window()->addAction(&quit);
  const int status = application.exec();
  window.onClosed = nullptr;
  return status;
}

}  // namespace

int TumarlyApplication::main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  // 2. Before anything else.
  if (contains(arguments, kPreviewArgument) && !InputMethodRuntime::isPreview())
    return fail(kPreviewRefusedStatus, kPreviewRefusedMessage);
  if (contains(arguments, kHelpArgument)) {
    std::cout << kUsage;
    return 0;
  }
  // 3., 6. The preview shows the settings window only and ends when it closes.
  if (InputMethodRuntime::isPreview()) return runPreview(argc, argv);
  return runServer(argc, argv, arguments);
}

}  // namespace tumarly
