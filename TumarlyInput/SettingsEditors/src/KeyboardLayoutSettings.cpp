/*
 * Provides the keyboard layout page: script and layout pickers, a drawing of the keyboard made of
 * KeyCapButton keys, and an editor for the selected key's normal and Shift bindings. Preferences
 * are never cached; every method reads them through preferences_ and writes a changed copy back.
 * After a write the page refreshes in a fixed order: rebuildPickers, then redrawKeys, then
 * loadKey, so the pickers, legends and edit fields all reflect the stored state. The page's own
 * state is key_, the selected position, changed only through selectKey, which rejects positions
 * past kKeyCount.
 */
#include "SettingsEditors/KeyboardLayoutSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "EditorStyle.h"
#include "SettingsEditors/KeyboardLayoutEdit.h"
#include "tumarly.h"

namespace tumarly {

namespace {

constexpr double kCornerRadius = 6;

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// The script's raw number, used both as combo item data and as the key of the per-script maps in
// the keyboard preferences.
int scriptNumber(Script script) { return static_cast<int>(text_core::RawValue(script)); }

// The core's language number for a preset's name: 1 Chinese, 2 Kazakh, 0 otherwise.
int presetLanguage(DictationCopy::Language language) {
  switch (language) {
    case DictationCopy::Language::chinese:
      return 1;
    case DictationCopy::Language::kazakh:
      return 2;
    case DictationCopy::Language::english:
      break;
  }
  return 0;
}

// A field over its small label, hidden from accessibility (the field carries the same name).
QWidget* labelled(const QString& label, QLineEdit* field, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* stack = new QVBoxLayout(box);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(4);
  auto* caption = new QLabel(label, box);
  caption->setFont(textFont(TextStyle::caption));
  caption->setForegroundRole(QPalette::PlaceholderText);
  caption->setAccessibleName(QString());
  field->setAccessibleName(label);
  stack->addWidget(caption);
  stack->addWidget(field);
  return box;
}

}  // namespace

KeyCapButton::KeyCapButton(QString keyCharacter, QWidget* parent)
    : QAbstractButton(parent), keyCharacter_(std::move(keyCharacter)) {
  // Keys stretch across their row but keep a fixed height.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Tab focus only, so clicking a key does not pull focus away from the edit fields.
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(keyCharacter_);
}

void KeyCapButton::setLegend(const QString& legend) {
  legend_ = legend;
  // The legend doubles as the accessible description, next to the key character set as the
  // accessible name.
  setAccessibleDescription(legend);
  update();
}

void KeyCapButton::setSelected(bool selected) {
  selected_ = selected;
  update();
}

void KeyCapButton::setAppearance(const DesktopAppearance& appearance) {
  appearance_ = appearance;
  update();
}

QSize KeyCapButton::sizeHint() const { return {40, kMinimumHeight}; }
QSize KeyCapButton::minimumSizeHint() const { return {24, kMinimumHeight}; }

void KeyCapButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = appearance_.color(&TumarlyDesktopPalette::accent);
  const QColor ink = appearance_.color(&TumarlyDesktopPalette::ink);
  // The half-pixel inset puts the 1-pixel outline on pixel centres inside the widget, so it is not
  // clipped at the edges.
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(shape, kCornerRadius, kCornerRadius);
  // A selected key is filled and outlined with the accent; other keys get faint tints of the ink
  // colour.
  painter.fillPath(path, selected_ ? withAlpha(accent, 0.24) : withAlpha(ink, 0.07));
  painter.setPen(QPen(selected_ ? accent : withAlpha(ink, 0.12), 1));
  painter.drawPath(path);

