/*
 * Exercises GeneralPage over a SettingsModel from the fixture's ModelParts, with the shipped
 * candidate lists unless a test asks for none. ShownPage seeds the store before the model exists,
 * so seeded preferences are what it loads, then shows the page offscreen, requests candidates and
 * processes events so visibility and layout settle. Tests press script buttons, candidate rows,
 * segments and toggles as a user would and compare the widgets with the model's result,
 * suggestions and stored preferences.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "SettingsFixture.h"
#include "SettingsWindow/CandidateRow.h"
#include "SettingsWindow/GeneralPage.h"
#include "SettingsWindow/SectionButton.h"
#include "SettingsWindow/SegmentedControl.h"

namespace tumarly {
namespace {

// A page on screen (offscreen), laid out at the window's page width.
struct ShownPage {
  testing::ModelParts parts;
  std::unique_ptr<SettingsModel> model;
  std::unique_ptr<GeneralPage> page;

  explicit ShownPage(bool preview = false, bool withCandidates = true,
                     const std::function<void(platform::DefaultsStore&)>& seed = {}) {
    // Seeding must come before parts.model(), which reads the store when the model is built.
    if (seed) seed(parts.store);
    model = parts.model(preview, withCandidates);
    page = std::make_unique<GeneralPage>(*model);
    page->resize(686, 600);
    page->show();
    // The first candidate list is requested only after the page is shown; processEvents then lets
    // the candidate column redraw.
    model->refreshCandidates();
    QApplication::processEvents();
  }

  std::vector<std::string> words() const {
    // No suggestions yields an empty list, so tests can compare sizes without a null check.
    return model->suggestions() ? model->suggestions()->words() : std::vector<std::string>{};
  }
};

TEST(GeneralPage, FirstShowDrawsQazWithItsCandidatesAndRowOneMarked) {
  ShownPage shown;
  ASSERT_FALSE(shown.words().empty());
  EXPECT_EQ(shown.page->output()->text(), shown.model->result());
  EXPECT_FALSE(shown.model->result().isEmpty());
  const auto rows = shown.page->candidateRows();
  // The page draws at most kMaximumCandidates rows: with nine words and a limit of five, five rows
  // appear.
  ASSERT_EQ(rows.size(),
            std::min<std::size_t>(GeneralPage::kMaximumCandidates, shown.words().size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->text().toStdString(), shown.words()[i]);
    // Row i must show word i, and only the first row starts selected.
    EXPECT_EQ(rows[i]->selected(), i == 0) << i;
  }
  EXPECT_TRUE(shown.page->scriptButton(1)->selected()) << "Cyrillic is the default";
  EXPECT_FALSE(shown.page->scriptButton(3)->selected());
}

TEST(GeneralPage, EachScriptAndAbcShowsItsOwnControlsAndAlignment) {
  struct Row {
    int button;  // pressed in the script row
    bool fontPicker;
    bool rightAligned;
    int outputPixels;
    const char* why;
  };
  // Button index i is passed as Script i for 0 to 2 and 3 is ABC; the pixel figures are the output
  // label's expected font size.
  const Row rows[] = {
      {0, true, true, 23 + 7, "Arabic-based: right to left, Scheherazade by default"},
      {1, true, false, 17 + 7, "Cyrillic"},
      {2, true, false, 17 + 7, "Latin"},
      {3, false, false, 24, "ABC: the text as typed in the 24-point system font"},
  };
  for (const Row& row : rows) {
    // A fresh page per row keeps one row's click from carrying into the next.
    ShownPage shown;
    QTest::mouseClick(shown.page->scriptButton(row.button), Qt::LeftButton);
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(shown.page->scriptButton(i)->selected(), i == row.button) << row.why;
    EXPECT_EQ(shown.page->fontPicker()->isVisible(), row.fontPicker) << row.why;
    // The column shows exactly when the service has words for the code.
    const auto list = row.button == 3 ? std::nullopt
                                      : shown.parts.candidates->suggest(
                                            "qaz", static_cast<Script>(row.button), true);
    // ABC expects no list at all, so its column must be hidden; other scripts ask the service
    // directly with learning on.
    EXPECT_EQ(shown.page->candidateColumn()->isVisible(), list && !list->words().empty())
        << row.why;
    EXPECT_EQ(bool(shown.page->output()->alignment() & Qt::AlignRight), row.rightAligned)
        << row.why;
    EXPECT_EQ(shown.page->output()->font().pixelSize(), row.outputPixels) << row.why;
    if (row.button == 3) {
      EXPECT_EQ(shown.page->output()->text(), QStringLiteral("qaz")) << row.why;
    }
    // Candidate rows follow the output's direction, so only the right-aligned row expects
    // right-to-left candidates.
    for (CandidateRow* candidate : shown.page->candidateRows())
      EXPECT_EQ(candidate->rightToLeft(), row.rightAligned) << row.why;
  }
}

TEST(GeneralPage, ACandidateClickedIsTheOutputUntilTheNextKey) {
  ShownPage shown;
  const auto rows = shown.page->candidateRows();
  ASSERT_GE(rows.size(), 1u);
  // Picks the third row, or the last when fewer exist: with two rows, min(2, 1) picks index 1.
  CandidateRow* chosen = rows[std::min<std::size_t>(2, rows.size() - 1)];
  QTest::mouseClick(chosen, Qt::LeftButton);
  EXPECT_EQ(shown.page->output()->text(), chosen->text());
  EXPECT_TRUE(chosen->selected());
  // Row 0 stays selected only when it is itself the chosen row, as with a single candidate.
  EXPECT_EQ(rows[0]->selected(), chosen == rows[0]);

  shown.page->trialField()->setFocus();
  // end(false) moves the cursor to the end without selecting, so the typed A is appended to "qaz"
  // instead of replacing it.
  shown.page->trialField()->end(false);
  QTest::keyClick(shown.page->trialField(), Qt::Key_A);
  EXPECT_EQ(shown.model->sample(), QStringLiteral("qaza")) << "the field holds the code as typed";
  EXPECT_FALSE(shown.model->selectedSpelling());
  // A key press drops the chosen spelling, so the output returns to the live result and the new
  // list's first row is selected.
  EXPECT_EQ(shown.page->output()->text(), shown.model->result());
  const auto after = shown.page->candidateRows();
  ASSERT_FALSE(after.empty());
  EXPECT_TRUE(after[0]->selected());
}

TEST(GeneralPage, TheArabicFontPickerStoresItsChoiceAndSizesTheOutput) {
  ShownPage shown(false, true, [](platform::DefaultsStore& store) {
    // Script 0 is stored before the model loads, so the page opens in the script whose font picker
    // is checked.
    store.setInteger(Preferences::Keys::script, 0);
  });
  QComboBox* picker = shown.page->fontPicker();
  ASSERT_EQ(picker->count(), 6) << "system and five Arabic-script faces";
  EXPECT_EQ(picker->itemText(0), QStringLiteral("System"));
  EXPECT_EQ(picker->itemText(1), QStringLiteral("Scheherazade New Medium"));
  // Items carry their font id as qlonglong data, found by id rather than by position or title.
  const int noto = picker->findData(QVariant::fromValue<qlonglong>(2));
  ASSERT_GE(noto, 0);
  picker->setCurrentIndex(noto);
  // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
  // test emits it to run the page's handler.
  Q_EMIT picker->activated(noto);
  // Fonts are stored per script under the script number as a string key.
  EXPECT_EQ(Preferences::load(shown.parts.store).candidateFonts.at("0"), 2);
  EXPECT_EQ(shown.page->output()->font().pixelSize(), 21 + 7);
  EXPECT_EQ(shown.page->output()->minimumHeight(), 40 + 8);

  const int scheherazade = picker->findData(QVariant::fromValue<qlonglong>(1));
  picker->setCurrentIndex(scheherazade);
  Q_EMIT picker->activated(scheherazade);
  EXPECT_EQ(Preferences::load(shown.parts.store).candidateFonts.at("0"), 1);
  EXPECT_EQ(shown.page->output()->font().pixelSize(), 30);
  EXPECT_EQ(shown.page->output()->minimumHeight(), 50);
}

TEST(GeneralPage, LearningOffDisablesScopeAndThresholdButKeepsThemAndTheClearButton) {
  ShownPage shown(false, true, [](platform::DefaultsStore& store) {
    store.setString(Preferences::Keys::learningScope, "allScripts");
    store.setInteger(Preferences::Keys::newWordThreshold, 5);
  });
  QTest::mouseClick(shown.page->learningToggle(), Qt::LeftButton);
  EXPECT_FALSE(shown.model->preferences().localLearning);
  EXPECT_FALSE(shown.page->scopeRow()->isEnabled());
  EXPECT_FALSE(shown.page->thresholdRow()->isEnabled());
  // Disabled rows still show the seeded choices: index 1 of each control is allScripts and the
  // threshold of five.
  EXPECT_EQ(shown.page->scopeControl()->selected(), 1);
  EXPECT_EQ(shown.page->thresholdControl()->selected(), 1);
  EXPECT_EQ(shown.model->preferences().learningScope, LearningScope::allScripts);
  EXPECT_TRUE(shown.page->clearButton()->isEnabled());
  const auto revision = shown.parts.candidates->learningRevision();
  QTest::mouseClick(shown.page->clearButton(), Qt::LeftButton);
  // Clearing still reaches the candidate service while learning is off, bumping its revision by
  // exactly one.
  EXPECT_EQ(shown.parts.candidates->learningRevision(), revision + 1);
}

TEST(GeneralPage, SegmentsWriteTheirPreferences) {
  ShownPage shown;
  // Segment indices map to enum values, and each click is read back from the store rather than the
  // model.
  shown.page->appearanceControl()->button(2)->click();
  EXPECT_EQ(Preferences::load(shown.parts.store).appearance, AppearanceMode::dark);
  shown.page->scopeControl()->button(1)->click();
  EXPECT_EQ(Preferences::load(shown.parts.store).learningScope, LearningScope::allScripts);
  shown.page->thresholdControl()->button(1)->click();
  EXPECT_EQ(Preferences::load(shown.parts.store).newWordThreshold, NewWordThreshold::five);
  EXPECT_EQ(shown.page->thresholdControl()->button(0)->text(), QStringLiteral("3 uses"));
}

TEST(GeneralPage, ThePreviewCaptionOnlyInPreview) {
  ShownPage normal;
  // previewCaption() is null outside preview and the label with its fixed text inside it.
  EXPECT_EQ(normal.page->previewCaption(), nullptr);
  ShownPage preview(true);
  ASSERT_NE(preview.page->previewCaption(), nullptr);
  EXPECT_EQ(preview.page->previewCaption()->text(),
            QStringLiteral("Preview changes apply only in this window."));
}

TEST(GeneralPage, WithoutACandidateServiceNoCandidateColumn) {
  // withCandidates false leaves the model's dictionary null, so the column stays hidden while the
  // output still renders.
  ShownPage shown(false, false);
  EXPECT_FALSE(shown.page->candidateColumn()->isVisible());
  EXPECT_FALSE(shown.page->output()->text().trimmed().isEmpty()) << "the rendering still shows";
}

}  // namespace
}  // namespace tumarly
