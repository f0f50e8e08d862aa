/*
 * Builds a page that converts a passage between two scripts through the DesktopCandidates
 * dictionary. The user picks source and target scripts and types the original; Preview stores the
 * conversion in output_, and Copy and Export act on that stored result. Any change to the scripts
 * or the text drops output_ and feedback_, and refresh() then derives every enabled state, every
 * visibility and the result text from source_, target_, output_ and feedback_, so it must run
 * after each change to them.
 */
#include "SettingsEditors/TextConverterView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

#include "EditorStyle.h"
#include "SettingsEditors/ExportFile.h"
#include "SettingsWindow/Clipboard.h"
#include "SettingsWindow/FileChooser.h"

namespace tumarly {

namespace {

// Font pixel sizes and fixed heights of the original editor and the result view.
constexpr int kOriginalPixels = 16;
constexpr int kOriginalHeight = 126;
constexpr int kResultPixels = 17;
constexpr int kResultHeight = 105;

// A script's raw value serves as combo item data, so pickers are matched by number rather than by
// title or position.
int scriptNumber(Script script) { return static_cast<int>(text_core::RawValue(script)); }

QComboBox* scriptPicker(const LocalText& local, QWidget* parent) {
  auto* picker = new QComboBox(parent);
  // One entry per script in kAllScripts, titled in the page's language.
  for (Script script : text_core::kAllScripts) {
    picker->addItem(QString::fromUtf8(InputCopy::scriptTitle(script, local.identifier())),
                    scriptNumber(script));
  }
  return picker;
}

// Secondary text: placeholder-coloured and wrapped, for notes under the controls.
QLabel* secondary(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TextConverterView::TextConverterView(DesktopCandidates& dictionary, FileChooser& files,
                                     Clipboard& clipboard, LocalText local, QWidget* parent)
    : QWidget(parent),
      dictionary_(dictionary),
      files_(files),
      clipboard_(clipboard),
      local_(local) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(15);

  auto* pickers = new QHBoxLayout;
  pickers->setSpacing(20);
  sourcePicker_ = scriptPicker(local_, this);
  targetPicker_ = scriptPicker(local_, this);
  auto* sourceForm = new QFormLayout;
  sourceForm->addRow(local_("Source", "原文字", "Бастапқы"), sourcePicker_);
  auto* targetForm = new QFormLayout;
  targetForm->addRow(local_("Target", "目标文字", "Нәтиже"), targetPicker_);
  pickers->addLayout(sourceForm);
  pickers->addLayout(targetForm);
  pickers->addStretch(1);
  stack->addLayout(pickers);

  auto* originalBox = new QGroupBox(local_("Original text", "原文", "Бастапқы мәтін"), this);
  auto* originalLayout = new QVBoxLayout(originalBox);
  originalLayout->setContentsMargins(3, 3, 3, 3);
  originalEditor_ = new QPlainTextEdit(originalBox);
  originalEditor_->setFont(systemFont(kOriginalPixels));
  originalEditor_->setFixedHeight(kOriginalHeight);
  originalEditor_->setAccessibleName(originalBox->title());
  originalLayout->addWidget(originalEditor_);
  stack->addWidget(originalBox);

  auto* previewRow = new QHBoxLayout;
  previewButton_ = new QPushButton(local_("Preview", "预览", "Алдын ала қарау"), this);
  previewButton_->setAutoDefault(false);
  tooLong_ = secondary(this);
  tooLong_->setText(
      local_("Select a shorter passage.", "请选择更短的文字。", "Қысқарақ мәтін таңдаңыз."));
  previewRow->addWidget(previewButton_);
  previewRow->addWidget(tooLong_);
  previewRow->addStretch(1);
  stack->addLayout(previewRow);

  resultBox_ = new QGroupBox(local_("Converted text", "转换结果", "Түрлендірілген мәтін"), this);
  auto* resultLayout = new QVBoxLayout(resultBox_);
  resultLayout->setContentsMargins(5, 5, 5, 5);
  resultView_ = new QPlainTextEdit(resultBox_);
  resultView_->setReadOnly(true);
  // Read-only yet selectable by mouse and keyboard, so part of the result can be copied by hand.
  resultView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  resultView_->setFont(systemFont(kResultPixels));
  resultView_->setFixedHeight(kResultHeight);
  // The scroll bar is always there, so the text width stays the same whether or not the result
  // overflows the fixed height.
  resultView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  resultView_->setAccessibleName(resultBox_->title());
  resultLayout->addWidget(resultView_);
  stack->addWidget(resultBox_);
  review_ = secondary(this);
  review_->setText(
      local_("Review ambiguous spellings.", "部分拼写需要核对。", "Кейбір емлені тексеріңіз."));
  stack->addWidget(review_);
  resultActions_ = new QWidget(this);
  auto* actions = new QHBoxLayout(resultActions_);
  actions->setContentsMargins(0, 0, 0, 0);
  auto* copy =
      new QPushButton(local_("Copy Result", "复制结果", "Нәтижені көшіру"), resultActions_);
  auto* exporting =
      new QPushButton(local_("Export Text…", "导出文本…", "Мәтінді экспорттау…"), resultActions_);
  copy->setObjectName(QStringLiteral("copyResult"));
  exporting->setObjectName(QStringLiteral("exportText"));
  copy->setAutoDefault(false);
  exporting->setAutoDefault(false);
  actions->addWidget(copy);
  actions->addWidget(exporting);
  actions->addStretch(1);
  stack->addWidget(resultActions_);

  feedbackLabel_ = secondary(this);
  feedbackLabel_->setFont(textFont(TextStyle::callout));
  stack->addWidget(feedbackLabel_);
  stack->addStretch(1);

  // Starts each picker on the current script; findData gives -1 for a number it lacks, which
  // leaves that picker with no selection.
  sourcePicker_->setCurrentIndex(sourcePicker_->findData(scriptNumber(source_)));
  targetPicker_->setCurrentIndex(targetPicker_->findData(scriptNumber(target_)));
  // activated fires only for a user's choice, not for setCurrentIndex, so the picker update inside
  // setSource does not call back here. A number ScriptFromRaw does not recognise is ignored.
  connect(sourcePicker_, &QComboBox::activated, this, [this](int index) {
    if (auto script = text_core::ScriptFromRaw(sourcePicker_->itemData(index).toInt())) {
      setSource(*script);
    }
  });
  connect(targetPicker_, &QComboBox::activated, this, [this](int index) {
    if (auto script = text_core::ScriptFromRaw(targetPicker_->itemData(index).toInt())) {
      setTarget(*script);
    }
  });
  // Any edit discards the shown result, so a preview never belongs to older text.
  connect(originalEditor_, &QPlainTextEdit::textChanged, this, &TextConverterView::clearResult);
  connect(previewButton_, &QPushButton::clicked, this, &TextConverterView::preview);
  connect(copy, &QPushButton::clicked, this, &TextConverterView::copyResult);
  connect(exporting, &QPushButton::clicked, this, &TextConverterView::exportText);
  // Applies the starting enabled and visible states before any change arrives.
  refresh();
}

// Also moves the picker, for callers that do not come through the picker's signal, and drops the
// result made with the old script.
void TextConverterView::setSource(Script script) {
  source_ = script;
  sourcePicker_->setCurrentIndex(sourcePicker_->findData(scriptNumber(script)));
  clearResult();
}

void TextConverterView::setTarget(Script script) {
  target_ = script;
  targetPicker_->setCurrentIndex(targetPicker_->findData(scriptNumber(script)));
  clearResult();
}

QString TextConverterView::original() const { return originalEditor_->toPlainText(); }

void TextConverterView::setOriginal(const QString& text) { originalEditor_->setPlainText(text); }

// All four must hold: two different scripts, some text, at most kMaxOriginalUnits units and no NUL
// character. A character beyond the Basic Multilingual Plane counts as two units, so 10 such
// characters use 20.
bool TextConverterView::canConvert() const {
  const QString text = original();
  // QString counts UTF-16 code units, as the limit does.
  return source_ != target_ && !text.isEmpty() && text.size() <= kMaxOriginalUnits &&
         !text.contains(QChar(u'\0'));
}

// Does nothing when conversion is not allowed; otherwise the text goes to the dictionary as UTF-8.
void TextConverterView::preview() {
  if (!canConvert()) return;
  output_ = dictionary_.convert(original().toStdString(), source_, target_);
  // Clears any earlier note such as Copied, then sets the failure note only when convert returns
  // nothing.
  feedback_.reset();
  if (!output_) {
    feedback_ = local_("Could not convert the text.", "无法转换这段文字。",
                       "Мәтінді түрлендіру мүмкін болмады.");
  }
  refresh();
}

void TextConverterView::clearResult() {
  output_.reset();
  feedback_.reset();
  refresh();
}

void TextConverterView::setFeedback(std::optional<QString> feedback) {
  feedback_ = std::move(feedback);
  refresh();
}

// tooLong_ appears only when the text exceeds the limit, not when it is empty or the scripts
// match; review_ appears when the result has one or more issues.
void TextConverterView::refresh() {
  previewButton_->setEnabled(canConvert());
  tooLong_->setVisible(original().size() > kMaxOriginalUnits);
  const bool shown = output_.has_value();
  resultBox_->setVisible(shown);
  resultActions_->setVisible(shown);
  review_->setVisible(shown && output_->issueCount >= 1);
  if (shown) {
    // An Arabic target gets right-to-left layout, direction and right alignment; every other
    // target is left-to-right.
    const bool arabic = target_ == Script::arabic;
    resultView_->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    QTextOption option = resultView_->document()->defaultTextOption();
    // AlignAbsolute makes AlignRight mean the right edge whatever the text direction.
    option.setAlignment(Qt::AlignAbsolute | (arabic ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    resultView_->document()->setDefaultTextOption(option);
    // The result text is set again on every refresh, and the accessible description repeats it.
    resultView_->setPlainText(QString::fromStdString(output_->text));
    resultView_->setAccessibleDescription(resultView_->toPlainText());
  }
  // An empty feedback_ hides the label and blanks its text.
  feedbackLabel_->setVisible(feedback_.has_value());
  feedbackLabel_->setText(feedback_.value_or(QString()));
}

void TextConverterView::copyResult() {
  // With no result nothing is copied; a false return from copy leaves the feedback as it was.
  if (!output_) return;
  // Shown only when the clipboard reads the text back.
  if (clipboard_.copy(QString::fromStdString(output_->text))) {
    setFeedback(local_("Copied.", "已复制。", "Көшірілді."));
  }
}

void TextConverterView::exportText() {
  if (!output_) return;
  const FileChooser::Request request{local_("Export Text…", "导出文本…", "Мәтінді экспорттау…"),
                                     QString::fromUtf8(kExportName),
                                     {QStringLiteral("Plain text (*.txt)")},
                                     {}};
  files_.chooseFileToSave(this, request, [this](const std::optional<QString>& path) {
    // output_ is checked again because the result can be cleared before the panel answers.
    if (!path || !output_) return;
    // One feedback line reports success or failure; withSuffix gives the name a txt suffix.
    setFeedback(
        ExportFile::write(ExportFile::withSuffix(*path, QStringLiteral("txt")), output_->text)
            ? local_("Text exported.", "已导出文本。", "Мәтін экспортталды.")
            : local_("Could not export the text.", "无法导出文本。", "Мәтін экспортталмады."));
  });
}

// Width is fixed at kPageWidth; the height comes from the layout.
QSize TextConverterView::sizeHint() const { return {kPageWidth, QWidget::sizeHint().height()}; }

}  // namespace tumarly