  const QRect inner = rect().adjusted(2, 0, -2, 0);
  const QFont captionFont = textFont(TextStyle::caption2);
  QFont legendFont = styledFont(TextStyle::callout, QFont::Medium);
  // One line, shrunk down to its smallest scale when it does not fit.
  const int full = legendFont.pixelSize();
  // Steps down one pixel at a time and stops at the first size that fits. If none fits, the last
  // size tried is kept and the text is elided below.
  for (int pixels = full; pixels > full * kMinimumScale; --pixels) {
    legendFont.setPixelSize(pixels);
    if (QFontMetrics(legendFont).horizontalAdvance(legend_) <= inner.width()) break;
  }
  const QFontMetrics captionMetrics(captionFont);
  const QFontMetrics legendMetrics(legendFont);
  // Caption and legend form one block, 3 pixels apart, centred vertically in the key.
  const int height = captionMetrics.height() + 3 + legendMetrics.height();
  const int top = rect().center().y() - height / 2;
  painter.setFont(captionFont);
  painter.setPen(appearance_.color(&TumarlyDesktopPalette::muted));
  painter.drawText(QRect(inner.left(), top, inner.width(), captionMetrics.height()),
                   Qt::AlignCenter, keyCharacter_);
  painter.setFont(legendFont);
  painter.setPen(ink);
  painter.drawText(
      QRect(inner.left(), top + captionMetrics.height() + 3, inner.width(), legendMetrics.height()),
      Qt::AlignCenter, legendMetrics.elidedText(legend_, Qt::ElideRight, inner.width()));
}

KeyboardLayoutSettings::KeyboardLayoutSettings(PreferencesBinding preferences,
                                               const ustin::MappingEngine* engine, LocalText local,
                                               QWidget* parent)
    : QWidget(parent),
      preferences_(std::move(preferences)),
      engine_(engine),
      local_(local),
      key_(keyboard_layout_edit::kFirstKey) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(16);

  auto* pickers = new QHBoxLayout;
  pickers->setSpacing(16);
  auto* scriptForm = new QFormLayout;
  scriptPicker_ = new QComboBox(this);
  scriptForm->addRow(local_("Writing system", "输出文字", "Жазу жүйесі"), scriptPicker_);
  auto* layoutForm = new QFormLayout;
  layoutPicker_ = new QComboBox(this);
  layoutForm->addRow(local_("Keyboard layout", "键盘布局", "Пернетақта"), layoutPicker_);
  pickers->addLayout(scriptForm);
  pickers->addLayout(layoutForm);
  pickers->addStretch(1);
  stack->addLayout(pickers);

  auto* drawing = new QGroupBox(this);
  // The keys stand where they are on the keyboard, whatever the language's direction.
  drawing->setLayoutDirection(Qt::LeftToRight);
  auto* keysStack = new QVBoxLayout(drawing);
  keysStack->setContentsMargins(4, 4, 4, 4);
  keysStack->setSpacing(9);
  shiftSwitch_ =
      new QCheckBox(local_("Preview Shift", "预览 Shift", "Shift қабатын көру"), drawing);
  keysStack->addWidget(shiftSwitch_);
  const std::vector<std::string>& characters = DesktopKeyboardLayout::keys();
  // keys_ is filled in row order, and redrawKeys treats each index into keys_ as a key position,
  // so the rows must list positions consecutively from 0.
  for (const DesktopKeyboardLayout::Row& row : DesktopKeyboardLayout::rows()) {
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    for (std::size_t position = row.first; position <= row.last; ++position) {
      auto* cap = new KeyCapButton(QString::fromStdString(characters.at(position)), drawing);
      // position is captured by value, so each cap selects its own key.
      connect(cap, &QAbstractButton::clicked, this, [this, position] { selectKey(position); });
      keys_.push_back(cap);
      line->addWidget(cap);
    }
    keysStack->addLayout(line);
  }
  stack->addWidget(drawing);

  editorBox_ = new QGroupBox(this);
  auto* editor = new QVBoxLayout(editorBox_);
  editor->setContentsMargins(5, 5, 5, 5);
  editor->setSpacing(10);
  auto* fields = new QHBoxLayout;
  normal_ = new QLineEdit(editorBox_);
  shift_ = new QLineEdit(editorBox_);
  for (QLineEdit* field : {normal_, shift_}) {
    // "@ng" typed through an input method would arrive as the letter it stands for.
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
  }
  save_ = new QPushButton(
      local_("Save to custom layout", "保存到自定义布局", "Өзгертілген пернетақтаға сақтау"),
      editorBox_);
  save_->setAutoDefault(false);
  fields->addWidget(labelled(local_("Normal", "普通层", "Негізгі қабат"), normal_, editorBox_));
  fields->addWidget(labelled(QStringLiteral("Shift"), shift_, editorBox_));
  fields->addWidget(save_, 0, Qt::AlignBottom);
  fields->addStretch(1);
  editor->addLayout(fields);
  auto* help = new QLabel(
      local_("Enter a character or an @code, such as @ng. Select an included layout any time to "
             "switch back.",
             "输入文字或 @ 音码，例如 @ng。随时可以选回内置布局。",
             "Таңба не @ng сияқты @код енгізіңіз. Дайын пернетақтаны кез келген уақытта қайта "
             "таңдауға болады."),
      editorBox_);
  help->setWordWrap(true);
  help->setFont(textFont(TextStyle::caption));
  help->setForegroundRole(QPalette::PlaceholderText);
  editor->addWidget(help);
  errorText_ = new QLabel(local_("Enter a valid character or phonetic code on each layer.",
                                 "请为两层填写有效的文字或音码。",
                                 "Екі қабатқа да жарамды таңба не дыбыстық код енгізіңіз."),
                          editorBox_);
  errorText_->setWordWrap(true);
  errorText_->setFont(textFont(TextStyle::caption));
  QPalette red = errorText_->palette();
  red.setColor(QPalette::WindowText, QColor(0xD7, 0x2C, 0x2C));
  errorText_->setPalette(red);
  errorText_->setVisible(false);
  editor->addWidget(errorText_);
  stack->addWidget(editorBox_);
  stack->addStretch(1);

  connect(shiftSwitch_, &QCheckBox::toggled, this, &KeyboardLayoutSettings::redrawKeys);
  connect(save_, &QPushButton::clicked, this, &KeyboardLayoutSettings::saveKey);
  // activated fires only for user choices, so rebuildPickers filling the combos cannot write
  // preferences back.
  connect(scriptPicker_, &QComboBox::activated, this, &KeyboardLayoutSettings::pickScript);
  connect(layoutPicker_, &QComboBox::activated, this, &KeyboardLayoutSettings::pickLayout);

  // Initial fill, in the same order used after every change.
  rebuildPickers();
  redrawKeys();
  loadKey();
}

