/*
 * Builds and runs the Dictionary page: a scope picker, a search field, a paged word list and the
 * personal-word actions, all over the candidate service. Every change of scope, query, page or
 * stored words ends in refresh, which asks the service for the trimmed query's first page_ ×
 * kPageSize words, hands them to the list model, and shows, hides or enables the notes, count and
 * buttons to match. Adding, editing and adopting open one editor sheet at a time, tracked by a
 * Draft with a fresh id. Removal, import and failures go through one alert at a time, and the
 * pending word or bytes are held until it is answered. Each stored change bumps revision_ and
 * calls changed_.
 */
#include "SettingsEditors/DictionarySettingsView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "EditorStyle.h"
#include "SettingsEditors/DictionaryImportFile.h"
#include "SettingsEditors/DictionaryWordEditor.h"
#include "SettingsEditors/DictionaryWordList.h"
#include "SettingsEditors/EditorText.h"
#include "SettingsEditors/ExportFile.h"
#include "SettingsEditors/PublicWordSuggestionView.h"
#include "SettingsWindow/Alert.h"
#include "SettingsWindow/FileChooser.h"
#include "SettingsWindow/SegmentedControl.h"

namespace tumarly {

namespace {

constexpr int kItemSpacing = 14;
constexpr int kEmptyTextMargin = 16;

// Whether exported bytes hold a word line, not only comments.
bool holdsWordLine(const platform::DefaultsData& bytes) {
  // Splits on '\n' and returns at the first line that is not empty and does not start with '#'.
  // For example "#header\n\nabc\tx" is true at its third line, while "#header\n" is false. The
  // loop ends once start passes the end, including just after a final newline.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.front() != '#') return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

DictionarySettingsView::DictionarySettingsView(DesktopCandidates& dictionary,
                                               std::function<void()> changed, FileChooser& files,
                                               LocalText local, QWidget* parent)
    : QWidget(parent),
      dictionary_(dictionary),
      changed_(std::move(changed)),
      files_(files),
      local_(local) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kItemSpacing);

  // 1. The scope picker and the new-word button.
  auto* header = new QHBoxLayout;
  // Index 0 is the personal scope and 1 the built-in one; the connection below and setScope both
  // rely on this order.
  scopePicker_ = new SegmentedControl(
      {text("My Words", "个人词库", "Жеке сөздер"), text("Built-in", "内置词库", "Кірістірілген")},
      this);
  scopePicker_->setSelected(0);
  // The picker's own label is not shown; it names the control for accessibility.
  scopePicker_->setAccessibleName(text("Dictionary", "词库", "Сөздік"));
  header->addWidget(scopePicker_);
  header->addStretch(1);
  newWord_ =
      new QPushButton(text("New Word or Phrase…", "新建词语或短语…", "Жаңа сөз не тіркес…"), this);
  // Keeps this button from becoming the default button that Return presses; the same holds for the
  // action buttons below.
  newWord_->setAutoDefault(false);
  header->addWidget(newWord_);
  stack->addLayout(header);

  // 2. The search field.
  search_ = new QLineEdit(this);
  search_->setPlaceholderText(text("Search by phonetic code or spelling", "搜索音码或任一文字",
                                   "Дыбыстық код не емле бойынша іздеу"));
  search_->setClearButtonEnabled(true);
  stack->addWidget(search_);

  // 3. The note shown while the personal words cannot be changed.
  unreadable_ = new QLabel(text("The local dictionary could not be read.", "无法读取本机个人词库。",
                                "Жергілікті жеке сөздікті оқу мүмкін болмады."),
                           this);
  unreadable_->setWordWrap(true);
  stack->addWidget(unreadable_);

  // 4. The list, or the text shown in its place.
  listBox_ = new QGroupBox(this);
  auto* boxLayout = new QVBoxLayout(listBox_);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  model_ = new DictionaryWordListModel(this);
  delegate_ = new DictionaryWordDelegate(*model_, local_, this);
  list_ = new QListView(listBox_);
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  // Rows are uniform, and refresh sizes the list to exactly the shown rows, so the list never
  // scrolls itself (its scroll bars are off). Selection and editing are off because every row
  // action arrives through the delegate's requested signal.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->viewport()->setAutoFillBackground(false);
  boxLayout->addWidget(list_);
  stack->addWidget(listBox_);
  empty_ = new QLabel(this);
  empty_->setWordWrap(true);
  empty_->setContentsMargins(0, kEmptyTextMargin, 0, kEmptyTextMargin);
  stack->addWidget(empty_);

