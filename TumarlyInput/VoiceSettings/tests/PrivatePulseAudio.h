#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace tumarly::testing {

// A sound server of the test's own: its runtime, home and configuration in a folder of its
// own, no configuration of the machine, reached only by the socket it is given, with a null
// sink standing for the speakers. Ended by its process id when the value goes.
class PrivatePulseAudio {
 public:
  static constexpr int kStartSeconds = 30;

  PrivatePulseAudio() {
    if (!folder_.isValid()) return;
    QDir(folder_.path()).mkpath(QStringLiteral("pulse"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
      environment.insert(QString::fromLatin1(name), folder_.path());
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder_.filePath("pulse"));
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    daemon_.setProcessEnvironment(environment);
    daemon_.setWorkingDirectory(folder_.path());
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.setStandardOutputFile(QProcess::nullDevice());
    daemon_.start(QStringLiteral("pulseaudio"),
                  {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--disable-shm=yes", "--log-level=error", "--log-target=stderr", "-L",
                   "module-native-protocol-unix auth-anonymous=1 socket=" + socket(), "-L",
                   "module-null-sink sink_name=speakers"});
    if (!daemon_.waitForStarted()) return;
    const QDeadlineTimer deadline(kStartSeconds * 1000);
    while (!deadline.hasExpired() && daemon_.state() == QProcess::Running) {
      if (pactl({"info"})) {
        running_ = true;
        return;
      }
      QThread::msleep(100);
    }
  }
  ~PrivatePulseAudio() {
    if (daemon_.state() != QProcess::NotRunning) {
      daemon_.terminate();
      if (!daemon_.waitForFinished(10'000)) daemon_.kill();
      daemon_.waitForFinished(10'000);
    }
  }
  PrivatePulseAudio(const PrivatePulseAudio&) = delete;
  PrivatePulseAudio& operator=(const PrivatePulseAudio&) = delete;

  bool running() const { return running_; }
  // The address for PULSE_SERVER and pa_context_connect.
  QString server() const { return "unix:" + socket(); }
  QString folder() const { return folder_.path(); }

  // One pactl command against this server; true when it succeeded. The output is kept.
  bool pactl(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("pactl"), QStringList{"-s", server()} + arguments);
    if (!tool.waitForFinished(20'000)) {
      tool.kill();
      tool.waitForFinished();
      return false;
    }
    output_ = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }
  const QString& output() const { return output_; }

  // A microphone fed through a pipe, named for people by `description` (no spaces); its
  // module's index, or -1.
  int addPipeSource(const QString& name, const QString& description) {
    if (!pactl({"load-module", "module-pipe-source", "source_name=" + name,
                "file=" + folder_.filePath(name + ".fifo"), "format=float32le", "rate=48000",
                "channels=1", "source_properties=device.description=" + description}))
      return -1;
    bool ok = false;
    const int index = output_.toInt(&ok);
    return ok ? index : -1;
  }
  bool setDefaultSource(const QString& name) { return pactl({"set-default-source", name}); }
  bool unloadModule(int index) { return pactl({"unload-module", QString::number(index)}); }

 private:
  QString socket() const { return folder_.filePath("native"); }

  QTemporaryDir folder_{QDir::tempPath() + "/tumarly-pulse-XXXXXX"};
  QProcess daemon_;
  bool running_ = false;
  QString output_;
};

}  // namespace tumarly::testing
