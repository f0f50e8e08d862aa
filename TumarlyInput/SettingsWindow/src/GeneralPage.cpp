/*
 * Builds the settings window's General page: the script buttons plus an ABC button for literal
 * mode, a trial card where phonetic keys are typed and the output and candidates shown, and the
 * appearance and learning controls. Input never changes widgets directly. Each control edits the
 * model, and the page redraws from the model's signals: showPreferences and showTrial on
 * preferencesChanged, showTrial on sample or spelling changes, showCandidates on suggestion
 * changes, applyAppearance on appearance changes. showTrial always ends in showCandidates.
 */
#include "SettingsWindow/GeneralPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "Settings/DictationCopy.h"
#include "SettingsWindow/CandidateRow.h"
#include "SettingsWindow/SectionButton.h"
#include "SettingsWindow/SegmentedControl.h"
#include "SettingsWindow/SettingsModel.h"
#include "SettingsWindow/TextStyle.h"
#include "platform/locale/PreferredLanguages.h"

namespace tumarly {
namespace {

// Layout figures in logical pixels; the Points values are design sizes passed to systemFont and
// monospacedFont.
constexpr int kScriptGroupSpacing = 10;
constexpr int kScriptRowSpacing = 8;
constexpr int kCardSpacing = 12;
constexpr int kCardPadding = 16;
constexpr int kCardRadius = 14;
constexpr int kTrialRowSpacing = 18;
constexpr int kInputColumnSpacing = 9;
constexpr int kCandidateColumnSpacing = 6;
constexpr int kCandidateRowSpacing = 2;
constexpr int kPreferencesSpacing = 12;
constexpr int kSmallLabelPoints = 11;
constexpr int kFieldPoints = 14;
constexpr int kFieldRadius = 8;

constexpr const char* kLanguageDataNotice = "The language data could not be loaded.";
constexpr const char* kOutputAccessibleName = "Input preview";

QString local(const char* en, const char* zh, const char* kk) {
  return DictationCopy::text(QString::fromUtf8(en), QString::fromUtf8(zh), QString::fromUtf8(kk));
}

QString systemText() { return local("System", "跟随系统", "Жүйелік"); }

// A palette colour as "#rrggbb", for the style sheet.
QString hex(std::uint32_t rgb) { return paletteColor(rgb).name(QColor::HexRgb); }

// A rounded card filled with surface and edged with line.
class Card : public QWidget {
 public:
  explicit Card(QWidget* parent) : QWidget(parent) {}
  void setAppearance(const DesktopAppearance& appearance) {
    appearance_ = appearance;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the one-pixel edge inside the card.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    painter.fillPath(path, appearance_.color(&TumarlyDesktopPalette::surface));
    painter.setPen(QPen(appearance_.color(&TumarlyDesktopPalette::line), 1));
    painter.drawPath(path);
  }