  // 5. The count and "Show More".
  auto* footer = new QHBoxLayout;
  count_ = new QLabel(this);
  count_->setFont(textFont(TextStyle::callout));
  more_ = new QPushButton(text("Show More", "显示更多", "Көбірек көрсету"), this);
  more_->setAutoDefault(false);
  more_->setFont(textFont(TextStyle::callout));
  footer->addWidget(count_);
  footer->addStretch(1);
  footer->addWidget(more_);
  stack->addLayout(footer);

  // 6. The My Words actions.
  actions_ = new QWidget(this);
  auto* actions = new QHBoxLayout(actions_);
  actions->setContentsMargins(0, 0, 0, 0);
  import_ = new QPushButton(text("Import TSV…", "导入 TSV…", "TSV импорттау…"), actions_);
  export_ = new QPushButton(text("Export TSV…", "导出 TSV…", "TSV экспорттау…"), actions_);
  suggest_ = new QPushButton(
      text("Suggest a Public Word…", "建议加入公共词库…", "Жалпы сөздікке сөз ұсыну…"), actions_);
  for (QPushButton* button : {import_, export_, suggest_}) button->setAutoDefault(false);
  actions->addWidget(import_);
  actions->addWidget(export_);
  actions->addStretch(1);
  actions->addWidget(suggest_);
  stack->addWidget(actions_);
  stack->addStretch(1);

  connect(scopePicker_, &SegmentedControl::chosen, this,
          [this](int index) { setScope(index == 0 ? Scope::personal : Scope::bundled); });
  connect(newWord_, &QPushButton::clicked, this, &DictionarySettingsView::newWord);
  connect(search_, &QLineEdit::textChanged, this, &DictionarySettingsView::setQuery);
  connect(more_, &QPushButton::clicked, this, &DictionarySettingsView::showMore);
  connect(import_, &QPushButton::clicked, this, &DictionarySettingsView::chooseImport);
  connect(export_, &QPushButton::clicked, this, &DictionarySettingsView::exportWords);
  connect(suggest_, &QPushButton::clicked, this, &DictionarySettingsView::suggestWord);
  // The delegate reports a row number; each handler checks the row against the model again before
  // using it.
  connect(delegate_, &DictionaryWordDelegate::requested, this,
          [this](DictionaryWordDelegate::Action action, int row) {
            switch (action) {
              case DictionaryWordDelegate::Action::adopt:
                adoptWord(row);
                break;
              case DictionaryWordDelegate::Action::edit:
                editWord(row);
                break;
              case DictionaryWordDelegate::Action::remove:
                askRemoval(row);
                break;
            }
          });
  // Colours the labels and the prominent button with the member appearance before the first
  // refresh builds the initial state.
  setAppearance(appearance_);
  refresh();
}

DictionarySettingsView::~DictionarySettingsView() = default;

QSize DictionarySettingsView::sizeHint() const {
  // The width is fixed to the page width; only the height comes from the layout.
  return {kPageWidth, QWidget::sizeHint().height()};
}

void DictionarySettingsView::setAppearance(const DesktopAppearance& appearance) {
  appearance_ = appearance;
  delegate_->setAppearance(appearance);
  const QColor muted = appearance.color(&TumarlyDesktopPalette::muted);
  for (QLabel* label : {unreadable_, empty_, count_}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, muted);
    label->setPalette(palette);
  }
  QPalette prominent = newWord_->palette();
  prominent.setColor(QPalette::Button, appearance.color(&TumarlyDesktopPalette::accent));
  prominent.setColor(QPalette::ButtonText, appearance.color(&TumarlyDesktopPalette::page));
  newWord_->setPalette(prominent);
  // The delegate paints the rows itself, so the viewport must repaint to pick up the new colours.
  list_->viewport()->update();
}

const std::vector<DictionaryWord>& DictionarySettingsView::shownWords() const {
  return model_->words();
}

void DictionarySettingsView::setScope(Scope scope) {
  // The picker is set even when the scope is unchanged, so a call from code keeps the control in
  // step.
  scopePicker_->setSelected(scope == Scope::personal ? 0 : 1);
  if (scope_ == scope) return;
  scope_ = scope;
  page_ = 1;
  refresh();
}

