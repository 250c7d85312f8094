/*
 * Checks that text set through clipboard() reaches the Qt system clipboard byte for byte, and that
 * replaceClipboard diverts it to a recording object and back again. Results are read from
 * QGuiApplication's clipboard directly. The replacement outlasts a single call, so the fixture
 * undoes it after each test.
 */
#include "platform/Clipboard.h"

#include "model/DigitText.h"
#include "tests/support/Digits.h"
#include "tests/support/RecordingClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

class ClipboardTest : public testing::Test {
protected:
    // Runs even after a failed ASSERT, so that no later test is left with a pointer to a
    // replacement that was local to a test.
    void TearDown() override { replaceClipboard(nullptr); }

    static std::string systemText() { return QGuiApplication::clipboard()->text().toStdString(); }
};

TEST_F(ClipboardTest, SystemClipboardHoldsExactlyTheText)
{
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"CR LF line ends stay as they are", "12513\r\n11523\r\n"},
        {"a lone LF is not widened to CR LF", "1\n2\r\n"},
        {"the Japanese instruction line", std::string(InstructionLine)},
        {"a whole copied text, replacing the one before", ClipboardText(test::HoleDigitRowsText)},
    };
    // The clipboard is not emptied between rows; each text has to displace the one before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clipboard().setText(QString::fromStdString(row.text));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->hasText());
        EXPECT_EQ(systemText(), row.text);
    }
}

TEST_F(ClipboardTest, ReplacementTakesTheTextsUntilTheSystemClipboardIsBack)
{
    clipboard().setText(QStringLiteral("before"));
    test::RecordingClipboard replacement;

    replaceClipboard(&replacement);
    EXPECT_EQ(&clipboard(), &replacement);
    clipboard().setText(QStringLiteral("to the replacement"));
    EXPECT_EQ(replacement.copies, 1);
    EXPECT_EQ(replacement.last.toStdString(), "to the replacement");
    EXPECT_EQ(systemText(), "before");

    replaceClipboard(nullptr);
    EXPECT_NE(&clipboard(), &replacement);
    clipboard().setText(QStringLiteral("to the system"));
    EXPECT_EQ(systemText(), "to the system");
    // Still 1, so the last text did not go to both places.
    EXPECT_EQ(replacement.copies, 1);
}

} // namespace
} // namespace korvel
