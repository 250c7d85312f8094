#include "model/DigitText.h"
#include "platform/Clipboard.h"
#include "platform/PushButton.h"
#include "tests/support/Digits.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/WindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;
using StartLines = std::array<std::string_view, 2>;

const std::string Tail = "\r\n" + std::string(InstructionLine);

// The digit text in front of the CR LF and instruction line that must close a copied text.
std::string digitTextOf(const QString& copied)
{
    const std::string bytes = copied.toStdString();
    if (!bytes.ends_with(Tail)) {
        ADD_FAILURE() << "the copied text does not end in CR LF and the instruction line: "
                      << testing::PrintToString(bytes);
        return {};
    }
    return bytes.substr(0, bytes.size() - Tail.size());
}

// The lines of a digit text, every one of which must be ended by CR LF.
std::vector<std::string> linesOf(const std::string& digits)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < digits.size();) {
        const std::size_t end = digits.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line not ended by CR LF: " << testing::PrintToString(digits);
            break;
        }
        lines.push_back(digits.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Eight lines of fifty digits without a hole, as the empty start image gives.
void expectStartImageDigits(const std::string& digits, const StartLines& firstLines)
{
    EXPECT_EQ(digits.size(), 416u);
    const std::vector<std::string> lines = linesOf(digits);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], firstLines[0]);
    EXPECT_EQ(lines[1], firstLines[1]);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.size(), 50u) << line;
        EXPECT_TRUE(std::ranges::all_of(line, test::isSolidDigit)) << line;
    }
}

class CopyTest : public test::WindowFixture {
protected:
    QString copy()
    {
        QTest::mouseClick(window.btnCopy, Qt::LeftButton);
        return QGuiApplication::clipboard()->text();
    }
};

TEST_F(CopyTest, FirstCopyHoldsTheStartImageAndTheInstructionLine)
{
    const QString copied = copy();

    EXPECT_EQ(copied.size(), 416 + 2 + QString::fromUtf8(InstructionLine).size());
    expectStartImageDigits(digitTextOf(copied), test::FirstStartLines);
}

TEST_F(CopyTest, SecondCopyDrawsNewDigits)
{
    const std::string first = digitTextOf(copy());
    const std::string second = digitTextOf(copy());

    EXPECT_NE(second, first);
    expectStartImageDigits(second, test::SecondStartLines);
}

TEST_F(CopyTest, OneCellImageGivesOneThenTwoThenFive)
{
    Probe::setImageSize(window, 1, 1);

    for (const char* digits : {"1\r\n", "2\r\n", "5\r\n"}) {
        SCOPED_TRACE(digits);
        EXPECT_EQ(copy().toStdString(), ClipboardText(digits));
    }
}

TEST_F(CopyTest, PaintedDigitsCopyTheSameTextEveryTime)
{
    Probe::setImageSize(window, 5, 2);
    paint(test::HoleDigitRows);

    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        EXPECT_EQ(copy().toStdString(), ClipboardText(test::HoleDigitRowsText));
    }
}

// A copy that cannot take the clipboard reports it in the error box, leaves the
// clipboard as it was and still uses up its digits: the next copy goes on from there.
TEST_F(CopyTest, FailedCopyShowsTheErrorAndAdvancesTheGenerator)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    test::RecordingClipboard failing;
    failing.refuses = true;
    replaceClipboard(&failing);

    test::MessageBoxWatcher watcher;
    QTest::mouseClick(window.btnCopy, Qt::LeftButton);

    ASSERT_EQ(watcher.seen(), 1);
    EXPECT_TRUE(test::isErrorBox(watcher.boxes()[0], "クリップボードを開くことができません."));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "earlier");
    ASSERT_EQ(failing.copies, 1);
    expectStartImageDigits(digitTextOf(failing.last), test::FirstStartLines);

    replaceClipboard(nullptr);
    expectStartImageDigits(digitTextOf(copy()), test::SecondStartLines);
}

} // namespace
} // namespace korvel
