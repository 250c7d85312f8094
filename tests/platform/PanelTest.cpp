/*
 * Checks the painted look of Panel and Bevel by grabbing them into images without showing a
 * window. The expected edge colours are read from each widget's own palette, so the tests hold
 * under different themes. Frames are compared pixel by pixel; the caption, whose exact shape
 * depends on the font, is judged only by where its ink lies.
 */
#include "platform/Panel.h"
#include "platform/Bevel.h"
#include "platform/Colors.h"
#include "tests/support/PixelCheck.h"

#include <QFont>

#include <gtest/gtest.h>

namespace korvel {
namespace {

// rgb() always has full alpha, like the other colours used here, so that the values can be
// compared whole.
QRgb paletteColor(const QWidget& widget, QPalette::ColorRole role)
{
    return widget.palette().color(role).rgb();
}

// The bottom and right sides run to the corners, so the top-right and
// bottom-left pixels take the bottom-right colour.
TEST(PanelLooks, OnePixelBevelAroundTheColour)
{
    struct Row {
        const char* name;
        QSize size;
        Panel::Bevel bevel;
        QPalette::ColorRole topLeft;
        QPalette::ColorRole bottomRight;
    };
    const Row rows[] = {
        {"lowered-palette-panel", {25, 25}, Panel::Bevel::Lowered, QPalette::Dark, QPalette::Light},
        {"raised-palette-panel", {25, 25}, Panel::Bevel::Raised, QPalette::Light, QPalette::Dark},
        {"lowered-tool-panel", {532, 42}, Panel::Bevel::Lowered, QPalette::Dark, QPalette::Light},
        {"raised-tool-panel", {532, 42}, Panel::Bevel::Raised, QPalette::Light, QPalette::Dark},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Panel panel;
        panel.resize(row.size);
        panel.setColor(clMoneyGreen);
        panel.setBevel(row.bevel);
        const QImage image = panel.grab().toImage();

        const QRgb topLeft = paletteColor(panel, row.topLeft);
        const QRgb bottomRight = paletteColor(panel, row.bottomRight);
        const int right = row.size.width() - 1;
        const int bottom = row.size.height() - 1;
        ASSERT_EQ(image.size(), row.size);
        EXPECT_TRUE(test::pixelsMatch(image, [&](int x, int y) {
            // Has to come before the test for the top and left sides: in a 25 x 25 panel (24, 0)
            // and (0, 24) lie on both.
            if (x == right || y == bottom)
                return bottomRight;
            return x == 0 || y == 0 ? topLeft : clMoneyGreen;
        }));
    }
}

TEST(PanelLooks, CaptionSitsInTheMiddleOfTheColour)
{
    for (const Panel::Bevel bevel : {Panel::Bevel::Lowered, Panel::Bevel::Raised}) {
        SCOPED_TRACE(bevel == Panel::Bevel::Lowered ? "lowered" : "raised");
        Panel panel;
        QFont font(QStringLiteral("VL PGothic"));
        font.setPixelSize(12);
        panel.setFont(font);
        panel.resize(25, 25);
        panel.setColor(clMoneyGreen);
        panel.setFontColor(clBlack);
        panel.setCaption(QStringLiteral("6"));
        panel.setBevel(bevel);
        const QImage image = panel.grab().toImage();

        // Inside the frame only the colour and the caption's ink, and the ink centred.
        QRect ink;
        // Pixels 1 to 23 leave out the frame, whose colours would otherwise count as ink. The
        // rectangle starts null and grows to the box around all pixels that are not the panel
        // colour.
        for (int y = 1; y < 24; ++y) {
            for (int x = 1; x < 24; ++x) {
                const QRgb c = image.pixel(x, y) | 0xFF000000;
                if (c != clMoneyGreen)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        ASSERT_FALSE(ink.isNull()) << "no caption drawn";
        // The middle of 25 pixels is 12. Ink from 10 to 15 has its centre at 12 by integer
        // division, so a small tolerance is needed, and a wider one for the height.
        EXPECT_LE(std::abs(ink.center().x() - 12), 1)
            << "ink from x " << ink.left() << " to " << ink.right();
        EXPECT_LE(std::abs(ink.center().y() - 12), 2)
            << "ink from y " << ink.top() << " to " << ink.bottom();
    }
}

TEST(BevelLooks, OneLoweredLineAlongTheLeftEdgeOnly)
{
    Bevel bevel;
    bevel.resize(13, 25);
    const QImage image = bevel.grab().toImage();
    const QRgb shadow = paletteColor(bevel, QPalette::Dark);
    const QRgb light = paletteColor(bevel, QPalette::Light);
    const QRgb background = paletteColor(bevel, QPalette::Window);
    // The row is ignored, so both lines must run the full height, and the right, top and bottom
    // sides must have none.
    EXPECT_TRUE(test::pixelsMatch(image, [&](int x, int) {
        return x == 0 ? shadow : x == 1 ? light : background;
    }));
}

} // namespace
} // namespace korvel
