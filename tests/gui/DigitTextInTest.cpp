/*
 * Feeds digit texts to the window by paste, by drop and from files, and checks whether they become
 * a picture, go into a size field or are refused with a message. The fixture starts with the focus
 * on a button, so a paste is meant for the picture unless a test moves the focus into a field.
 * Most tests share one sample text and one check of the picture it stands for. Texts are put on
 * the real clipboard; a recorder replaces it only where the window's own copies are to be caught
 * or counted. One test also holds back a picture decode to show that a later text paste wins.
 */
#include "model/DigitText.h"
#include "platform/PushButton.h"
#include "platform/SpinEdit.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/RecordingClipboard.h"
#include "tests/support/WindowFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

// The digit text of 0 4 / . 9 / 8 . , as a copy of it gives it.
const QString Copied
    = QStringLiteral("04\r\n19\r\n82\r\n\r\n") + QString::fromUtf8(InstructionLine);

// The helpers wait for an import to end before they return, so a test can check the picture on its
// next line.
class DigitTextIn : public test::WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(activate());
        ASSERT_TRUE(folder.isValid());
        // With the focus in a size field, a paste could end up as that field's text.
        window.btnClear->setFocus();
    }
    void paste() { pasteAndWait(); }
    // The sample's second line is 19 and its third 82, yet the cells at (0, 1) and (1, 2) must be
    // empty: the 1 and the 2 there stand for holes. The fields have to show the new size too.
    bool holdsTheCopiedPicture() const
    {
        return size() == QSize(2, 3) && fields() == QSize(2, 3)
            && Probe::getAttr(window, 0, 0) == ia0 && Probe::getAttr(window, 1, 0) == ia4
            && Probe::getAttr(window, 0, 1) == iaNone && Probe::getAttr(window, 1, 1) == ia9
            && Probe::getAttr(window, 0, 2) == ia8 && Probe::getAttr(window, 1, 2) == iaNone;
    }
    // The failure is a non-fatal one because a fatal assertion cannot be used in a function that
    // returns a value.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = test::writeFile(folder, name, bytes);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }
    // Sends the events straight to the picture, so it checks for itself that the enter event was
    // accepted before it drops. The events keep only a pointer to the data, which the caller must
    // keep alive until this returns.
    void drop(const QMimeData& data)
    {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.imgSrc, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.imgSrc, &dropped);
        // Runs what the drop may have queued before the wait looks for an import to end.
        QCoreApplication::processEvents();
        waitForImport();
    }
    void dropFile(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        drop(data);
    }

    QTemporaryDir folder;
};

// Copy, Clear, Ctrl+V: the same picture, one undo step, the generator untouched.
TEST_F(DigitTextIn, ACopiedTextPastedBackIsThePicture)
{
    test::RecordingClipboard copies;
    replaceClipboard(&copies);
    paint({{ia0, ia4}, {iaNone, ia9}, {ia8, iaNone}});
    Probe::setImageSize(window, 2, 3);
    window.seWidth->setText(QStringLiteral("2"));
    window.seHeight->setText(QStringLiteral("3"));
    QTest::mouseClick(window.btnCopy, Qt::LeftButton);
    replaceClipboard(nullptr);
    QGuiApplication::clipboard()->setText(copies.last);
    QTest::mouseClick(window.btnClear, Qt::LeftButton);
    // Noted after the copy, since copying can draw from the generator, and before the paste, which
    // must not.
    const std::uint32_t generator = RandomState;
    paste();
    EXPECT_TRUE(holdsTheCopiedPicture());
    EXPECT_EQ(RandomState, generator);
    key(QKeySequence::Undo);
    EXPECT_EQ(Probe::getAttr(window, 0, 0), iaNone) << "the paste was one step";
}

