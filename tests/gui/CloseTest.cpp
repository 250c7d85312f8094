/*
 * Runs the window through a table of edits and copies, closes it, and checks whether a question
 * appears, what it says and whether the window stays open. The rows share one window, so each ends
 * by showing it again and restoring an empty 50 x 8 picture that has been copied.
 */
#include "platform/PushButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

const char* const Question
    = "絵の変更をまだコピーしていません。閉じると変更は失われます。閉じてもよろしいですか？";

class Close : public test::WindowFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up returns from that function alone; the macro makes
        // this one stop too.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        replaceClipboard(&copies);
    }
    void copy() { QTest::mouseClick(window.btnCopy, Qt::LeftButton); }

    test::RecordingClipboard copies;
};

// Closing asks first where a painted picture differs from what the last copy
// held; the answer decides.
TEST_F(Close, AskedBeforeAChangedPictureIsLost)
{
    struct Row {
        const char* name;
        std::function<void()> before;
        // Empty where no question may come.
        const char* answer;
        bool closes;
    };
    const auto paint = [&] { Probe::setAttr(window, 3, 2, ia6); };
    const Row rows[] = {
        {"an empty picture", [] {}, "", true},
        {"painted, never copied, キャンセル", paint, "キャンセル", false},
        {"painted, never copied, 閉じる", paint, "閉じる", true},
        {"painted and copied",
         [&] {
             paint();
             copy();
         },
         "", true},
        {"copied, then changed",
         [&] {
             paint();
             copy();
             Probe::setAttr(window, 4, 2, ia9);
         },
         "キャンセル", false},
        {"copied, then only its size changed",
         [&] {
             paint();
             copy();
             // Has to differ from the 8 that the reset leaves, or the size would not change.
             window.seHeight->setText(QStringLiteral("9"));
         },
         "キャンセル", false},
        {"painted, then cleared",
         [&] {
             // Ends as the empty picture the reset copied, so the painting in between must not
             // count.
             paint();
             QTest::mouseClick(window.btnClear, Qt::LeftButton);
         },
         "", true},
        {"a copy that failed keeps the question",
         [&] {
             paint();
             copies.refuses = true;
             // Lives until the lambda returns, so it is gone before the watcher for the closing
             // question is made.
             test::MessageBoxWatcher errors;
             copy();
         },
         "キャンセル", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        // Clicks the button whose text is the row's answer, while the box is up.
        test::MessageBoxWatcher boxes([&](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                if (button->text().toStdString() == row.answer)
                    button->click();
        });
        window.close();
        if (*row.answer) {
            // Fatal, since the lines below index the first box.
            ASSERT_EQ(boxes.seen(), 1);
            EXPECT_EQ(boxes.boxes()[0].text.toStdString(), Question);
            EXPECT_EQ(boxes.boxes()[0].title.toStdString(), "コルベルジェネレータ");
            EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Question);
            EXPECT_EQ(boxes.boxes()[0].buttons, 2);
        } else {
            EXPECT_EQ(boxes.seen(), 0);
        }
        EXPECT_EQ(window.isVisible(), !row.closes);
        // The next row starts from an empty picture that a copy holds, as a
        // start leaves it.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        Probe::setImageSize(window, 50, 8);
        window.seWidth->setText(QStringLiteral("50"));
        window.seHeight->setText(QStringLiteral("8"));
        QTest::mouseClick(window.btnClear, Qt::LeftButton);
        // Must precede the copy, which would otherwise be refused and leave the next row with an
        // uncopied picture.
        copies.refuses = false;
        copy();
    }
}

} // namespace
} // namespace korvel
