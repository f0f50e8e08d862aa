/*
 * Builds the fixed-width problem-report form as a view over an IssueReportForm, which holds the
 * draft, category, language, receipt, notice and sending state. User edits and picks are written
 * into the form, and the form's change signals call retranslate, refresh or showStoredDraft, which
 * repaint the widgets from it. When a ReportIssueWindow holder is given, sends go through it so
 * one report body is not sent twice from two windows. The holder's sendEnded signal also brings
 * the draft and buttons up to date here.
 */
#include "Feedback/ReportIssueView.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>
#include <algorithm>

#include "Feedback/ReportIssueWindow.h"
#include "FeedbackStyle.h"
#include "Online/IssueReport.h"
#include "Online/IssueReportForm.h"
#include "SettingsWindow/TextStyle.h"

namespace tumarly {
namespace {

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// form_ is kept by reference and must outlive the view. holder may be null, and then send goes
// straight to the form.
ReportIssueView::ReportIssueView(IssueReportForm& form, ReportIssueWindow* holder, QWidget* parent)
    : QWidget(parent), form_(form), holder_(holder) {
  setFixedWidth(kWidth);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  stack->setSpacing(kSpacing);

  // 1. Heading, then the language picker at the far edge.
  auto* header = new QHBoxLayout;
  heading_ = new QLabel(this);
  QFont headingFont = textFont(TextStyle::title2);
  headingFont.setBold(true);
  heading_->setFont(headingFont);
  languagePicker_ = new QComboBox(this);
  languagePicker_->setFixedWidth(kLanguagePickerWidth);
  // Each item's data is the language code, which retranslate matches against the form's selected
  // language with findData.
  for (const FormLanguageChoice& choice : kFormLanguageChoices)
    languagePicker_->addItem(QString::fromUtf8(choice.name), QString::fromLatin1(choice.code));
  header->addWidget(heading_, 0, Qt::AlignVCenter);
  header->addStretch(1);
  header->addWidget(languagePicker_, 0, Qt::AlignVCenter);
  stack->addLayout(header);

  // 2. The category, its label shown.
  auto* categoryRow = new QHBoxLayout;
  categoryLabel_ = new QLabel(this);
  categoryPicker_ = new QComboBox(this);
  // Item texts start empty. retranslate fills them from the category code kept as item data.
  for (const char* category : kIssueCategories)
    categoryPicker_->addItem(QString(), QString::fromLatin1(category));
  // The buddy lets the label's mnemonic move focus to the picker.
  categoryLabel_->setBuddy(categoryPicker_);
  categoryRow->addWidget(categoryLabel_);
  categoryRow->addWidget(categoryPicker_);
  categoryRow->addStretch(1);
  stack->addLayout(categoryRow);

  // 3, 4. The question and the description under it.
  question_ = new QLabel(this);
  question_->setFont(textFont(TextStyle::headline));
  question_->setWordWrap(true);
  stack->addWidget(question_);
  editor_ = new QPlainTextEdit(this);
  editor_->setFont(textFont(TextStyle::body));
  // With this set, Tab leaves the description instead of typing a tab character into it.
  editor_->setTabChangesFocus(true);
  // The wrapper returned here, not the editor itself, goes into the layout and carries the fixed
  // height.
  QWidget* outline = outlineEditor(editor_, kEditorCornerRadius, this);
  outline->setFixedHeight(kEditorHeight);
  stack->addWidget(outline);

  // 5, 6. What goes with the description.
  versionLine_ = new QLabel(this);
  versionLine_->setFont(monospaced(TextStyle::callout));
  // Selectable so the version details can be copied by hand.
  versionLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  stack->addWidget(versionLine_);
  privacyNote_ = new QLabel(this);
  privacyNote_->setWordWrap(true);
  secondary(privacyNote_);
  stack->addWidget(privacyNote_);

  // 7, 8. Only while there is something to say.
  receiptLine_ = new QLabel(this);
  receiptLine_->setFont(monospaced(TextStyle::headline));
  receiptLine_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  stack->addWidget(receiptLine_);
  notice_ = new QLabel(this);
  notice_->setFont(textFont(TextStyle::callout));
  notice_->setWordWrap(true);
  secondary(notice_);
  stack->addWidget(notice_);

  // 9. Copy at the leading edge, Send at the trailing one; neither is pressed by Return,
  // which belongs to the description.
  auto* buttons = new QHBoxLayout;
  copyButton_ = new QPushButton(this);
  sendButton_ = new QPushButton(this);
  for (QPushButton* button : {copyButton_, sendButton_}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  prominent(sendButton_);
  buttons->addWidget(copyButton_, 0, Qt::AlignVCenter);
  buttons->addStretch(1);
  buttons->addWidget(sendButton_, 0, Qt::AlignVCenter);
  stack->addLayout(buttons);

  // This runs before textChanged is connected, so filling the editor here writes nothing back to
  // the form.
  showStoredDraft();
  // A reopened draft is continued at its end.
  editor_->moveCursor(QTextCursor::End);
  // findData gives -1 for a stored category the picker lacks, and max turns that into 0. For
  // example, "foo" shows the first item, and the form's own category stays "foo" until the user
  // picks one.
  categoryPicker_->setCurrentIndex(std::max(0, categoryPicker_->findData(form_.category())));

  connect(editor_, &QPlainTextEdit::textChanged, this, &ReportIssueView::draftEdited);
  // activated fires only on user choice, not on setCurrentIndex, so the updates in retranslate and
  // refresh never write back into the form and start a loop.
  connect(languagePicker_, &QComboBox::activated, this,
          [this](int index) { form_.setLanguage(languagePicker_->itemData(index).toString()); });
  connect(categoryPicker_, &QComboBox::activated, this,
          [this](int index) { form_.setCategory(categoryPicker_->itemData(index).toString()); });
  connect(copyButton_, &QPushButton::clicked, this, [this] { form_.copy(); });
  connect(sendButton_, &QPushButton::clicked, this, &ReportIssueView::send);
  connect(&form_, &IssueReportForm::languageChanged, this, &ReportIssueView::retranslate);
  connect(&form_, &IssueReportForm::categoryChanged, this, &ReportIssueView::refresh);
  connect(&form_, &IssueReportForm::draftChanged, this, &ReportIssueView::showStoredDraft);
  connect(&form_, &IssueReportForm::sendingChanged, this, &ReportIssueView::refresh);
  connect(&form_, &IssueReportForm::receiptChanged, this, &ReportIssueView::refresh);
  connect(&form_, &IssueReportForm::noticeChanged, this, &ReportIssueView::refresh);
  if (holder_) {
    // Another form's send that ended may have emptied the stored draft, or freed the body.
    connect(holder_, &ReportIssueWindow::sendEnded, this, [this] {
      showStoredDraft();
      refresh();
    });
  }
  // Runs last, once every widget exists. It fills all texts and ends by calling refresh.
  retranslate();
}

// Read from the form on every call, so a language change is seen without a cached copy.
FormLanguage ReportIssueView::language() const {
  return formLanguageOf(form_.selectedLanguage().toStdString());
}

QString ReportIssueView::title() const { return ReportIssueCopy::of(language()).heading; }

// For example, version "1.2", osMajor 12 and script "S" give "Tumarly 1.2 · Linux 12 · S".
QString ReportIssueView::versionText(const std::string& version, long long osMajor,
                                     const std::string& script) {
  return QStringLiteral("Tumarly %1 · Linux %2 · %3")
      .arg(fromStd(version))
      .arg(osMajor)
      .arg(fromStd(script));
}

void ReportIssueView::retranslate() {
  const FormLanguage chosen = language();
  const ReportIssueCopy copy = ReportIssueCopy::of(chosen);
  // Only Arabic-script Kazakh lays the form out right to left.
  const Qt::LayoutDirection direction =
      chosen == FormLanguage::arabic ? Qt::RightToLeft : Qt::LeftToRight;
  setLayoutDirection(direction);
  // Text that starts in Latin letters (a version, a receipt, a quoted code) stays at the
  // form's leading edge too.
  const Qt::Alignment leading = chosen == FormLanguage::arabic ? Qt::AlignAbsolute | Qt::AlignRight
                                                               : Qt::AlignAbsolute | Qt::AlignLeft;
  // The current option is copied and changed so its other settings are kept.
  QTextOption option = editor_->document()->defaultTextOption();
  option.setTextDirection(direction);
  option.setAlignment(leading);
  editor_->document()->setDefaultTextOption(option);
  for (QLabel* label : {versionLine_, receiptLine_, notice_, privacyNote_, question_})
    label->setAlignment(leading | Qt::AlignVCenter);

  heading_->setText(copy.heading);
  const int languageIndex = languagePicker_->findData(form_.selectedLanguage());
  // A stored code the picker does not offer shows the English form and no choice.
  languagePicker_->setCurrentIndex(languageIndex);
  categoryLabel_->setText(copy.categoryLabel);
  // Titles are taken again from each item's category code, so the item order from construction is
  // kept.
  for (int i = 0; i < categoryPicker_->count(); ++i) {
    categoryPicker_->setItemText(
        i, ReportIssueCopy::categoryTitle(categoryPicker_->itemData(i).toString().toStdString(),
                                          chosen));
  }
  question_->setText(copy.question);
  editor_->setAccessibleName(copy.question);
  privacyNote_->setText(copy.privacyNote);
  copyButton_->setText(copy.copyButton);
  // Receipt label and Send button texts depend on the language, so they are redone here.
  refresh();
}

void ReportIssueView::refresh() {
  const ReportIssueCopy copy = ReportIssueCopy::of(language());
  const IssueReport report = form_.report();
  versionLine_->setText(versionText(report.version, report.os_major, report.script));
  const int categoryIndex = categoryPicker_->findData(form_.category());
  // An unknown category leaves the picker at whatever it showed before.
  if (categoryIndex >= 0) categoryPicker_->setCurrentIndex(categoryIndex);

  const auto& receipt = form_.receipt();
  receiptLine_->setVisible(receipt.has_value());
  // For example, receipt "R" shows as the receipt label, two spaces, then "R".
  if (receipt) receiptLine_->setText(copy.receiptLabel + QStringLiteral("  ") + *receipt);
  // The notice label is hidden whenever the notice text is empty.
  notice_->setVisible(!form_.notice().isEmpty());
  notice_->setText(form_.notice());

  const bool sending = form_.sending();
  const bool hasMessage = !report.message.empty();
  // The same report going out from an earlier window counts as sending here too.
  const bool alreadyGoing = holder_ && hasMessage && holder_->sendingBody(report.body());
  editor_->setEnabled(!sending);
  copyButton_->setEnabled(!sending && hasMessage);
  // For example, when this form is not sending but the holder has the same body under way, the
  // button reads the sending text and the next line disables it.
  sendButton_->setText(sending || alreadyGoing ? copy.sendingButton : copy.sendButton);
  // canSend must also hold, so the form keeps its own conditions for sending.
  sendButton_->setEnabled(!sending && !alreadyGoing && form_.canSend());
}

// Returning early when the texts match keeps the caret and undo history, and avoids a textChanged
// that would only store the same draft again.
void ReportIssueView::showStoredDraft() {
  const QString stored = form_.draft();
  if (editor_->toPlainText() == stored) return;
  // setPlainText emits textChanged; this flag makes draftEdited ignore it, so the form's draft is
  // not written while it is being shown.
  showingDraft_ = true;
  // Keep the caret where it was when the draft only lost its tail.
  const int caret = editor_->textCursor().position();
  editor_->setPlainText(stored);
  QTextCursor cursor = editor_->textCursor();
  // The old caret is clamped to the new length. For example, caret 40 over a 25-character draft
  // lands at 25; in the constructor the cursor is then moved to the end.
  cursor.setPosition(std::min<int>(caret, static_cast<int>(stored.size())));
  editor_->setTextCursor(cursor);
  showingDraft_ = false;
}

void ReportIssueView::draftEdited() {
  if (showingDraft_) return;
  form_.setDraft(editor_->toPlainText());
  refresh();
}

// Through the holder, a second window with the same body does not send again. refresh follows
// because the send may already have been refused or started.
void ReportIssueView::send() {
  if (holder_) {
    holder_->startSend(form_);
  } else {
    form_.send();
  }
  refresh();
}

}  // namespace tumarly