// A digit block of two lines or more is a picture wherever it is pasted; any
// other text goes into the field as its own, where it reads as any typed text.
TEST_F(DigitTextIn, PastedIntoASizeField)
{
    struct Row {
        const char* name;
        const char* typed;
        // Only the first two rows hold several lines and become the picture; 0408 is a single
        // line, so the field keeps it as typed and the height reads 408.
        QString clipboard;
        // What the height field shows, and the picture's size.
        const char* field;
        // Text that is no number, such as abc, gives a height of 1, while the width stays 50.
        QSize size;
        bool picture;
    };
    const Row rows[] = {
        {"a copied digit text", "", Copied, "3", {2, 3}, true},
        {"a copied digit text after an unfinished 489", "489", Copied, "3", {2, 3}, true},
        {"a one-line digit text", "", QStringLiteral("0408"), "0408", {50, 408}, false},
        {"a number", "", QStringLiteral("12"), "12", {50, 12}, false},
        {"letters", "", QStringLiteral("abc"), "abc", {50, 1}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes the previous row: after a picture row, the size would still be 2 by 3.
        Probe::setImageSize(window, 50, 8);
        window.seWidth->setText(QStringLiteral("50"));
        window.seHeight->setText(QStringLiteral("8"));
        window.seHeight->lineEdit()->setFocus();
        window.seHeight->lineEdit()->selectAll();
        QTest::keyClicks(window.seHeight->lineEdit(), QString::fromLatin1(row.typed));
        // Typing drops the selection, so it is made again and the paste meets a fully selected
        // field, as in the other rows.
        if (*row.typed)
            window.seHeight->lineEdit()->selectAll();
        QGuiApplication::clipboard()->setText(row.clipboard);
        test::MessageBoxWatcher boxes;
        // Pressing the key is enough, as a digit text is taken in at once and there is no decode
        // to wait for.
        key(QKeySequence::Paste);
        EXPECT_EQ(boxes.seen(), 0);
        EXPECT_EQ(window.seHeight->text().toStdString(), row.field);
        EXPECT_EQ(size(), row.size);
        EXPECT_EQ(holdsTheCopiedPicture(), row.picture);
        // The focus stays in the field even when the paste replaced the whole picture.
        EXPECT_EQ(QApplication::focusWidget(), window.seHeight->lineEdit());
    }
}

// The field's paste is a step of its own for its undo, as a line edit's is,
// and a field takes its text during a stroke as it takes typing.
TEST_F(DigitTextIn, ASizeFieldsPasteIsItsOwn)
{
    QLineEdit* edit = window.seHeight->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("10"));
    // Leaving the field ends the typing of 10. Backspace then empties the field and the paste
    // gives 5, so two undos must pass through empty to reach 10.
    window.btnClear->setFocus();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QGuiApplication::clipboard()->setText(QStringLiteral("5"));
    key(QKeySequence::Paste);
    EXPECT_EQ(window.seHeight->text(), QStringLiteral("5"));
    key(QKeySequence::Undo);
    EXPECT_EQ(window.seHeight->text(), QString()) << "the paste alone was undone";
    key(QKeySequence::Undo);
    EXPECT_EQ(window.seHeight->text(), QStringLiteral("10"));

    QWindow* handle = window.windowHandle();
    const QPoint cell = window.imgSrc->mapTo(&window, QPoint(15, 15));
    QTest::mousePress(handle, Qt::LeftButton, {}, cell);
    // The focus is set directly, because a click would go to the picture while it holds the mouse.
    edit->setFocus();
    edit->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    key(QKeySequence::Paste);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, cell);
    EXPECT_EQ(window.seHeight->text(), QStringLiteral("12")) << "during a stroke";
}

