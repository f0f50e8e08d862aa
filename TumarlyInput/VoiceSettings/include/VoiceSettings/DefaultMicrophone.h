#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tumarly {

class SoundLibraries;

// The sound server's default source, by the name a person reads ("Built-in Audio Analog
// Stereo"), through the same interface the dictation records with. It follows the server: a
// new default source, or the default going away, is seen without asking. A monitor of the
// speakers is no microphone (the recording refuses it too), so it reads as none.
//
// Runs on the program's GLib main loop; main thread only.
class DefaultMicrophone : public QObject {
  Q_OBJECT

 public:
  // `server` names a sound server as PULSE_SERVER does; empty is the desktop's.
  explicit DefaultMicrophone(QString server = {}, QObject* parent = nullptr);
  // Asks through these libraries, which outlive it; no name when they cannot be opened.
  DefaultMicrophone(QString server, const SoundLibraries& libraries, QObject* parent = nullptr);
  ~DefaultMicrophone() override;

  // The default source's description; none without a server or a usable default source.
  const std::optional<QString>& name() const { return name_; }

  // Asks the server again, connecting anew when the connection was lost.
  void refresh();

 Q_SIGNALS:
  // name() changed.
  void changed();
  // An answer arrived (changed or not): tests wait for it.
  void answered();

  // Called back from the sound server's interface.
 public:
  struct Connection;
  void setName(std::optional<QString> name);

 private:
  void connectToServer();

  QString server_;
  const SoundLibraries& libraries_;
  std::unique_ptr<Connection> connection_;
  std::optional<QString> name_;
  bool reconnecting_ = false;
};

}  // namespace tumarly