void DictionarySettingsView::setQuery(const QString& query) {
  // Signals are blocked so that setting the field does not re-enter this method through
  // textChanged.
  if (search_->text() != query) {
    const QSignalBlocker quiet(search_);
    search_->setText(query);
  }
  if (query_ == query) return;
  query_ = query;
  page_ = 1;
  refresh();
}

void DictionarySettingsView::showMore() {
  // page_ counts pages from the start, so each press asks for a longer list rather than the next
  // slice: page 2 asks for 2 × kPageSize words.
  ++page_;
  refresh();
}

void DictionarySettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Refreshes on each show because the service's words or state may have changed while the page
  // was hidden.
  refresh();
}

void DictionarySettingsView::refresh() {
  editable_ = dictionary_.canEditPersonalWords() && dictionary_.personalWordsReadable();
  const bool personal = scope_ == Scope::personal;
  // Only the search is trimmed; query_ keeps the raw text, so a query of spaces still gets "No
  // matching words." rather than the starting hint.
  const std::string trimmed = editor_text::trimmed(query_.toStdString());
  auto [words, total] =
      dictionary_.words(trimmed, personal, static_cast<std::size_t>(page_) * kPageSize);
  const std::size_t shown = words.size();
  total_ = total;
  model_->setWords(std::move(words));
  delegate_->setBuiltIn(!personal);
  delegate_->setAdoptEnabled(editable_);

  unreadable_->setVisible(!editable_);
  listBox_->setVisible(shown > 0);
  if (shown > 0) {
    // The delegate's size hint with a default option gives the one uniform row height; for
    // example, 40-pixel rows with 5 words give a 200-pixel list.
    const int row = delegate_->sizeHint(QStyleOptionViewItem(), QModelIndex()).height();
    list_->setFixedHeight(row * static_cast<int>(shown));
  }
  // An unreadable list reads as empty; it must not look like one that can be started afresh.
  empty_->setVisible(shown == 0 && !(personal && !editable_));
  empty_->setText(query_.isEmpty()
                      ? text("Add a word or import a TSV word list.", "新建词条，或导入 TSV 词表。",
                             "Сөз қосыңыз немесе TSV сөз тізімін импорттаңыз.")
                      : text("No matching words.", "没有匹配的词条。", "Сәйкес сөз табылмады."));
  const QString n = QString::number(shown);
  const QString all = QString::number(total);
  // Reads, for example, "5 of 12" in English.
  count_->setText(DictationCopy::textFor(
      local_.language(), n + QStringLiteral(" of ") + all,
      QStringLiteral("显示 ") + n + QStringLiteral(" / ") + all + QStringLiteral(" 条"),
      n + QStringLiteral(" / ") + all + QString::fromUtf8(" сөз")));
  more_->setVisible(shown < total);

  actions_->setVisible(personal);
  newWord_->setEnabled(editable_);
  import_->setEnabled(editable_);
  // Words the core holds but the record cannot read back can still be exported whole.
  const bool rescuable = dictionary_.canEditPersonalWords() && !editable_;
  // Export turns off only when the words are editable and there is nothing to export: no words at
  // all and no query. With a query, total counts matches only, so an empty search result leaves
  // export on.
  export_->setEnabled(rescuable || (editable_ && !(total == 0 && query_.isEmpty())));
}

void DictionarySettingsView::newWord() {
  DictionaryWord word;
  // A new word starts as a user word with a Personal source and is saved as an addition, not an
  // edit.
  word.status = "user";
  word.source = "Personal";
  openEditor({QUuid::createUuid(), word, false});
}

void DictionarySettingsView::editWord(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  openEditor({QUuid::createUuid(), model_->word(row), true});
}

void DictionarySettingsView::adoptWord(int row) {
  if (row < 0 || row >= model_->rowCount() || !editable_) return;
  const DictionaryWord& builtIn = model_->word(row);
  // When a personal word already has this code, that word is opened for editing rather than
  // drafting a second word from the built-in one.
  if (std::optional<DictionaryWord> personal = dictionary_.personalWord(builtIn.code)) {
    openEditor({QUuid::createUuid(), *personal, true});
    return;
  }
  DictionaryWord adopted = builtIn;
  adopted.status = "user";
  adopted.source = "Personal";
  openEditor({QUuid::createUuid(), adopted, false});
}