// The unfinished 489 was bounded as a step of its own before the picture came.
TEST_F(DigitTextIn, APictureFromAFieldComesAfterTheFieldsBound)
{
    window.seHeight->lineEdit()->setFocus();
    window.seHeight->lineEdit()->selectAll();
    QTest::keyClicks(window.seHeight->lineEdit(), QStringLiteral("489"));
    QGuiApplication::clipboard()->setText(Copied);
    key(QKeySequence::Paste);
    ASSERT_TRUE(holdsTheCopiedPicture());
    // Takes the keys out of the field, so the undo is the picture's and not the line edit's own.
    window.btnClear->setFocus();
    key(QKeySequence::Undo);
    // One undo takes back the picture alone. The 489 typed before it has already been bounded to
    // 100, so the size is 50 by 100 and neither 489 nor the 8 at the start.
    EXPECT_EQ(size(), QSize(50, 100));
    EXPECT_EQ(fields(), QSize(50, 100));
}

// A text with no digit block is no picture: a paste or a drop outside a size
// field says so and changes nothing.
TEST_F(DigitTextIn, ATextWithoutADigitBlockIsSaidToHoldNone)
{
    struct Row {
        const char* name;
        std::function<void()> give;
        const char* said;
    };
    const auto dropText = [&](const QString& text) {
        QMimeData data;
        data.setText(text);
        drop(data);
    };
    const Row rows[] = {
        {"pasted 12",
         [&] {
             // The focus is on a button here; in a size field the same 12 would simply become the
             // size.
             QGuiApplication::clipboard()->setText(QStringLiteral("12"));
             key(QKeySequence::Paste);
         },
         "貼り付けたテキストに数字の列がありません。"},
        {"pasted prose",
         [&] {
             QGuiApplication::clipboard()->setText(QStringLiteral("a shopping list"));
             key(QKeySequence::Paste);
         },
         "貼り付けたテキストに数字の列がありません。"},
        {"dropped prose", [&] { dropText(QStringLiteral("a shopping list")); },
         "ドロップしたテキストに数字の列がありません。"},
    };
    paint({{ia0, ia4}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row's message box may have taken the activation, and the key presses need
        // an active window.
        ASSERT_NO_FATAL_FAILURE(activate());
        window.btnClear->setFocus();
        // Made anew for each row, so its count starts from zero.
        test::MessageBoxWatcher boxes;
        row.give();
        ASSERT_EQ(boxes.seen(), 1);
        const test::ShownBox& box = boxes.boxes()[0];
        EXPECT_EQ(box.text.toStdString(), row.said);
        EXPECT_EQ(box.title.toStdString(), "コルベルジェネレータ");
        // A plain notice rather than the error box that an oversized block gets.
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.standardButtons, QMessageBox::Ok);
        EXPECT_EQ(box.buttons, 1);
        EXPECT_EQ(size(), QSize(50, 8));
        // The two cells painted before the loop are still the only ones.
        EXPECT_EQ(painted(), (test::Cells{{0, 0}, {1, 0}}));
    }
}

// In a size field Ctrl+C copies the field's selection, else the picture.
TEST_F(DigitTextIn, CopyInASizeField)
{
    test::RecordingClipboard copies;
    replaceClipboard(&copies);
    // A known text, so that the 50 found later can only have come from the key press.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    window.seWidth->lineEdit()->setFocus();
    window.seWidth->lineEdit()->selectAll();
    key(QKeySequence::Copy);
    // The recorder sees picture copies only; the field puts its selection on the real clipboard.
    EXPECT_EQ(copies.copies, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "50");

    // Nothing is selected now, so the same key falls through to the picture though the focus has
    // not moved.
    window.seWidth->lineEdit()->deselect();
    key(QKeySequence::Copy);
    ASSERT_EQ(copies.copies, 1);
    EXPECT_TRUE(copies.last.endsWith(QString::fromUtf8(InstructionLine)));
}

