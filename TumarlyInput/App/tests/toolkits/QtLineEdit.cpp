// A one-field Qt window for typing tests: writes the field's text to the file given as its
// argument at every change.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  const QString output = QString::fromLocal8Bit(argv[1]);
  QLineEdit field;
  field.setWindowTitle("Tumarly Qt test");
  field.setMinimumWidth(400);
  QObject::connect(&field, &QLineEdit::textChanged, [&](const QString& text) {
    QSaveFile file(output);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(text.toUtf8());
      file.commit();
    }
  });
  if (argc > 2 && QString(argv[2]) == "--password") field.setEchoMode(QLineEdit::Password);
  field.show();
  field.activateWindow();
  field.setFocus();
  return application.exec();
}