void DictionarySettingsView::openEditor(Draft draft) {
  // Closes any open sheet and drops its draft first, so only one draft exists at a time.
  dismissEditor();
  editor_ = draft;
  auto* sheet = new DictionaryWordEditor(
      draft.word, draft.isEditing, [this](const DictionaryWord& word) { return saveDraft(word); },
      local_, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // The captured id ensures that a late rejection from an older sheet cannot clear a newer draft.
  connect(sheet, &QDialog::rejected, this, [this, id = draft.id] {
    if (editor_ && editor_->id == id) editor_.reset();
  });
  editorSheet_ = sheet;
  sheet->open();
}

bool DictionarySettingsView::saveDraft(const DictionaryWord& word) {
  // This is the editor's save callback. It returns false, leaving the outcome to the sheet, when
  // no draft is open or the service refuses the word.
  if (!editor_ || !dictionary_.saveWord(word, editor_->isEditing)) return false;
  const QString code = QString::fromStdString(word.code);
  // Afterwards the page shows the personal words searched by the saved code. The page goes back to
  // 1 unless that was already the view.
  if (scope_ != Scope::personal || query_ != code) page_ = 1;
  scope_ = Scope::personal;
  scopePicker_->setSelected(0);
  query_ = code;
  {
    const QSignalBlocker quiet(search_);
    search_->setText(code);
  }
  editor_.reset();
  if (editorSheet_) {
    // Closing is not a dismissal: the draft is already gone.
    const QSignalBlocker quiet(editorSheet_.data());
    editorSheet_->close();
    editorSheet_->deleteLater();
  }
  // The revision is bumped and the owner told before the list is rebuilt from the service.
  ++revision_;
  if (changed_) changed_();
  refresh();
  return true;
}

void DictionarySettingsView::dismissEditor() {
  // Signals are blocked while closing, so the sheet's rejected handler does not run for a draft
  // that is already dropped.
  editor_.reset();
  if (editorSheet_) {
    const QSignalBlocker quiet(editorSheet_.data());
    editorSheet_->close();
  }
}

void DictionarySettingsView::askRemoval(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  // A copy of the word is held, not the row, since the list can change before the alert is
  // answered.
  removal_ = model_->word(row);
  showAlert(text("Remove this word?", "移除这个词条？", "Бұл сөзді жою керек пе?"),
            QString::fromStdString(removal_->code), text("Remove", "移除", "Жою"), true,
            [this](bool remove) { confirmRemoval(remove); });
}

void DictionarySettingsView::confirmRemoval(bool remove) {
  closeAlert();
  // Taking the word out clears it, so only the first answer can act on it.
  const std::optional<DictionaryWord> word = std::exchange(removal_, std::nullopt);
  if (!remove || !word) return;
  if (dictionary_.removeWord(word->code)) {
    ++revision_;
    if (changed_) changed_();
    refresh();
    return;
  }
  showFailure(text("The personal dictionary could not be updated.", "无法更新个人词库。",
                   "Жеке сөздік жаңартылмады."));
}

void DictionarySettingsView::chooseImport() {
  const FileChooser::Request request{
      text("Import TSV…", "导入 TSV…", "TSV импорттау…"),
      {},
      {QStringLiteral("Tab-separated text (*.tsv *.tab)"), QStringLiteral("Plain text (*.txt)")},
      {}};
  files_.chooseFileToOpen(this, request, [this](const std::optional<QString>& path) {
    // No path means the chooser was cancelled.
    if (!path) return;
    const DictionaryImportFile read = DictionaryImportFile::read(path->toStdString());
    switch (read.status) {
      case DictionaryImportFile::Status::unreadable:
        showFailure(text("Could not read the file.", "无法读取文件。", "Файл оқылмады."));
        return;
      case DictionaryImportFile::Status::tooLarge:
        showFailure(text("The dictionary file is larger than 1 MB.", "词库文件超过 1 MB。",
                         "Сөздік файлы 1 МБ-тан үлкен."));
        return;
      case DictionaryImportFile::Status::read:
        break;
    }
    // The bytes wait in importData_ until the confirmation alert is answered.
    importData_ = read.bytes;
    showAlert(text("Import these words?", "导入词表？", "Сөз тізімін импорттау керек пе?"),
              text("Matching phonetic codes update existing personal "
                   "words.",
                   "相同音码会更新已有个人词条。",
                   "Бірдей дыбыстық кодтар бұрынғы жеке сөздерді "
                   "жаңартады."),
              text("Import", "导入", "Импорттау"), false,
              [this](bool import) { confirmImport(import); });
  });
}

void DictionarySettingsView::confirmImport(bool import) {
  closeAlert();
  // Taking the bytes out clears them, so a repeated answer imports nothing.
  const std::optional<platform::DefaultsData> data = std::exchange(importData_, std::nullopt);
  if (!import || !data) return;
  if (dictionary_.importPersonalWords(*data)) {
    // A successful import clears the search so the imported words show. The page resets only when
    // there was a query to clear.
    if (!query_.isEmpty()) page_ = 1;
    query_.clear();
    {
      const QSignalBlocker quiet(search_);
      search_->clear();
    }
    ++revision_;
    if (changed_) changed_();
    refresh();
    return;
  }
  showFailure(text("The TSV is invalid or exceeds the personal dictionary limit.",
                   "TSV 文件格式有误，或超过个人词库容量。",
                   "TSV пішімі жарамсыз немесе жеке сөздіктің шегінен асады."));
}

void DictionarySettingsView::exportWords() {
  const FileChooser::Request request{text("Export TSV…", "导出 TSV…", "TSV экспорттау…"),
                                     QString::fromUtf8(kExportName),
                                     {QStringLiteral("Tab-separated text (*.tsv *.tab)")},
                                     {}};
  files_.chooseFileToSave(this, request, [this](const std::optional<QString>& path) {
    if (!path) return;
    const platform::DefaultsData bytes = dictionary_.exportPersonalWords();
    // A header alone, while the list reads as empty only because it cannot
    // be read back, would pass for an empty dictionary.
    const bool complete = !bytes.empty() && (editable_ || holdsWordLine(bytes));
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!complete ||
        !ExportFile::write(ExportFile::withSuffix(*path, QStringLiteral("tsv")), data)) {
      showFailure(
          text("Could not export the dictionary.", "无法导出词库。", "Сөздік экспортталмады."));
    }
  });
}

