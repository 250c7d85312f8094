/*
 * Drives the window's close path from the outside and checks what the user is asked, what gets
 * copied and whether the window goes away. A fixture puts a recording clipboard in place of the
 * real one, so copies can be counted, read back or made to fail. A message box watcher answers the
 * question from inside its callback, while the box is still open. The first test runs a table of
 * cases on one window, so each pass ends by restoring an empty, copied picture for the next. The
 * second holds the decoder on a condition variable until the question is up, which fixes the order
 * of two otherwise racing events.
 */
#include "platform/PushButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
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
        // A fatal assertion only returns from the function it is in, so the wrapper is what stops
        // this set-up when the base one has failed.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(activate());
        replaceClipboard(&copies);
    }
    // Goes through the button and returns nothing; the outcome is read from the recorder, or from
    // the error box when it refuses.
    void copy() { QTest::mouseClick(window.btnCopy, Qt::LeftButton); }

    // Its counter runs on through the whole table, so a row compares against the count it started
    // from.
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
        // Copies made by the answer; error boxes after the question.
        int copied = 0;
        // Added to the one question: the row whose copy fails expects 1 + 1 = 2 boxes.
        int errors = 0;
        // How the window is closed: its close button where none is given.
        QKeySequence keys = {};
    };
    // Column 3, row 2, both counted from 0; the check of the copied text further down looks for
    // the 6 at this very place.
    const auto paint = [&] { Probe::setAttr(window, 3, 2, ia6); };
    const Row rows[] = {
        {"an empty picture", [] {}, "", true},
        {"painted, never copied, キャンセル", paint, "キャンセル", false},
        {"painted, never copied, 閉じる", paint, "閉じる", true},
        {"painted, never copied, コピーして閉じる", paint, "コピーして閉じる", true, 1},
        {"コピーして閉じる where the copy fails",
         [&] {
             paint();
             // A refused copy is still counted by the recorder, which is why this row expects one
             // copy and one error, and a window that stays open.
             copies.refuses = true;
         },
         "コピーして閉じる", false, 1, 1},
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
             // Height goes from 8 to 9 with the cells untouched, so the size alone has to count as
             // a change.
             window.seHeight->setText(QStringLiteral("9"));
         },
         "キャンセル", false},
        {"painted, then cleared",
         [&] {
             paint();
             // Clearing brings back the empty 50 by 8 picture the row began with, which the last
             // copy holds, so nothing would be lost.
             QTest::mouseClick(window.btnClear, Qt::LeftButton);
         },
         "", true},
        {"a copy that failed keeps the question",
         [&] {
             paint();
             copies.refuses = true;
             // Takes the failed copy's error box here and is gone before the row's own watcher is
             // made, so the row expects only the question.
             test::MessageBoxWatcher errors;
             copy();
         },
         "キャンセル", false},
        {"Ctrl+Q, unchanged", [] {}, "", true, 0, 0, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"Ctrl+Q, changed", paint, "キャンセル", false, 0, 0, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"Ctrl+W, unchanged", [] {}, "", true, 0, 0, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"Ctrl+W, changed", paint, "閉じる", true, 0, 0, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"Ctrl+W from a size field",
         [&] {
             paint();
             // The shortcut has to reach the window even while a line edit has the keys.
             window.seWidth->lineEdit()->setFocus();
         },
         "キャンセル", false, 0, 0, QKeySequence(Qt::CTRL | Qt::Key_W)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        // Read after the row's preparation, so copies made there do not count as copies made by
        // the answer.
        const int copiesBefore = copies.copies;
        QString escapeAnswer, defaultAnswer;
        test::MessageBoxWatcher boxes([&](QMessageBox& box) {
            // The error box of a failed copy comes through here as well; leaving early keeps it
            // from overwriting the two answers noted from the question.
            if (box.icon() != QMessageBox::Question)
                return;
            escapeAnswer = box.escapeButton() ? box.escapeButton()->text() : QString();
            defaultAnswer = box.defaultButton() ? box.defaultButton()->text() : QString();
            // Buttons are found by their label, so a changed label leaves the question unanswered
            // here.
            for (QAbstractButton* button : box.buttons())
                if (button->text().toStdString() == row.answer)
                    button->click();
        });
        if (row.keys.isEmpty())
            window.close();
        else
            key(row.keys);
        if (*row.answer) {
            // Fatal, because the lines below index the boxes; the question comes first and the
            // error box, if there is one, second.
            ASSERT_EQ(boxes.seen(), 1 + row.errors);
            const test::ShownBox& question = boxes.boxes()[0];
            EXPECT_EQ(question.text.toStdString(), Question);
            EXPECT_EQ(question.title.toStdString(), "コルベルジェネレータ");
            EXPECT_EQ(question.icon, QMessageBox::Question);
            EXPECT_EQ(question.buttons, 3);
            EXPECT_EQ(escapeAnswer.toStdString(), "キャンセル");
            EXPECT_EQ(defaultAnswer.toStdString(), "キャンセル");
            if (row.errors) {
                EXPECT_TRUE(
                    test::isErrorBox(boxes.boxes()[1], "クリップボードを開くことができません."));
            }
        } else {
            EXPECT_EQ(boxes.seen(), 0);
        }
        EXPECT_EQ(copies.copies - copiesBefore, row.copied);
        if (row.copied && !row.errors) {
            // Third line, fourth character: the cell painted at column 3, row 2. A missing line
            // gives an empty string and a failed comparison instead of an index out of range.
            EXPECT_EQ(copies.last.split(QStringLiteral("\r\n")).value(2).mid(3, 1).toStdString(),
                      "6")
                << "the copy holds the painted cell";
        }
        EXPECT_EQ(window.isVisible(), !row.closes);
        // The next row starts from an empty picture that a copy holds, as a
        // start leaves it.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_NO_FATAL_FAILURE(activate());
        // The picture and both fields are set, so that they agree whatever size the row left
        // behind.
        Probe::setImageSize(window, 50, 8);
        window.seWidth->setText(QStringLiteral("50"));
        window.seHeight->setText(QStringLiteral("8"));
        QTest::mouseClick(window.btnClear, Qt::LeftButton);
        // Has to come before the copy: a refused one would leave the next row with a picture that
        // no copy holds.
        copies.refuses = false;
        copy();
        window.btnClear->setFocus();
    }
}

