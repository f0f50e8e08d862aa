// The Text Conversion page over the real candidate service.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>

#include "EditorsFixture.h"
#include "SettingsEditors/TextConverterView.h"

namespace tumarly::testing {
namespace {

const QString kCyrillicPassage = QString::fromUtf8(
    "Қазақ тілі – түркі тілдерінің бірі. Біз бүгін мектепке бардық, ал ертең кітапханаға "
    "барамыз.");

class TextConverterPageTest : public EditorsTest {
 protected:
  // Builds the page over the given service with the fixture's fake file chooser and clipboard and
  // English page texts; the result is owned by the test and has no parent widget.
  std::unique_ptr<TextConverterView> converter(DesktopCandidates& service) {
    return std::make_unique<TextConverterView>(
        service, files_, clipboard_, LocalText(DictationCopy::Language::english), nullptr);
  }
};

TEST_F(TextConverterPageTest, ConvertsARealPassageInEachDirection) {
  DesktopCandidates& service = start();
  auto page = converter(service);
  page->show();
  struct Case {
    Script source, target;
    const char* why;
  } cases[] = {
      {Script::cyrillic, Script::arabic, "the page's start: Cyrillic to Arabic-based"},
      {Script::cyrillic, Script::latin, "Cyrillic to Latin"},
      {Script::arabic, Script::cyrillic, "back from the Arabic-based script"},
      {Script::latin, Script::cyrillic, "back from Latin"},
  };
  for (const Case& c : cases) {
    // For a Cyrillic source the passage is used as typed, with an issue count of 0. For any other
    // source the service first converts the passage into that script, so the page gets real text
    // in the script it is set to read.
    const auto original =
        c.source == Script::cyrillic
            ? std::optional<DesktopCandidates::ConvertedText>({kCyrillicPassage.toStdString(), 0})
            : service.convert(kCyrillicPassage.toStdString(), Script::cyrillic, c.source);
    ASSERT_TRUE(original) << c.why;
    page->setSource(c.source);
    page->setTarget(c.target);
    page->setOriginal(QString::fromStdString(original->text));
    ASSERT_TRUE(page->previewButton()->isEnabled()) << c.why;
    // Clicking the button runs the same path as a user would. The expected text then comes from
    // calling the same service directly with the same source, target and original.
    QTest::mouseClick(page->previewButton(), Qt::LeftButton);
    const auto expected = service.convert(original->text, c.source, c.target);
    ASSERT_TRUE(page->output()) << c.why;
    EXPECT_EQ(page->output()->text, expected->text) << c.why;
    EXPECT_EQ(page->resultView()->toPlainText().toStdString(), expected->text) << c.why;
    // The review line is expected exactly when the service's own conversion reports at least one
    // issue. For example, an issue count of 0 expects it hidden.
    EXPECT_EQ(page->reviewText()->isVisible(), expected->issueCount >= 1) << c.why;
    // Only an Arabic-based target should set right alignment on the result's default text option.
    // Latin and Cyrillic results keep the leading edge.
    const Qt::Alignment alignment = page->resultView()->document()->defaultTextOption().alignment();
    EXPECT_EQ(alignment.testFlag(Qt::AlignRight), c.target == Script::arabic)
        << "trailing alignment only for the Arabic-based result: " << c.why;
  }
}

TEST_F(TextConverterPageTest, PreviewFollowsTheLimitAndTheScripts) {
  DesktopCandidates& service = start();
  auto page = converter(service);
  page->show();
  // U+1F600 lies outside the BMP, so in a QString it is a surrogate pair of two UTF-16 units.
  const QString astral = QString::fromUcs4(U"\U0001F600");
  // The limit counts UTF-16 units. For example, 16,383 plus the two-unit pair makes 16,385 and is
  // refused, while 16,382 plus the pair makes exactly 16,384 and is allowed. setSource is never
  // called, so the source stays the page's starting Cyrillic; that makes the Cyrillic target the
  // equal-scripts case. Disabled cases other than length must not show the too-long message.
  struct Case {
    QString original;
    Script target;
    bool enabled, tooLong;
    const char* why;
  } cases[] = {
      {QString(16'384, u'а'), Script::arabic, true, false, "16,384 units at the limit"},
      {QString(16'385, u'а'), Script::arabic, false, true, "one unit more"},
      {QString(16'383, u'а') + astral, Script::arabic, false, true,
       "a character outside the BMP counts as two units"},
      {QString(16'382, u'а') + astral, Script::arabic, true, false, "16,384 with the pair"},
      {"сөз", Script::cyrillic, false, false, "equal scripts, no message"},
      {QString("сө") + QChar(u'\0') + "з", Script::arabic, false, false, "a NUL, no message"},
      {"", Script::arabic, false, false, "nothing typed"},
  };
  for (const Case& c : cases) {
    page->setTarget(c.target);
    page->setOriginal(c.original);
    EXPECT_EQ(page->canConvert(), c.enabled) << c.why;
    EXPECT_EQ(page->previewButton()->isEnabled(), c.enabled) << c.why;
    EXPECT_EQ(page->tooLongText()->isVisible(), c.tooLong) << c.why;
  }
  // The target is still Arabic from the last case, so this checks a Cyrillic to Arabic conversion
  // right at 16,384 units.
  page->setOriginal(QString(16'384, u'а'));
  page->preview();
  EXPECT_TRUE(page->output()) << "a passage at the limit converts";
}

TEST_F(TextConverterPageTest, EditingRemovesTheResultAndFeedback) {
  DesktopCandidates& service = start();
  auto page = converter(service);
  page->show();
  page->setOriginal(kCyrillicPassage);
  page->preview();
  page->copyResult();
  ASSERT_TRUE(page->output());
  ASSERT_TRUE(page->feedback());
  // Inserting through the editor goes through the same change signals as typing, unlike
  // setOriginal.
  page->originalEditor()->insertPlainText("!");
  EXPECT_FALSE(page->output());
  EXPECT_FALSE(page->feedback());
  EXPECT_FALSE(page->resultView()->isVisible());
  // A fresh result is made first, so the following script change is what must clear it.
  page->preview();
  page->setTarget(Script::latin);
  EXPECT_FALSE(page->output()) << "a change of script too";
}

TEST_F(TextConverterPageTest, CopiesAndExportsTheResult) {
  DesktopCandidates& service = start();
  auto page = converter(service);
  page->show();
  page->setOriginal(kCyrillicPassage);
  page->preview();
  ASSERT_TRUE(page->output());
  page->copyResult();
  // The fixture's clipboard records what it was given in `contents`.
  EXPECT_EQ(clipboard_.contents.toStdString(), page->output()->text);
  EXPECT_EQ(page->feedback(), QString("Copied."));

  // `answer` sets what the fake chooser returns next, and `proposedName` is the name the page
  // offered in its request.
  answer(folder() / "conversion.txt");
  page->exportText();
  EXPECT_EQ(proposedName(), "Tumarly-Conversion.txt");
  EXPECT_EQ(read(folder() / "conversion.txt"), page->output()->text);
  EXPECT_EQ(page->feedback(), QString("Text exported."));

  // A directory named like a text file cannot be opened for writing, so the export fails and the
  // failure message must replace "Text exported.".
  std::filesystem::create_directories(folder() / "folder.txt");
  answer(folder() / "folder.txt");
  page->exportText();
  EXPECT_EQ(page->feedback(), QString("Could not export the text."));

  // Copying first resets the feedback to "Copied.", so a cancelled chooser can be seen to leave it
  // untouched.
  page->copyResult();
  answer(std::nullopt);
  page->exportText();
  EXPECT_EQ(page->feedback(), QString("Copied.")) << "a cancelled panel changes nothing";

  page->setTarget(Script::latin);
  page->preview();
  // With `accepts` false the fake clipboard does not hold the text afterwards. The page must then
  // show no feedback at all, not a false "Copied.".
  clipboard_.accepts = false;
  page->copyResult();
  EXPECT_FALSE(page->feedback()) << "a clipboard that did not take the text shows nothing";
}

}  // namespace
}  // namespace tumarly::testing