 private:
  DesktopAppearance appearance_;
};

QLabel* headline(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(textFont(TextStyle::headline));
  return label;
}

QHBoxLayout* rowLayout() {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  return row;
}

}  // namespace

GeneralPage::GeneralPage(SettingsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(kGroupSpacing);
  // The first preferred language picks the script buttons' titles.
  const std::string language = platform::firstPreferredLanguage();

  // Group 1: the input script.
  auto* scripts = new QVBoxLayout;
  scripts->setSpacing(kScriptGroupSpacing);
  scripts->addWidget(headline(local("Input script", "输入文字", "Жазу жүйесі"), this));
  auto* scriptRow = rowLayout();
  scriptRow->setSpacing(kScriptRowSpacing);
  // showPreferences selects button i when the script's raw value equals i, so this order has to
  // follow those raw values. ABC comes fourth, as button 3.
  for (const Script script : {Script::arabic, Script::cyrillic, Script::latin}) {
    const std::string_view name = InputCopy::scriptTitle(script, language);
    auto* button = new SectionButton(QString::fromUtf8(name.data(), qsizetype(name.size())), this);
    connect(button, &QAbstractButton::clicked, this, [this, script] {
      model_.editPreferences([script](Preferences& p) {
        p.script = script;
        // Choosing a script also leaves literal mode, in the same edit and so in one store write.
        p.literal = false;
      });
    });
    scriptButtons_.push_back(button);
    scriptRow->addWidget(button, 1);
  }
  auto* abc = new SectionButton(QStringLiteral("ABC"), this);
  connect(abc, &QAbstractButton::clicked, this,
          [this] { model_.editPreferences([](Preferences& p) { p.literal = true; }); });
  scriptButtons_.push_back(abc);
  scriptRow->addWidget(abc, 1);
  scripts->addLayout(scriptRow);
  page->addLayout(scripts);

  // Group 2: the trial card.
  auto* card = new Card(this);
  trialCard_ = card;
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  cardColumn->setSpacing(kCardSpacing);
  auto* header = rowLayout();
  trialHeading_ = headline(local("Try typing", "试打", "Теріп көріңіз"), card);
  header->addWidget(trialHeading_);
  header->addStretch(1);
  auto* fontLabel = new QLabel(local("Candidate font", "候选字体", "Нұсқа қарпі"), card);
  fontPicker_ = new QComboBox(card);
  fontPicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  fontPicker_->setAccessibleName(fontLabel->text());
  fontLabel->setBuddy(fontPicker_);
  header->addWidget(fontLabel);
  header->addWidget(fontPicker_);
  // activated fires only on the user's choice, not on the setCurrentIndex in showPreferences, so
  // refilling the picker writes nothing.
  connect(fontPicker_, &QComboBox::activated, this, [this](int index) {
    const QVariant id = fontPicker_->itemData(index);
    if (!id.isValid()) return;
    model_.editPreferences([id](Preferences& p) {
      // The choice is stored per script, keyed by the script's raw value as a decimal string: raw
      // value 1 gives key "1".
      p.candidateFonts[std::to_string(text_core::RawValue(p.script))] = id.toLongLong();
    });
  });
  // Hidden in literal mode with the picker.
  fontPicker_->setProperty("tumarlyFontLabel", QVariant::fromValue<QObject*>(fontLabel));
  cardColumn->addLayout(header);

  auto* trialRow = rowLayout();
  trialRow->setSpacing(kTrialRowSpacing);
  auto* input = new QVBoxLayout;
  input->setSpacing(kInputColumnSpacing);
  auto* inputLabel = new QLabel(local("Phonetic keys", "音码", "Дыбыстық код"), card);
  inputLabel->setFont(systemFont(kSmallLabelPoints, QFont::DemiBold));
  mutedLabels_.push_back(inputLabel);
  input->addWidget(inputLabel);
  field_ = new QLineEdit(card);
  field_->setPlaceholderText(inputLabel->text());
  field_->setAccessibleName(inputLabel->text());
  field_->setFont(monospacedFont(kFieldPoints, QFont::DemiBold));
  field_->setText(model_.sample());
  // textEdited fires only for the user's edits, so showTrial's setText does not loop back into
  // setSample.
  connect(field_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.setSample(text); });
  input->addWidget(field_);
  output_ = new QLabel(card);
  output_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  output_->setWordWrap(true);
  output_->setTextFormat(Qt::PlainText);
  output_->setAccessibleName(QString::fromUtf8(kOutputAccessibleName));
  output_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  input->addWidget(output_);
  input->addStretch(1);
  trialRow->addLayout(input, 1);

