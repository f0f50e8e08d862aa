#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <vector>

#include "Appearance/DesktopAppearance.h"
#include "Settings/DictionaryWord.h"
#include "SettingsEditors/LocalText.h"

namespace tumarly {

// The words the dictionary page shows, one row per code, in the service's order.
class DictionaryWordListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void setWords(std::vector<DictionaryWord> words);
  const std::vector<DictionaryWord>& words() const { return words_; }
  const DictionaryWord& word(int row) const { return words_.at(static_cast<std::size_t>(row)); }

  int rowCount(const QModelIndex& parent = {}) const override;
  // The code for the display role; the spellings line for the tool-tip role.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<DictionaryWord> words_;
};

// Draws a word row (the code, its spellings, the pin and the row's buttons) and turns clicks
// on the drawn buttons into requests.
class DictionaryWordDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  enum class Action { adopt, edit, remove };
  // Padding on every side and the space between the row's items.
  static constexpr int kPadding = 9;
  static constexpr int kSpacing = 11;
  // The spellings, Arabic-based, Cyrillic and Latin, are joined by this.
  static constexpr const char* kSpellingSeparator = "  ·  ";

  DictionaryWordDelegate(const DictionaryWordListModel& model, LocalText local, QObject* parent);

  // The Built-in rows offer "Use in My Words…"; the My Words rows "Edit…" and "Remove…".
  void setBuiltIn(bool builtIn) { builtIn_ = builtIn; }
  void setAdoptEnabled(bool enabled) { adoptEnabled_ = enabled; }
  void setAppearance(const DesktopAppearance& appearance) { appearance_ = appearance; }

  // The spellings line of a word: its non-empty spellings joined by the separator.
  static QString spellings(const DictionaryWord& word);

  // Where the buttons of a row drawn in `rect` are, in the order of `actions()`.
  std::vector<std::pair<Action, QRect>> buttons(const QRect& rect) const;
  std::vector<Action> actions() const;
  QString title(Action action) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 Q_SIGNALS:
  void requested(Action action, int row);

 private:
  QSize buttonSize(Action action) const;
  bool enabled(Action action) const { return action != Action::adopt || adoptEnabled_; }

  const DictionaryWordListModel& model_;
  LocalText local_;
  DesktopAppearance appearance_;
  bool builtIn_ = false;
  bool adoptEnabled_ = true;
};

}  // namespace tumarly
