/*
 * Tests the settings view, its guide page and the process-wide shared settings window, with the
 * fixture's model parts standing in for every service. namedPages builds page factories that tag
 * each page with its section's number and record the model they were given, so a test can tell
 * which factory ran and with what. settle drains queued events and deferred deletes between steps,
 * so pages and windows removed with deleteLater are really gone before the checks. SharedWindow
 * puts counting hooks on the shared window in SetUp and clears them in TearDown, after closing any
 * window still open, because that object outlives every test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "SettingsFixture.h"
#include "SettingsWindow/DesktopVersionView.h"
#include "SettingsWindow/GeneralPage.h"
#include "SettingsWindow/GuidePage.h"
#include "SettingsWindow/SectionButton.h"
#include "SettingsWindow/SettingsView.h"
#include "SettingsWindow/SettingsWindow.h"
#include "tumarly_testing/PrivateDesktop.h"

namespace tumarly {
namespace {

// Pages that say which section made them and with which model.
std::map<SettingsSection, SettingsPageFactory> namedPages(std::vector<SettingsModel*>* seen) {
  std::map<SettingsSection, SettingsPageFactory> pages;
  for (const SettingsSection section : {SettingsSection::keyboard, SettingsSection::conversion,
                                        SettingsSection::dictionary, SettingsSection::privacy}) {
    // Each factory captures its own section by value, so the object name tells factories apart
    // (keyboard gives "page-1", as the table below expects); with a null `seen` nothing is
    // recorded.
    pages[section] = [section, seen](SettingsModel& model, QWidget* parent) -> QWidget* {
      if (seen) seen->push_back(&model);
      auto* page = new QLabel(parent);
      page->setObjectName(QStringLiteral("page-%1").arg(int(section)));
      return page;
    };
  }
  return pages;
}

// processEvents alone does not run deferred deletes requested outside a running event loop, so
// they are sent explicitly; the second pass delivers whatever those deletions posted.
void settle() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

// Each row picks one check: an empty expected means no page, "notice" means the missing-service
// label, a "page-" prefix means a registered factory's page, and anything else is a class name.
TEST(SettingsView, EachSectionShowsItsPageOrNothing) {
  struct Row {
    SettingsSection section;
    bool withCandidates;
    const char* expected;  // object name, class name, or "" for no page
    const char* why;
  };
  const Row rows[] = {
      {SettingsSection::general, true, "tumarly::GeneralPage", "built in"},
      {SettingsSection::help, true, "tumarly::GuidePage", "built in"},
      {SettingsSection::keyboard, true, "page-1", "a registered page"},
      {SettingsSection::voice, true, "", "nothing registered: nothing shown"},
      {SettingsSection::conversion, true, "page-3", "registered, with a candidate service"},
      {SettingsSection::dictionary, false, "notice", "no candidate service: the notice"},
      {SettingsSection::conversion, false, "notice", "no candidate service: the notice"},
      {SettingsSection::privacy, false, "page-5", "needs no candidate service"},
  };
  for (const Row& row : rows) {
    testing::ModelParts parts;
    std::vector<SettingsModel*> seen;
    // The second argument to model() decides whether the candidate service exists; that is the
    // only thing the rows vary besides the section.
    SettingsView view(parts.model(false, row.withCandidates), namedPages(&seen));
    view.setSection(row.section);
    // The section's button is selected even when the section shows no page at all.
    EXPECT_TRUE(view.sectionButton(row.section)->selected()) << row.why;
    const std::string expected = row.expected;
    if (expected.empty()) {
      EXPECT_EQ(view.page(), nullptr) << row.why;
      continue;
    }
    ASSERT_NE(view.page(), nullptr) << row.why;
    if (expected == "notice") {
      auto* label = qobject_cast<QLabel*>(view.page());
      ASSERT_NE(label, nullptr) << row.why;
      EXPECT_EQ(label->text(), QStringLiteral("Dictionary data could not be loaded.")) << row.why;
      // For notice rows the factory must never be called, so `seen` stays empty.
      EXPECT_TRUE(seen.empty()) << "the page is not made without its service";
    } else if (expected.rfind("page-", 0) == 0) {
      EXPECT_EQ(view.page()->objectName().toStdString(), expected) << row.why;
      ASSERT_EQ(seen.size(), 1u) << row.why;
      EXPECT_EQ(seen.front(), &view.model()) << "the factory gets the window's model";
    } else {
      // Built-in pages are told apart by the meta-object's class name, which includes the
      // namespace, hence "tumarly::GeneralPage".
      EXPECT_EQ(std::string(view.page()->metaObject()->className()), expected) << row.why;
    }
  }
}

TEST(SettingsView, SwitchingSectionStartsAFreshPageAtItsTop) {
  testing::ModelParts parts;
  SettingsView view(parts.model(), {});
  // At the smallest allowed size the General page overflows, which gives the scroll bar a range to
  // test against.
  view.resize(SettingsWindow::kMinimumWidth, SettingsWindow::kMinimumHeight);
  view.show();
  settle();
  QScrollBar* bar = view.scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the General page is taller than the smallest window";
  // Scrolled to the bottom before switching, so a value of 0 afterwards proves the new page starts
  // at its top.
  bar->setValue(bar->maximum());
  QTest::mouseClick(view.sectionButton(SettingsSection::help), Qt::LeftButton);
  settle();
  EXPECT_EQ(view.section(), SettingsSection::help);
  EXPECT_EQ(bar->value(), 0);
  QWidget* first = view.page();
  view.setSection(SettingsSection::general);
  settle();
  // The pointer is only compared, never used: switching replaces the page instead of reusing the
  // previous widget.
  EXPECT_NE(view.page(), first);
  // Exactly one button is selected after switching: the one for the shown section.
  for (const SettingsSection section : kAllSettingsSections)
    EXPECT_EQ(view.sectionButton(section)->selected(), section == SettingsSection::general);
}

TEST(SettingsView, TheTrialSurvivesSectionSwitches) {
  testing::ModelParts parts;
  SettingsView view(parts.model(), {});
  view.show();
  settle();
  // The sample is stored in the model, not in the page, so the rebuilt General page must show it
  // again.
  view.model().setSample(QStringLiteral("kitap"));
  view.setSection(SettingsSection::help);
  view.setSection(SettingsSection::general);
  auto* page = qobject_cast<GeneralPage*>(view.page());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->trialField()->text(), QStringLiteral("kitap"));
}

TEST(SettingsView, TheFooterShowsTheVersionOnly) {
  testing::ModelParts parts;
  SettingsView view(parts.model(), {});
  DesktopVersionView* footer = view.footerVersion();
  ASSERT_NE(footer, nullptr);
  // The footer keeps only the version text; the label, update button and status exist only on the
  // guide page's version row.
  EXPECT_EQ(footer->label(), nullptr);
  EXPECT_EQ(footer->button(), nullptr);
  EXPECT_EQ(footer->status(), nullptr);
  EXPECT_EQ(footer->version()->text(), DesktopVersionView::installedVersion());
  // Outside a bundle the installed version is this format with both of its values empty.
  EXPECT_EQ(DesktopVersionView::installedVersion(), QStringLiteral(" ()"))
      << "outside a bundle both values are empty";
}

TEST(GuidePage, TheVersionRowWithControlsAndTheWebsiteLink) {
  testing::ModelParts parts;
  auto model = parts.model();
  GuidePage page(*model);
  page.show();
  settle();
  DesktopVersionView* version = page.version();
  ASSERT_NE(version->label(), nullptr);
  EXPECT_EQ(version->label()->text(), QStringLiteral("Current version"));
  EXPECT_EQ(version->status()->text(), QStringLiteral("Checks daily when you open Settings."));
  EXPECT_FALSE(version->link()->isVisible()) << "no newer release known";
  // Emitting linkActivated directly stands in for a click; the fixture's URL opener records every
  // URL it is asked to open.
  Q_EMIT page.link()->linkActivated(GuidePage::website().toString());
  ASSERT_EQ(parts.urls.opened.size(), 1u);
  EXPECT_EQ(parts.urls.opened.front(), GuidePage::website());
  EXPECT_TRUE(GuidePage::website().isValid());
  EXPECT_FALSE(GuidePage::website().isRelative());
}

TEST(GuidePage, NamesTheLinuxDesktopInEveryLanguage) {
  // LANGUAGE is set before the model and the page are made, so the page's texts are chosen in that
  // language; it is unset afterwards so later tests get the default.
  for (const char* language : {"en_US", "zh_CN", "kk_KZ"}) {
    qputenv("LANGUAGE", language);
    testing::ModelParts parts;
    auto model = parts.model();
    GuidePage page(*model);
    QStringList texts;
    for (const QLabel* label : page.findChildren<QLabel*>()) texts << label->text();
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QStringLiteral("macOS"))) << language;
    EXPECT_TRUE(all.contains(QStringLiteral("IBus"))) << language;
    // The range must use an en dash rather than a hyphen in every language.
    EXPECT_TRUE(all.contains(QStringLiteral("1–5"))) << language << ": an en dash";
  }
  qunsetenv("LANGUAGE");
}

// The process's one window: made on demand, reused while open, forgotten on close.
class SharedWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counting calls to makeModel shows whether show() built a new window or reused the open one.
    SettingsWindow::shared().makeModel = [this](bool preview) {
      ++made;
      return parts.model(preview);
    };
    SettingsWindow::shared().onClosed = [this] { ++closed; };
  }
  void TearDown() override {
    // Closing and settling returns the shared window to having no window, and the hooks are
    // cleared because they capture this fixture, which is destroyed after the test.
    if (SettingsWindow::shared().window()) SettingsWindow::shared().window()->close();
    settle();
    SettingsWindow::shared().makeModel = nullptr;
    SettingsWindow::shared().onClosed = nullptr;
  }

  testing::ModelParts parts;
  int made = 0;
  int closed = 0;
};

TEST_F(SharedWindow, ShowingAnOpenWindowOnlyBringsItForward) {
  SettingsWindow& shared = SettingsWindow::shared();
  shared.show(false);
  SettingsView* first = shared.window();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Tumarly"));
  EXPECT_EQ(first->size(), QSize(SettingsWindow::kWidth, SettingsWindow::kHeight));
  EXPECT_EQ(first->minimumSize(),
            QSize(SettingsWindow::kMinimumWidth, SettingsWindow::kMinimumHeight));
  first->setSection(SettingsSection::help);
  // A second show() on an open window neither rebuilds it nor applies the new preview flag: the
  // section stays, and `made` stays at 1.
  shared.show(true);
  EXPECT_EQ(shared.window(), first);
  EXPECT_FALSE(first->preview()) << "it keeps the flag it was made with";
  EXPECT_EQ(first->section(), SettingsSection::help);
  EXPECT_EQ(made, 1);
}

TEST_F(SharedWindow, ReopeningReadsTheStoreAgainAndStartsOver) {
  SettingsWindow& shared = SettingsWindow::shared();
  shared.show(false);
  shared.window()->setSection(SettingsSection::help);
  shared.window()->model().setSample(QStringLiteral("kitap"));
  // Closing and then settling must clear the shared pointer and call onClosed exactly once.
  shared.window()->close();
  settle();
  EXPECT_EQ(shared.window(), nullptr);
  EXPECT_EQ(closed, 1);

  // The store is changed between windows, so the new model has to read it again: 2 stored under
  // the script key must come back as Script::latin, and the earlier sample is not kept.
  parts.store.setInteger(Preferences::Keys::script, 2);
  shared.show(false);
  ASSERT_NE(shared.window(), nullptr);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(shared.window()->section(), SettingsSection::general);
  EXPECT_EQ(shared.window()->model().sample(), QStringLiteral("qaz"));
  EXPECT_EQ(shared.window()->model().preferences().script, Script::latin);
}

}  // namespace
}  // namespace tumarly

namespace tumarly {
namespace {

TEST(SettingsView, SystemAppearanceFollowsTheDesktopLive) {
  testing::GnomeSettings gnome;
  gnome.colorScheme("prefer-light");
  testing::ModelParts parts;
  // The desktop's own reading, not the fixture's.
  SettingsModel::Services services;
  services.defaults = &parts.store;
  services.fileChooser = &parts.files;
  services.urlOpener = &parts.urls;
  services.clipboard = &parts.clipboard;
  services.languageData = &testing::shippedLanguageData();
  SettingsView view(std::make_unique<SettingsModel>(std::move(services)), {});
  view.show();
  settle();
  const QColor lightPage = paletteColor(TumarlyDesktopPalette::light.page);
  const QColor darkPage = paletteColor(TumarlyDesktopPalette::dark.page);
  EXPECT_EQ(view.palette().color(QPalette::Window), lightPage);
  gnome.colorScheme("prefer-dark");
  // The colour scheme reaches the view asynchronously through settings notifications, so each
  // switch is awaited for up to ten seconds rather than checked at once.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return view.palette().color(QPalette::Window) == darkPage; }, 10'000));
  gnome.colorScheme("prefer-light");
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return view.palette().color(QPalette::Window) == lightPage; }, 10'000));
}

}  // namespace
}  // namespace tumarly
