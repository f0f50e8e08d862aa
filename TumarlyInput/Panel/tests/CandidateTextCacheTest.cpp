// The panel's kept texts are what Qt itself would show: a word cut to its room exactly as
// QFontMetricsF::elidedText cuts it, whether or not it was measured before.
#include "Panel/CandidateTextCache.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "PanelFixture.h"

namespace tumarly {
namespace {

TEST(CandidateTextCache, AWordIsCutAsQtCutsItWhateverItsRoom) {
  const QFont font = CandidateTypeface().wordFont(testing::bundleTypefaces());
  for (const QString& word : {QStringLiteral("қазақстандықтар"), QStringLiteral("سالەم"),
                              QStringLiteral("a"), QStringLiteral("ab\tcd")}) {
    const qreal advance = QFontMetricsF(font).horizontalAdvance(word);
    for (const qreal room :
         {advance - 30, advance - 1.5, advance - 1, advance - 0.5, advance, advance + 0.5,
          advance + 1, advance + 1.01, advance + 2, advance + 40}) {
      const QString expected = QFontMetricsF(font).elidedText(word, Qt::ElideRight, room);
      CandidateTextCache measured;
      measured.advance(word, font);
      EXPECT_EQ(measured.line(word, font, font, room, false, Qt::LeftToRight).shown(), expected)
          << word.toStdString() << " measured, in " << room << " for " << advance;
      CandidateTextCache fresh;
      EXPECT_EQ(fresh.line(word, font, font, room, false, Qt::LeftToRight).shown(), expected)
          << word.toStdString() << " unmeasured, in " << room << " for " << advance;
    }
  }
}

}  // namespace
}  // namespace tumarly