void KeyboardLayoutSettings::setAppearance(const DesktopAppearance& appearance) {
  appearance_ = appearance;
  // Stored for later painting; each key cap keeps its own copy.
  for (KeyCapButton* cap : keys_) cap->setAppearance(appearance);
}

DesktopKeyboardLayout KeyboardLayoutSettings::layout() const {
  // Reads the preferences afresh, so the result follows changes made elsewhere.
  const Preferences current = preferences_.read();
  return keyboard_layout_edit::shownLayout(current.keyboard, current.script);
}

bool KeyboardLayoutSettings::shifted() const { return shiftSwitch_->isChecked(); }

void KeyboardLayoutSettings::loadKey() {
  const DesktopKeyboardLayout shown = layout();
  // Positions beyond a layout's key list show empty fields instead of reading out of range.
  normal_->setText(key_ < shown.normal.size() ? QString::fromStdString(shown.normal[key_])
                                              : QString());
  shift_->setText(key_ < shown.shift.size() ? QString::fromStdString(shown.shift[key_])
                                            : QString());
  // Loading a key always clears an earlier error.
  error_ = false;
  errorText_->setVisible(false);
  editorBox_->setTitle(local_("Customize key", "自定义按键", "Пернені өзгерту") +
                       QStringLiteral(" · ") +
                       QString::fromStdString(DesktopKeyboardLayout::keys().at(key_)));
}

void KeyboardLayoutSettings::saveKey() {
  Preferences current = preferences_.read();
  const std::optional<DesktopKeyboardPreferences> saved = keyboard_layout_edit::savedKey(
      current.keyboard, current.script, key_, normal_->text().toStdString(),
      shift_->text().toStdString(), engine_);
  // On a rejected save the typed text stays in the fields with the error shown, and nothing is
  // written.
  if (!saved) {
    error_ = true;
    errorText_->setVisible(true);
    return;
  }
  current.keyboard = *saved;
  preferences_.write(current);
  error_ = false;
  errorText_->setVisible(false);
  // A first save adds the Custom entry to the layout picker and selects it, so the pickers are
  // rebuilt before the keys and fields.
  rebuildPickers();
  redrawKeys();
  loadKey();
}

