/*
 * Builds a QMessageBox from an Alert's kind, title, message and button texts, shows it without
 * blocking, and reports through a callback which button closed it. dressAlert restyles an existing
 * box: the title becomes the bold main text, the message becomes the informative text, and the
 * owner's colours are pinned on it.
 */
#include "SettingsWindow/Alert.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "SettingsWindow/WindowPalette.h"

namespace tumarly {
namespace {

// Maps each Alert kind to its QMessageBox icon. The return after the switch covers any value
// outside the enum.
QMessageBox::Icon iconOf(Alert::Kind kind) {
  switch (kind) {
    case Alert::Kind::information:
      return QMessageBox::Information;
    case Alert::Kind::warning:
      return QMessageBox::Warning;
    case Alert::Kind::critical:
      return QMessageBox::Critical;
    case Alert::Kind::question:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QMessageBox* Alert::show(QWidget* parent, std::function<void(int button)> done) const {
  auto* box = new QMessageBox(iconOf(kind), title, message, QMessageBox::NoButton, parent);
  // The box deletes itself once closed, so the returned pointer is only good until the user
  // answers.
  box->setAttribute(Qt::WA_DeleteOnClose);
  // With a parent, the box is a sheet that blocks only that window. Without one, it blocks the
  // whole application.
  box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  // Plain text, so markup characters in the message show as typed.
  box->setTextFormat(Qt::PlainText);
  // An empty button list still gets one button, so made is never empty and made.front() below
  // always has an element.
  const QStringList texts = buttons.isEmpty() ? QStringList{QString::fromUtf8(kOkButton)} : buttons;
  std::vector<QAbstractButton*> made;
  for (int i = 0; i < texts.size(); ++i) {
    // The cancel index wins over the destructive one, and position 0 is the accept button only
    // when it is neither. For example, {"Delete", "Cancel"} with cancelButton 1 and
    // destructiveButton 0 gives Destructive then Reject.
    const auto role = i == cancelButton        ? QMessageBox::RejectRole
                      : i == destructiveButton ? QMessageBox::DestructiveRole
                      : i == 0                 ? QMessageBox::AcceptRole
                                               : QMessageBox::ActionRole;
    made.push_back(box->addButton(texts[i], role));
  }
  box->setDefaultButton(qobject_cast<QPushButton*>(made.front()));
  // An out-of-range cancel index sets no escape button.
  if (cancelButton >= 0 && cancelButton < int(made.size()))
    box->setEscapeButton(made[std::size_t(cancelButton)]);
  // Shared so the lambda can move the function out on its first run: done runs at most once, even
  // if finished fires again.
  auto callback = std::make_shared<std::function<void(int)>>(std::move(done));
  QObject::connect(box, &QMessageBox::finished, box, [box, made, callback](int) {
    if (!*callback) return;
    std::function<void(int)> run = std::move(*callback);
    *callback = nullptr;
    QAbstractButton* pressed = box->clickedButton();
    // Stays -1 when the clicked button is none of the made ones, for example null.
    int index = -1;
    for (std::size_t i = 0; i < made.size(); ++i)
      if (made[i] == pressed) index = int(i);
    run(index);
  });
  // Returns at once; the answer arrives through finished.
  box->open();
  return box;
}

void dressAlert(QMessageBox* alert, const QWidget* owner) {
  if (!alert) return;
  const QString message = alert->text();
  alert->setText(alert->windowTitle());
  alert->setInformativeText(message);
  QFont bold = alert->font();
  bold.setBold(true);
  // The label named qt_msgbox_label, when the box has one, gets the bold font; otherwise the text
  // keeps its normal weight.
  if (auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
    label->setFont(bold);
  // An explicit palette keeps the owner's colours instead of the application's.
  alert->setPalette(explicitPalette(owner->palette()));
}

}  // namespace tumarly