TEST_F(DigitTextIn, ABlockTooLargeIsRefusedWithItsSize)
{
    // One more than the 100 allowed. The second line is a single digit, so the width of 101 in the
    // message comes from the longest line and the height of 2 from the line count. The block has
    // bare line feeds and no instruction line, and is still recognised.
    QString wide(101, u'0');
    QGuiApplication::clipboard()->setText(wide + QStringLiteral("\n0\n"));
    test::MessageBoxWatcher boxes;
    paste();
    ASSERT_EQ(boxes.seen(), 1);
    EXPECT_TRUE(test::isErrorBox(
        boxes.boxes()[0],
        "数字の列が大きすぎます（幅 101、高さ 2）。読み込めるのは 100×100 マスまでです。"));
    EXPECT_EQ(size(), QSize(50, 8));
}

// A file that holds a digit text, in any of the encodings texts come in.
TEST_F(DigitTextIn, DroppedTextFiles)
{
    const QByteArray utf8 = Copied.toUtf8();
    // Spaces fill the text up to one byte short of 1 MiB. The first byte of a three-byte character
    // is then the last one inside that size and the second lies just past it, so a read that stops
    // at 1 MiB ends in the middle of a character.
    QByteArray cutAtTheMark = utf8 + QByteArray((1 << 20) - utf8.size() - 1, ' ') + "\xE3\x81";
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    // The byte order mark is put in front of the UTF-16 text by hand, as the encoder writes none
    // unless told to.
    const Row rows[] = {
        {"UTF-8", utf8},
        {"UTF-8 cut mid-sequence at 1 MiB", cutAtTheMark},
        {"UTF-16", QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(Copied)},
        {"Shift-JIS", QStringEncoder("CP932").encode(Copied)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, the picture left by the row before would satisfy the check even if the new
        // file were ignored.
        Probe::setImageSize(window, 50, 8);
        // The name is the same for every row, so only the bytes can tell the encoding.
        ASSERT_NO_FATAL_FAILURE(dropFile(file(QStringLiteral("picture.txt"), row.bytes)));
        EXPECT_TRUE(holdsTheCopiedPicture());
    }
}

// Of a file list where no file is a picture, the first digit text.
TEST_F(DigitTextIn, AFileListWhoseOnlyFileIsADigitText)
{
    QMimeData* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file("notes.txt", "a shopping list")),
                   QUrl::fromLocalFile(file("copied.txt", Copied.toUtf8()))});
    // The clipboard takes ownership of the data, which is why it is on the heap and not deleted
    // here.
    QGuiApplication::clipboard()->setMimeData(data);
    test::MessageBoxWatcher boxes;
    paste();
    // The list's first file holds no digits and is passed over without a message.
    EXPECT_EQ(boxes.seen(), 0);
    EXPECT_TRUE(holdsTheCopiedPicture());
}

// A text paste is taken in at once; what a decode then brings is thrown away.
TEST_F(DigitTextIn, ATextPasteOvertakesADecode)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, open = false;
    // One condition variable carries both signals, that the decode has started and that it may go
    // on. Each side waits on its own flag, so being woken for the other one does no harm.
    Probe::decodeWith(window, [&](const PictureOffer& offer) {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        // The lock is released before the real decoding, which needs none of the shared flags.
        lock.unlock();
        return decodePicture(offer);
    });
    // 5 by 5, so it cannot be mistaken for the 2 by 3 picture of the text.
    QImage picture(5, 5, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QGuiApplication::clipboard()->setImage(picture);
    key(QKeySequence::Paste);
    {
        std::unique_lock lock(mutex);
        // The text must not be pasted before the decode is under way, or there would be nothing to
        // overtake.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return started; }));
    }
    QGuiApplication::clipboard()->setText(Copied);
    // Not the waiting helper: the decoder is still held at this point and is released only further
    // down.
    key(QKeySequence::Paste);
    EXPECT_TRUE(holdsTheCopiedPicture()) << "at once";
    {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // Gives the late picture its chance to arrive, and lets the decoder finish while the locals it
    // refers to still exist.
    waitForImport();
    EXPECT_TRUE(holdsTheCopiedPicture()) << "the decoded picture was taken in after the text";
}

} // namespace
} // namespace korvel