  candidateColumn_ = new QWidget(card);
  candidateColumn_->setFixedWidth(kCandidateColumnWidth);
  auto* candidates = new QVBoxLayout(candidateColumn_);
  candidates->setContentsMargins(0, 0, 0, 0);
  candidates->setSpacing(kCandidateColumnSpacing);
  auto* candidatesLabel = new QLabel(local("Candidates", "候选词", "Нұсқалар"), candidateColumn_);
  candidatesLabel->setFont(systemFont(kSmallLabelPoints, QFont::DemiBold));
  mutedLabels_.push_back(candidatesLabel);
  candidates->addWidget(candidatesLabel);
  candidateList_ = new QWidget(candidateColumn_);
  auto* list = new QVBoxLayout(candidateList_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(kCandidateRowSpacing);
  // kMaximumCandidates rows are made once and reused; showCandidates fills them and hides the
  // surplus.
  for (int i = 0; i < kMaximumCandidates; ++i) {
    auto* row = new CandidateRow(i, QString(), candidateList_);
    // Row i confirms candidate i; the model ignores a position outside its list.
    connect(row, &QAbstractButton::clicked, this, [this, i] { model_.confirmCandidate(i); });
    rows_.push_back(row);
    list->addWidget(row);
  }
  candidates->addWidget(candidateList_);
  candidates->addStretch(1);
  trialRow->addWidget(candidateColumn_, 0, Qt::AlignTop);
  cardColumn->addLayout(trialRow);
  page->addWidget(card);

  // Group 3: appearance and learning.
  auto* preferences = new QVBoxLayout;
  preferences->setSpacing(kPreferencesSpacing);
  auto* appearanceRow = rowLayout();
  appearanceRow->addWidget(headline(local("Appearance", "外观", "Көрініс"), this));
  appearanceRow->addStretch(1);
  appearance_ = new SegmentedControl(
      {systemText(), local("Light", "浅色", "Ашық"), local("Dark", "深色", "Күңгірт")}, this);
  appearance_->setAccessibleName(local("Appearance", "外观", "Көрініс"));
  connect(appearance_, &SegmentedControl::chosen, this, [this](int index) {
    model_.editPreferences(
        [index](Preferences& p) { p.appearance = kAllAppearanceModes.at(std::size_t(index)); });
  });
  appearanceRow->addWidget(appearance_);
  preferences->addLayout(appearanceRow);

  auto* learningRow = rowLayout();
  learning_ = new QCheckBox(local("Local learning", "本地学习", "Жергілікті үйрену"), this);
  // clicked, unlike toggled, does not fire for showPreferences' setChecked, so redrawing writes
  // nothing.
  connect(learning_, &QCheckBox::clicked, this, [this](bool on) {
    model_.editPreferences([on](Preferences& p) { p.localLearning = on; });
  });
  learningRow->addWidget(learning_);
  learningRow->addStretch(1);
  clear_ = new QPushButton(
      local("Clear learning history", "清除学习记录", "Үйрену тарихын тазалау"), this);
  connect(clear_, &QPushButton::clicked, this, [this] { model_.clearLearning(); });
  learningRow->addWidget(clear_);
  preferences->addLayout(learningRow);

  scopeRow_ = new QWidget(this);
  auto* scope = new QHBoxLayout(scopeRow_);
  scope->setContentsMargins(0, 0, 0, 0);
  scope->addWidget(new QLabel(local("Learning scope", "学习范围", "Үйрену ауқымы"), scopeRow_));
  scope->addStretch(1);
  scope_ = new SegmentedControl({local("Current script", "仅当前文字", "Тек ағымдағы жазу"),
                                 local("All three scripts", "三种文字共用", "Үш жазуға ортақ")},
                                scopeRow_);
  connect(scope_, &SegmentedControl::chosen, this, [this](int index) {
    model_.editPreferences([index](Preferences& p) {
      // Segment 1 means all scripts; any other index means the current script.
      p.learningScope = index == 1 ? LearningScope::allScripts : LearningScope::currentScript;
    });
  });
  scope->addWidget(scope_);
  preferences->addWidget(scopeRow_);

  thresholdRow_ = new QWidget(this);
  auto* threshold = new QHBoxLayout(thresholdRow_);
  threshold->setContentsMargins(0, 0, 0, 0);
  threshold->addWidget(
      new QLabel(local("Add a new word after", "自动收录新词", "Жаңа сөзді қосу"), thresholdRow_));
  threshold->addStretch(1);
  const auto uses = [](int n) {
    const QString number = QString::number(n);
    return DictationCopy::text(number + QStringLiteral(" uses"), number + QStringLiteral(" 次"),
                               number + QStringLiteral(" рет"));
  };
  threshold_ = new SegmentedControl({uses(3), uses(5)}, thresholdRow_);
  connect(threshold_, &SegmentedControl::chosen, this, [this](int index) {
    model_.editPreferences([index](Preferences& p) {
      // Segment 1 means five uses; any other index means three.
      p.newWordThreshold = index == 1 ? NewWordThreshold::five : NewWordThreshold::three;
    });
  });
  threshold->addWidget(threshold_);
  preferences->addWidget(thresholdRow_);

  // The caption exists only in preview mode.
  if (model_.preview()) {
    previewCaption_ = new QLabel(
        local("Preview changes apply only in this window.", "预览中的设置仅在当前窗口生效。",
              "Алдын ала қараудағы баптаулар осы терезеде ғана қолданылады."),
        this);
    previewCaption_->setFont(textFont(TextStyle::caption));
    previewCaption_->setWordWrap(true);
    mutedLabels_.push_back(previewCaption_);
    preferences->addWidget(previewCaption_);
  }
  page->addLayout(preferences);

  connect(&model_, &SettingsModel::preferencesChanged, this, [this] {
    showPreferences();
    // Both redraw because the script, literal mode and typeface all change the trial.
    showTrial();
  });
  connect(&model_, &SettingsModel::sampleChanged, this, &GeneralPage::showTrial);
  connect(&model_, &SettingsModel::selectedSpellingChanged, this, &GeneralPage::showTrial);
  connect(&model_, &SettingsModel::suggestionsChanged, this, &GeneralPage::showCandidates);
  connect(&model_, &SettingsModel::appearanceChanged, this, &GeneralPage::applyAppearance);
  // Muted labels are drawn in the placeholder colour.
  for (QLabel* label : mutedLabels_) label->setForegroundRole(QPalette::PlaceholderText);
  // The first draw, from the model's current state.
  showPreferences();
  showTrial();
  applyAppearance();
}

// Only rows that showCandidates left visible.
std::vector<CandidateRow*> GeneralPage::candidateRows() const {
  std::vector<CandidateRow*> shown;
  for (CandidateRow* row : rows_)
    if (!row->isHidden()) shown.push_back(row);
  return shown;
}

void GeneralPage::showPreferences() {
  const Preferences& p = model_.preferences();
  for (std::size_t i = 0; i < scriptButtons_.size(); ++i) {
    // Literal mode selects only ABC: literal with Cyrillic leaves the Cyrillic button unselected.
    const bool selected = i == 3 ? p.literal : !p.literal && text_core::RawValue(p.script) == i;
    scriptButtons_[i]->setSelected(selected);
  }
  // The picker lists the current script's typefaces.
  fontPicker_->clear();
  for (const std::uint32_t id : CandidateTypeface::choices(p.script)) {
    const CandidateTypefaceRow& row = CandidateTypeface{p.script, std::int64_t(id)}.row();
    // The system typeface gets the localised "System" title instead of its row's name.
    fontPicker_->addItem(
        id == kSystemTypeface
            ? systemText()
            : QString::fromUtf8(row.displayName.data(), qsizetype(row.displayName.size())),
        QVariant::fromValue<qlonglong>(id));
  }
  // findData gives -1 when the model's typeface is not in the list, leaving no entry selected.
  fontPicker_->setCurrentIndex(
      fontPicker_->findData(QVariant::fromValue<qlonglong>(model_.typeface().id)));
  fontPicker_->setVisible(!p.literal);
  if (auto* label =
          qobject_cast<QWidget*>(fontPicker_->property("tumarlyFontLabel").value<QObject*>()))
    label->setVisible(!p.literal);

  for (std::size_t i = 0; i < kAllAppearanceModes.size(); ++i)
    if (kAllAppearanceModes[i] == p.appearance) appearance_->setSelected(int(i));
  learning_->setChecked(p.localLearning);
  scope_->setSelected(p.learningScope == LearningScope::allScripts ? 1 : 0);
  threshold_->setSelected(p.newWordThreshold == NewWordThreshold::five ? 1 : 0);
  // Off, they keep their values but cannot be changed.
  scopeRow_->setEnabled(p.localLearning);
  thresholdRow_->setEnabled(p.localLearning);
}

void GeneralPage::showTrial() {
  const Preferences& p = model_.preferences();
  // Set only on a difference, so typing does not have its cursor and undo history reset.
  if (field_->text() != model_.sample()) field_->setText(model_.sample());
  const CandidateTypeface typeface = model_.typeface();
  const CandidateTypefaceRow& row = typeface.row();
  QFont font;
  if (p.literal) {
    font = systemFont(kLiteralOutputPoints, QFont::Medium);
  } else {
    font = typeface.wordFont();
    // The output font is the row's size plus kOutputSizeExtra pixels.
    font.setPixelSize(row.size + kOutputSizeExtra);
  }
  output_->setFont(font);
  // Literal mode shows the sample as typed, so missing language data matters only outside it.
  const bool noLanguageData = !p.literal && model_.languageDataFailed();
  const QString result = model_.result();
  if (noLanguageData) {
    output_->setText(QString::fromUtf8(kLanguageDataNotice));
    output_->setFont(textFont(TextStyle::body));
    output_->setForegroundRole(QPalette::PlaceholderText);
  } else {
    output_->setText(result.isEmpty() ? QStringLiteral(" ") : result);
    output_->setForegroundRole(QPalette::WindowText);
  }
  // Only Arabic outside literal mode is aligned right.
  const bool rtl = !p.literal && p.script == Script::arabic;
  output_->setAlignment(Qt::AlignVCenter | (rtl ? (Qt::AlignRight | Qt::AlignAbsolute)
                                                : (Qt::AlignLeft | Qt::AlignAbsolute)));
  const QFontMetrics metrics(output_->font());
  output_->setMinimumHeight(row.rowHeight + kOutputHeightExtra);
  // The maximum is at least the minimum: with lineSpacing 30, the cap is the larger of rowHeight +
  // kOutputHeightExtra and kOutputMaximumLines × 30.
  output_->setMaximumHeight(
      std::max(row.rowHeight + kOutputHeightExtra, kOutputMaximumLines * metrics.lineSpacing()));
  // The description carries the result even while the notice is shown.
  output_->setAccessibleDescription(result);
  showCandidates();
}

void GeneralPage::showCandidates() {
  const Preferences& p = model_.preferences();
  const DesktopCandidates::Suggestions* suggestions = model_.suggestions();
  // The whole column hides when there are no suggestions or their list is empty.
  const bool any = suggestions && !suggestions->words().empty();
  candidateColumn_->setVisible(any);
  if (!any) return;
  const std::vector<std::string>& words = suggestions->words();
  const CandidateTypeface typeface = model_.typeface();
  const QFont font = typeface.wordFont();
  const std::optional<QString>& chosen = model_.selectedSpelling();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    CandidateRow* row = rows_[i];
    // Rows past the word count hide: with three words, rows from index 3 on are hidden.
    if (i >= words.size()) {
      row->hide();
      continue;
    }
    const QString word = QString::fromStdString(words[i]);
    row->setWord(word);
    row->setWordFont(font, typeface.row().rowHeight);
    row->setRightToLeft(p.script == Script::arabic);
    // Without a chosen spelling the first row is marked; otherwise each row whose word equals it,
    // so a repeated word marks every copy.
    row->setSelected(chosen ? *chosen == word : i == 0);
    row->show();
  }
}

void GeneralPage::applyAppearance() {
  const DesktopAppearance appearance = model_.appearance();
  for (SectionButton* button : scriptButtons_) button->setAppearance(appearance);
  // trialCard_ is the Card made in the constructor, so the cast holds.
  static_cast<Card*>(trialCard_)->setAppearance(appearance);
  for (CandidateRow* row : rows_) row->setAppearance(appearance);
  for (SegmentedControl* control : {appearance_, scope_, threshold_})
    control->setAppearance(appearance);
  const TumarlyDesktopPalette& colors = appearance.palette;
  // The style sheet is rebuilt on every appearance change, so the field follows the page, ink and
  // line colours.
  field_->setStyleSheet(
      QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                     " border-radius: %4px; padding: 8px 12px; }")
          .arg(hex(colors.page), hex(colors.ink), hex(colors.line))
          .arg(kFieldRadius));
}

}  // namespace tumarly