void KeyboardLayoutSettings::selectKey(std::size_t position) {
  // Out-of-range positions are ignored and key_ is left as it was.
  if (position >= DesktopKeyboardLayout::kKeyCount) return;
  key_ = position;
  redrawKeys();
  loadKey();
}

// Refreshes every part of the page from the stored preferences; also used after picking a script
// or a layout.
void KeyboardLayoutSettings::preferencesChanged() {
  rebuildPickers();
  redrawKeys();
  loadKey();
}

void KeyboardLayoutSettings::rebuildPickers() {
  const Preferences current = preferences_.read();
  // The blockers keep clear() and the refill from emitting index-change signals while the combos
  // are rebuilt; they are released when the method returns.
  const QSignalBlocker quietScripts(scriptPicker_);
  const QSignalBlocker quietLayouts(layoutPicker_);
  scriptPicker_->clear();
  for (Script script : text_core::kAllScripts) {
    scriptPicker_->addItem(QString::fromUtf8(InputCopy::scriptTitle(script, local_.identifier())),
                           scriptNumber(script));
  }
  // Item data is the script number, so findData locates the stored script; a number not in the
  // list leaves no item selected.
  scriptPicker_->setCurrentIndex(scriptPicker_->findData(scriptNumber(current.script)));

  layoutPicker_->clear();
  using Choice = DesktopKeyboardLayout::Choice;
  layoutPicker_->addItem(local_("Tumarly phonetic", "Tumarly 音码", "Tumarly дыбыстық"),
                         static_cast<int>(Choice::phonetic));
  // The regional entry's name comes from the core for this script in the page's language; a null
  // name leaves the entry with empty text.
  const char* preset =
      tumarly_keyboard_name(scriptNumber(current.script), presetLanguage(local_.language()));
  layoutPicker_->addItem(QString::fromUtf8(preset != nullptr ? preset : ""),
                         static_cast<int>(Choice::regional));
  // Custom appears only once a custom layout is stored for the script.
  if (keyboard_layout_edit::offersCustom(current.keyboard, current.script)) {
    layoutPicker_->addItem(local_("Custom", "自定义", "Өзгертілген"),
                           static_cast<int>(Choice::custom));
  }
  // When the stored choice has no matching entry, such as custom without a stored layout, findData
  // gives -1 and the picker shows no selection.
  layoutPicker_->setCurrentIndex(
      layoutPicker_->findData(static_cast<int>(current.keyboard.choice(current.script))));
}

void KeyboardLayoutSettings::redrawKeys() {
  const Preferences current = preferences_.read();
  const DesktopKeyboardLayout shown =
      keyboard_layout_edit::shownLayout(current.keyboard, current.script);
  for (std::size_t position = 0; position < keys_.size(); ++position) {
    keys_[position]->setLegend(
        QString::fromStdString(shown.display(position, shifted(), current.script, engine_)));
    keys_[position]->setSelected(position == key_);
  }
}

void KeyboardLayoutSettings::pickScript(int index) {
  const std::optional<Script> script =
      text_core::ScriptFromRaw(scriptPicker_->itemData(index).toInt());
  // Unknown item data is ignored.
  if (!script) return;
  Preferences current = preferences_.read();
  // Picking the current script again writes nothing.
  if (current.script == *script) return;
  current.script = *script;
  preferences_.write(current);
  preferencesChanged();
}

void KeyboardLayoutSettings::pickLayout(int index) {
  // Item data holds the Choice value stored when the pickers were built.
  const auto choice =
      static_cast<DesktopKeyboardLayout::Choice>(layoutPicker_->itemData(index).toInt());
  Preferences current = preferences_.read();
  // Only the current script's choice changes; this writes and refreshes even when the choice is
  // unchanged.
  current.keyboard.choices[scriptNumber(current.script)] = choice;
  preferences_.write(current);
  preferencesChanged();
}

QSize KeyboardLayoutSettings::sizeHint() const {
  // As wide as a settings page, with the height its layout asks for.
  return {kPageWidth, QWidget::sizeHint().height()};
}

}  // namespace tumarly
