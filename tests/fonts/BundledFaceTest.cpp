/*
 * Checks that the bundled Japanese face is what the preview resolves to, and that the window's
 * captions, size fields and error boxes draw their characters with real glyphs. The first test
 * pins down the machine's fonts and screen, on which the other results depend. The caption, field
 * and error box tests take texts and fonts from live widgets and pass them to drawnWithRealGlyphs,
 * which lays a text out and asks which face supplied its glyphs. The preview test works on the
 * rendered picture instead, counting its white regions.
 */
#include "app/PreviewFace.h"
#include "platform/Colors.h"
#include "platform/ExceptionDisplay.h"
#include "platform/Panel.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "raster/CanvasFont.h"
#include "raster/Fonts.h"
#include "tests/support/Digits.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/WhiteRegions.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// Each character of the text comes from a face that has it, drawn with a real
// glyph rather than the missing-glyph box.
testing::AssertionResult drawnWithRealGlyphs(const QString& text, const QFont& font,
                                             QPaintDevice* device)
{
    // Laid out for the device the text is shown on, so that the font is resolved at that device's
    // resolution. The glyph runs can be read only once the layout has a line.
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (int i = 0; i < text.size(); ++i) {
        // Asked for one character at a time, as font fallback may take neighbouring characters
        // from different faces, and the failure can then name the character.
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        if (runs.isEmpty())
            return testing::AssertionFailure()
                << "no glyph for character " << i << " of " << text.toStdString();
        for (const QGlyphRun& run : runs) {
            const QRawFont face = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            // Glyph index 0 is a font's missing-glyph box, so a run that contains it fails even
            // where the face claims to support the character.
            if (!face.supportsCharacter(text[i]) || glyphs.contains(0))
                return testing::AssertionFailure()
                    << "character " << i << " of " << text.toStdString() << " drawn in "
                    << face.familyName().toStdString() << ", which has no glyph for it";
        }
    }
    return testing::AssertionSuccess();
}

// The ctest environment's machine, on which the other cases would prove nothing.
TEST(BundledFaceTest, MachineHasNoJapaneseFaceButTheBundledOne)
{
    // With one of these installed, the other tests could pass on its glyphs rather than on the
    // bundled face's.
    for (const QString& face : GothicStandIns)
        EXPECT_FALSE(QFontDatabase::hasFamily(face)) << face.toStdString();
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(QFontDatabase::hasFamily(BundledGothicFace));
    // Twice the usual 96 dpi, so that a size wrongly taken from the screen shows up: 8 points
    // would be about 21 pixels here instead of 11.
    EXPECT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 192);
    EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1);
}

// Its names are its own, so it never answers for an installed VL PGothic.
TEST(BundledFaceTest, AnswersToNoNameOfTheFaceItComesFrom)
{
    // A font can be listed under its English or its Japanese name depending on the locale, so both
    // are tried.
    for (const QString& name : {QStringLiteral("VL PGothic"), QStringLiteral("VL Pゴシック")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(QFontDatabase::hasFamily(name));
    }
}

TEST(BundledFaceTest, PreviewFaceIsTheBundledOneAndFillsCleanly)
{
    const int pixelSize = defaultFontPixelSize();
    const bool japanese = QLocale::system().language() == QLocale::Japanese;
    // A point is 1/72 inch: 8 * 96 / 72 is 10.67, rounded to 11, and 9 * 96 / 72 is 12.
    EXPECT_EQ(pixelSize, japanese ? 12 : 11)
        << "8 points as a 96 dpi screen has them, 9 under a Japanese locale";
    // QFontInfo tells the face that was matched, where QFont::family() would only repeat the one
    // asked for.
    const QString face = QFontInfo(canvasFont({JapaneseGothicFace, clBlack, pixelSize})).family();
    EXPECT_EQ(face.toStdString(), BundledGothicFace.toStdString());
    EXPECT_TRUE(digitsFillCleanly(face, pixelSize));
}

using BundledFaceWindowTest = test::WindowFixture;

// Every digit of each row in view, each keeping both holes of its 8.
TEST_F(BundledFaceWindowTest, EightsPreviewTwoHolesEachAcrossTheWholePicture)
{
    paint(test::filledRows(50, 8, ia8));
    QTest::mouseClick(window.sbPreview, Qt::LeftButton);
    const QImage& picture = Probe::picture(window);
    const int lineHeight = Probe::previewLineHeight(window);
    // Fatal on a mismatch, since the strips below are cut at multiples of lineHeight and would no
    // longer line up with the rows of digits.
    ASSERT_EQ(picture.size(), QSize(501, 8 * lineHeight));
    for (int line = 0; line < 8; ++line) {
        SCOPED_TRACE(testing::Message() << "line " << line);
        EXPECT_EQ(std::ssize(test::whiteRegions(
                      picture.copy(0, line * lineHeight, picture.width(), lineHeight))),
                  50 * test::holesOf('8'));
    }
}

TEST_F(BundledFaceWindowTest, EveryCaptionIsDrawnWithRealGlyphs)
{
    // Counted so that the test can't pass by finding no widgets or only empty captions.
    int captions = 0;
    for (const Panel* panel : window.findChildren<Panel*>()) {
        if (panel->caption().isEmpty())
            continue;
        ++captions;
        EXPECT_TRUE(drawnWithRealGlyphs(panel->caption(), panel->font(), &window));
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty())
            continue;
        ++captions;
        EXPECT_TRUE(drawnWithRealGlyphs(button->text(), button->font(), &window));
    }
    // Two captions R, the five digits and three Japanese words make 10; a caption added to the
    // window has to be counted here too.
    EXPECT_EQ(captions, 10) << "R 0 4 6 8 9 R クリア コピー プレビュー";
}

// Whatever is typed or pasted into them.
TEST_F(BundledFaceWindowTest, SizeFieldsDrawAllPrintableAscii)
{
    QString ascii;
    // From the space, 0x20, to the tilde, 0x7E: 95 characters.
    for (char16_t c = u' '; c <= u'~'; ++c)
        ascii += QChar(c);
    for (const QLineEdit* field : {window.seWidth->lineEdit(), window.seHeight->lineEdit()})
        EXPECT_TRUE(drawnWithRealGlyphs(ascii, field->font(), &window));
}

TEST(BundledFaceTest, ErrorBoxTextsAreDrawnWithRealGlyphs)
{
    for (const QString& message : {QStringLiteral("クリップボードを開くことができません"),
                                   QStringLiteral("Range error [X=-1, Y=8]")}) {
        SCOPED_TRACE(message.toStdString());
        int texts = 0;
        // The watcher has to exist before show is called, so that it is there when the box
        // appears. Its callback counts into texts, which is read after show has returned.
        test::MessageBoxWatcher watcher([&](QMessageBox& box) {
            for (const QLabel* label : box.findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                ++texts;
                EXPECT_TRUE(drawnWithRealGlyphs(label->text(), label->font(), &box));
            }
            for (const QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
                ++texts;
                EXPECT_TRUE(drawnWithRealGlyphs(button->text(), button->font(), &box));
            }
        });
        ExceptionDisplay::show(message);
        // Without a box the callback and its checks would not have run at all, so the number seen
        // is checked as well.
        EXPECT_EQ(watcher.seen(), 1);
        EXPECT_EQ(texts, 2) << "the message and the OK button";
    }
}

} // namespace
} // namespace korvel