void DictionarySettingsView::suggestWord() {
  suggestsWord_ = true;
  auto* sheet = new PublicWordSuggestionView(files_, local_, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // finished comes on acceptance and rejection alike, so the flag clears however the sheet closes.
  connect(sheet, &QDialog::finished, this, [this] { suggestsWord_ = false; });
  suggestionSheet_ = sheet;
  sheet->open();
}

void DictionarySettingsView::dismissSuggestion() {
  // Rejecting the sheet clears the flag through finished; it is also cleared here for the case of
  // no sheet.
  if (suggestionSheet_) suggestionSheet_->reject();
  suggestsWord_ = false;
}

void DictionarySettingsView::showFailure(QString message) {
  // The message is kept until the alert is dismissed.
  failure_ = message;
  showAlert(text("Dictionary", "词库管理", "Сөздік"), message, QString(), false,
            [this](bool) { dismissFailure(); });
}

void DictionarySettingsView::dismissFailure() {
  closeAlert();
  failure_.reset();
}

}  // namespace tumarly

namespace tumarly {

void DictionarySettingsView::showAlert(const QString& title, const QString& message,
                                       const QString& action, bool destructive,
                                       std::function<void(bool)> answer) {
  // Any earlier alert is closed first, so at most one is shown and only the newest answer callback
  // can fire.
  closeAlert();
  Alert alert;
  // Without an action the alert is a warning with no buttons set here. confirm stays -2, so the
  // answer passed on is true only if the alert reports button -2.
  alert.kind = action.isEmpty() ? Alert::Kind::warning : Alert::Kind::question;
  alert.title = title;
  alert.message = message;
  int confirm = -2;
  if (!action.isEmpty()) {
    const QString cancel = text("Cancel", "取消", "Бас тарту");
    // The first button is the default: never the one that destroys.
    alert.buttons = destructive ? QStringList{cancel, action} : QStringList{action, cancel};
    alert.cancelButton = destructive ? 0 : 1;
    alert.destructiveButton = destructive ? 1 : -1;
    confirm = destructive ? 1 : 0;
  }
  alert_ = alert.show(
      this, [answer = std::move(answer), confirm](int button) { answer(button == confirm); });
}

void DictionarySettingsView::closeAlert() {
  if (!alert_) return;
  // alert_ is cleared, and signals are blocked, before closing, so closing does not run the answer
  // callback or leave a stale pointer behind.
  QWidget* box = alert_;
  alert_ = nullptr;
  const QSignalBlocker quiet(box);
  box->close();
}

}  // namespace tumarly
