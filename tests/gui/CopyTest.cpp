#include "model/DigitText.h"
#include "base/Exception.h"
#include "platform/Clipboard.h"
#include "platform/PushButton.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/MessageBoxWatcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// The first two lines of the start image's digit text after one and after two
// presses: each test case runs in a fresh process, whose generator starts at 0.
const std::string FirstTextLines[2] = {"12513372227222212771111552352257351751572572711315",
                                       "11523371112272522553713157525522717552332371372353"};
const std::string SecondTextLines[2] = {"55211712271527151232713535517253377137321325157357",
                                        "22773525517317172251221175232153523332532315277133"};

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
void expectStartImageDigits(const std::string& digits, const std::string (&firstLines)[2])
{
    EXPECT_EQ(digits.size(), 416u);
    const std::vector<std::string> lines = linesOf(digits);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], firstLines[0]);
    EXPECT_EQ(lines[1], firstLines[1]);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.size(), 50u) << line;
        EXPECT_EQ(line.find_first_not_of("12357"), std::string::npos) << line;
    }
}

class ThrowingClipboard : public Clipboard {
public:
    void setText(const QString& text) override
    {
        texts.push_back(text);
        throw Exception("クリップボードを開くことができません");
    }

    std::vector<QString> texts;
};

class CopyTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override { replaceClipboard(nullptr); }

    QString copy()
    {
        QTest::mouseClick(window.btnCopy, Qt::LeftButton);
        return QGuiApplication::clipboard()->text();
    }

    TfrmKorvel window;
};

TEST_F(CopyTest, FirstCopyHoldsTheStartImageAndTheInstructionLine)
{
    const QString copied = copy();

    EXPECT_EQ(copied.size(), 416 + 2 + QString::fromUtf8(InstructionLine).size());
    expectStartImageDigits(digitTextOf(copied), FirstTextLines);
}

TEST_F(CopyTest, SecondCopyDrawsNewDigits)
{
    const std::string first = digitTextOf(copy());
    const std::string second = digitTextOf(copy());

    EXPECT_NE(second, first);
    expectStartImageDigits(second, SecondTextLines);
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
    const TImageAttr rows[2][5] = {{ia0, ia4, ia6, ia8, ia9}, {ia9, ia8, ia6, ia4, ia0}};
    Probe::setImageSize(window, 5, 2);
    for (std::int32_t y = 0; y < 2; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            Probe::setAttr(window, x, y, rows[y][x]);

    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        EXPECT_EQ(copy().toStdString(), ClipboardText("04689\r\n98640\r\n"));
    }
}

// A copy that cannot take the clipboard reports it in the error box, leaves the
// clipboard as it was and still uses up its digits: the next copy goes on from there.
TEST_F(CopyTest, FailedCopyShowsTheErrorAndAdvancesTheGenerator)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    ThrowingClipboard failing;
    replaceClipboard(&failing);

    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    qsizetype buttonCount = 0;
    test::MessageBoxWatcher watcher([&](QMessageBox& box) {
        text = box.text();
        title = box.windowTitle();
        icon = box.icon();
        buttons = box.standardButtons();
        buttonCount = box.buttons().size();
    });
    QTest::mouseClick(window.btnCopy, Qt::LeftButton);

    ASSERT_EQ(watcher.seen(), 1);
    EXPECT_EQ(text.toStdString(), "クリップボードを開くことができません.");
    EXPECT_EQ(title.toStdString(), "コルベルジェネレータ");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_EQ(buttonCount, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "earlier");
    ASSERT_EQ(failing.texts.size(), 1u);
    expectStartImageDigits(digitTextOf(failing.texts[0]), FirstTextLines);

    replaceClipboard(nullptr);
    expectStartImageDigits(digitTextOf(copy()), SecondTextLines);
}

} // namespace
} // namespace korvel
