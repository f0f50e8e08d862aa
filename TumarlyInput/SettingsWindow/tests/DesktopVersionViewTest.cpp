/*
 * Drives DesktopVersionView against a DesktopOnline client whose service URL points at a loopback
 * port with no listener, so any check the view starts can only fail. Client seeds an optional
 * manifest into an in-memory store before building DesktopOnline, which lets a release be known
 * before any network traffic. Each test shows the view with a fake URL opener and reads its link,
 * button, status and version widgets.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

// The client's header uses Qt's keywords, which this test program turns off for GLib's sake.
#define signals Q_SIGNALS
#include "Online/DesktopOnline.h"
#undef signals
#include "Online/ProductMetrics.h"
#include "SettingsWindow/DesktopVersionView.h"
#include "SettingsWindowTesting/FakeUrlOpener.h"

namespace tumarly {
namespace {

// A client of a service that is not there: a loopback port nobody listens on.
struct Client {
  platform::DefaultsStore store = platform::DefaultsStore::inMemory();
  ProductMetrics metrics{nullptr};
  std::unique_ptr<DesktopOnline> online;

  explicit Client(std::optional<std::string> manifest = {}) {
    if (manifest) store.setData(DesktopOnline::kUpdateManifestKey, *manifest);
    DesktopOnline::Options options;
    // Listening on port zero lets the system pick a free port; closing it right after leaves that
    // port with no listener, so connections to it are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    options.service =
        QUrl(QStringLiteral("https://127.0.0.1:%1/desktop/v1/").arg(probe.serverPort()));
    probe.close();
    // With currentBuild 42, the manifest "43\n1.2.0\n" used below must already make release()
    // non-empty.
    options.currentBuild = 42;
    online = std::make_unique<DesktopOnline>(metrics, &store, options);
  }

  // Waits (generously) for the check to end.
  bool finished() {
    // qWaitFor processes events until the status leaves checking or 30 000 ms pass, and returns
    // false on timeout.
    return QTest::qWaitFor(
        [this] { return online->updateStatus() != DesktopOnline::Status::checking; }, 30'000);
  }
};

TEST(DesktopVersionView, BeforeAnyCheckAStoredReleaseIsLinkedAndTheStatusSaysDaily) {
  Client client("43\n1.2.0\n");
  testing::FakeUrlOpener urls;
  DesktopVersionView view(client.online.get(), urls, true);
  view.show();
  ASSERT_TRUE(client.online->release());
  EXPECT_TRUE(view.link()->isVisible());
  EXPECT_EQ(view.link()->accessibleName(), QStringLiteral("Version 1.2.0 available"));
  EXPECT_EQ(view.status()->text(), QStringLiteral("Checks daily when you open Settings."));
  // Emitting linkActivated directly runs the view's link handler, which must open the download
  // page through the fake opener exactly once.
  Q_EMIT view.link()->linkActivated(QStringLiteral("download"));
  ASSERT_EQ(urls.opened.size(), 1u);
  EXPECT_EQ(urls.opened.front(), DesktopOnline::downloadPage());
}

TEST(DesktopVersionView, TheButtonIsOffWhileACheckRunsAndAFailureKeepsTheKnownRelease) {
  Client client("43\n1.2.0\n");
  testing::FakeUrlOpener urls;
  DesktopVersionView view(client.online.get(), urls, true);
  view.show();
  // The status must already be checking when the click returns, before the event loop runs.
  QTest::mouseClick(view.button(), Qt::LeftButton);
  ASSERT_EQ(client.online->updateStatus(), DesktopOnline::Status::checking);
  EXPECT_FALSE(view.button()->isEnabled());
  EXPECT_EQ(view.status()->text(), QStringLiteral("Checking…"));
  // A second press during the check starts nothing.
  view.button()->click();
  // Only a failure can end this check, since nothing listens on the port; the button must come
  // back while the stored release stays linked.
  ASSERT_TRUE(client.finished());
  EXPECT_EQ(client.online->updateStatus(), DesktopOnline::Status::unavailable);
  EXPECT_TRUE(view.button()->isEnabled());
  EXPECT_EQ(view.status()->text(), QStringLiteral("Update check unavailable. Try again later."));
  EXPECT_TRUE(view.link()->isVisible()) << "the release known before stays";
}

TEST(DesktopVersionView, WithoutControlsOnlyTheVersionAndTheLink) {
  Client client;
  testing::FakeUrlOpener urls;
  // false builds the footer form, where label, button and status are never created and their
  // getters return null.
  DesktopVersionView footer(client.online.get(), urls, false);
  footer.show();
  EXPECT_EQ(footer.label(), nullptr);
  EXPECT_EQ(footer.button(), nullptr);
  EXPECT_EQ(footer.status(), nullptr);
  EXPECT_FALSE(footer.link()->isVisible()) << "no newer release known";
  EXPECT_EQ(footer.version()->text(), DesktopVersionView::installedVersion());
}

}  // namespace
}  // namespace tumarly
