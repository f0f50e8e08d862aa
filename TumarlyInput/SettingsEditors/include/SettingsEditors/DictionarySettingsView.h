#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

#include "Appearance/DesktopAppearance.h"
#include "Candidates/DesktopCandidates.h"
#include "SettingsEditors/DictionaryWordEditor.h"
#include "SettingsEditors/LocalText.h"
#include "SettingsEditors/PublicWordSuggestionView.h"

class QLabel;
class QLineEdit;
class QListView;
class QGroupBox;
class QPushButton;

namespace tumarly {

class DictionaryWordDelegate;
class DictionaryWordListModel;
class FileChooser;
class SegmentedControl;

// The Dictionary page: search and browse My Words and the built-in words, add, edit, remove and
// adopt words, import and export the personal words, and draft a public word. Every data
// operation goes through the candidate service; the page keeps only the list it shows.
class DictionarySettingsView final : public QWidget {
  Q_OBJECT

 public:
  enum class Scope { personal, bundled };
  struct Draft {
    QUuid id;
    DictionaryWord word;
    bool isEditing = false;
  };
  // Words added per page.
  static constexpr int kPageSize = 25;
  static constexpr const char* kExportName = "Tumarly-Personal-Dictionary.tsv";

  // `changed` runs after every successful save, removal or import.
  DictionarySettingsView(DesktopCandidates& dictionary, std::function<void()> changed,
                         FileChooser& files, LocalText local, QWidget* parent);
  ~DictionarySettingsView() override;

  // As wide as the settings window lets a page be.
  QSize sizeHint() const override;

  void setAppearance(const DesktopAppearance& appearance);

  Scope scope() const { return scope_; }
  void setScope(Scope scope);
  QString query() const { return query_; }
  void setQuery(const QString& query);
  int page() const { return page_; }
  int revision() const { return revision_; }
  const std::optional<Draft>& editor() const { return editor_; }
  const std::optional<DictionaryWord>& removal() const { return removal_; }
  bool awaitsImport() const { return importData_.has_value(); }
  bool suggestsWord() const { return suggestsWord_; }
  const std::optional<QString>& failure() const { return failure_; }
  // Whether the personal words can be changed: the service took the stored list and it can
  // be read back whole.
  bool editable() const { return editable_; }

  // The words shown and the number of all matches.
  const std::vector<DictionaryWord>& shownWords() const;
  std::size_t total() const { return total_; }

  // The page's actions, as its buttons run them.
  void showMore();
  void newWord();
  void editWord(int row);
  void adoptWord(int row);
  void askRemoval(int row);
  void chooseImport();
  void exportWords();
  void suggestWord();
  // Answers to the open alerts and sheets (also what their buttons do).
  void confirmRemoval(bool remove);
  void confirmImport(bool import);
  void dismissFailure();
  void dismissEditor();
  void dismissSuggestion();

  QPushButton* newWordButton() const { return newWord_; }
  QLineEdit* searchField() const { return search_; }
  QLabel* unreadableNote() const { return unreadable_; }
  QLabel* emptyText() const { return empty_; }
  QLabel* countText() const { return count_; }
  QPushButton* moreButton() const { return more_; }
  QPushButton* importButton() const { return import_; }
  QPushButton* exportButton() const { return export_; }
  QPushButton* suggestionButton() const { return suggest_; }
  QListView* list() const { return list_; }
  DictionaryWordDelegate* delegate() const { return delegate_; }
  DictionaryWordEditor* editorSheet() const { return editorSheet_; }
  PublicWordSuggestionView* suggestionSheet() const { return suggestionSheet_; }
  QWidget* alert() const { return alert_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Runs the search again and rebuilds what the page shows.
  void refresh();
  void openEditor(Draft draft);
  bool saveDraft(const DictionaryWord& word);
  void showFailure(QString message);
  void showAlert(const QString& title, const QString& message, const QString& action,
                 bool destructive, std::function<void(bool)> answer);
  void closeAlert();
  QString text(const char* english, const char* chinese, const char* kazakh) const {
    return local_(english, chinese, kazakh);
  }

  DesktopCandidates& dictionary_;
  std::function<void()> changed_;
  FileChooser& files_;
  LocalText local_;
  DesktopAppearance appearance_;

  Scope scope_ = Scope::personal;
  QString query_;
  int page_ = 1;
  std::optional<Draft> editor_;
  std::optional<DictionaryWord> removal_;
  std::optional<platform::DefaultsData> importData_;
  bool suggestsWord_ = false;
  std::optional<QString> failure_;
  int revision_ = 0;
  std::size_t total_ = 0;
  bool editable_ = true;

  SegmentedControl* scopePicker_ = nullptr;
  QPushButton* newWord_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* unreadable_ = nullptr;
  QGroupBox* listBox_ = nullptr;
  QListView* list_ = nullptr;
  DictionaryWordListModel* model_ = nullptr;
  DictionaryWordDelegate* delegate_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* more_ = nullptr;
  QWidget* actions_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* suggest_ = nullptr;
  QPointer<DictionaryWordEditor> editorSheet_;
  QPointer<PublicWordSuggestionView> suggestionSheet_;
  QPointer<QWidget> alert_;
};

}  // namespace tumarly