// A picture decoded while the close question is open waits for the answer: the
// user is never asked about a picture other than the one they see.
TEST_F(Close, APictureThatComesDuringTheQuestionWaitsForTheAnswer)
{
    struct Row {
        const char* answer;
        bool closes;
        // The picture's size once the question has been answered.
        QSize after;
    };
    // Cancelling lets the waiting 3 by 2 picture in; closing drops it and the 50 by 8 one stays.
    for (const Row& row : {Row{"キャンセル", false, {3, 2}}, Row{"閉じる", true, {50, 8}}}) {
        SCOPED_TRACE(row.answer);
        ASSERT_NO_FATAL_FAILURE(activate());
        Probe::setImageSize(window, 50, 8);
        window.seWidth->setText(QStringLiteral("50"));
        window.seHeight->setText(QStringLiteral("8"));
        // An uncopied change, without which closing would ask nothing.
        Probe::setAttr(window, 3, 2, ia6);
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        // Stands in for the decoder and blocks until the question is open. The flag is tested
        // under the lock, so a signal given before the wait begins is not lost.
        Probe::decodeWith(window, [&](const PictureOffer&) {
            std::unique_lock lock(mutex);
            opened.wait(lock, [&] { return open; });
            DecodedPicture decoded;
            decoded.image = QImage(3, 2, QImage::Format_RGB32);
            decoded.image.fill(Qt::black);
            return decoded;
        });
        replaceClipboard(nullptr);
        QImage offered(3, 2, QImage::Format_RGB32);
        offered.fill(Qt::black);
        QGuiApplication::clipboard()->setImage(offered);
        replaceClipboard(&copies);
        window.btnClear->setFocus();
        // Only the key is pressed, without waiting for the import: the decoder cannot finish until
        // the question opens further down.
        key(QKeySequence::Paste);
        QSize behindTheQuestion;
        test::MessageBoxWatcher boxes([&](QMessageBox& box) {
            {
                // The lock is held for this block only. Kept any longer, it would stop the decoder
                // from waking, and the wait below would run into its 20 seconds.
                const std::lock_guard lock(mutex);
                open = true;
                opened.notify_all();
            }
            // Runs the event loop with the box still open, so the decoded picture gets its chance
            // to replace the one behind it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Probe::importing(window); }, 20000));
            QCoreApplication::processEvents();
            // Taken before the button is clicked, as the answer itself may change the size.
            behindTheQuestion = size();
            for (QAbstractButton* button : box.buttons())
                if (button->text().toStdString() == row.answer)
                    button->click();
        });
        window.close();
        ASSERT_EQ(boxes.seen(), 1);
        EXPECT_EQ(behindTheQuestion, QSize(50, 8)) << "replaced behind the question";
        EXPECT_EQ(window.isVisible(), !row.closes);
        // Gives the event loop time to take in the waiting picture, or to show that a dropped one
        // still arrives.
        QTest::qWait(50);
        EXPECT_EQ(size(), row.after);
        EXPECT_FALSE(Probe::pictureWaiting(window));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
}

} // namespace
} // namespace korvel
