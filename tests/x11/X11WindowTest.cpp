#include "model/DigitText.h"
#include "platform/Image.h"
#include "platform/PushButton.h"
#include "platform/SpeedButton.h"
#include "tests/support/Digits.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/WindowFixture.h"

#include <QClipboard>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

using Probe = TfrmKorvelProbe;

struct ClientRead {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads the clipboard as another X client. Our event loop keeps running
// meanwhile, since it is this process that has to answer xclip's request.
ClientRead readClipboard(const QString& target)
{
    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), target});
    if (!xclip.waitForStarted())
        return {-1, {}, xclip.errorString().toStdString()};
    if (xclip.state() != QProcess::NotRunning)
        loop.exec();
    return {xclip.exitStatus() == QProcess::NormalExit ? xclip.exitCode() : -1,
            xclip.readAllStandardOutput().toStdString(),
            xclip.readAllStandardError().toStdString()};
}

class X11Window : public test::WindowFixture {
protected:
    void paintDigits()
    {
        Probe::setImageSize(window, 5, 2);
        paint(test::HoleDigitRows);
    }

    void clickCopy() { QTest::mouseClick(window.btnCopy, Qt::LeftButton); }
};

TEST_F(X11Window, CopiedTextReachesAnotherClientAsUtf8)
{
    paintDigits();
    clickCopy();

    for (const char* target : {"UTF8_STRING", "text/plain"}) {
        SCOPED_TRACE(target);
        const ClientRead read = readClipboard(QString::fromLatin1(target));
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, ClipboardText(test::HoleDigitRowsText));
    }
}

// The server refuses an ownership request stamped earlier than the last change
// of the selection. Qt stamps ours with the time of the last X event it
// handled, so a client taking the clipboard while we handle none makes our next
// copy fail for real.
TEST_F(X11Window, CopyRefusedByTheServerShowsTheErrorAndKeepsTheOtherClientsText)
{
    paintDigits();
    clickCopy();
    const QMimeData* ours = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);

    QProcess owner;
    owner.start(QStringLiteral("xclip"),
                {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-quiet")});
    ASSERT_TRUE(owner.waitForStarted()) << owner.errorString().toStdString();
    owner.write("theirs");
    owner.waitForBytesWritten();
    owner.closeWriteChannel();
    // The blocking waits let no X event through to Qt, and the clipboard
    // answers with another owner's content once xclip has taken it.
    while (QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard) == ours)
        ASSERT_FALSE(owner.waitForFinished(1)) << owner.readAllStandardError().toStdString();

    test::MessageBoxWatcher refused;
    clickCopy();
    ASSERT_EQ(refused.seen(), 1);
    EXPECT_TRUE(test::isErrorBox(refused.boxes()[0], "クリップボードを開くことができません."));
    const ClientRead kept = readClipboard(QStringLiteral("UTF8_STRING"));
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(kept.out, "theirs");

    // The error box's loop has seen the ownership change, so the next copy is granted.
    test::MessageBoxWatcher none;
    clickCopy();
    EXPECT_EQ(none.seen(), 0);
    const ClientRead taken = readClipboard(QStringLiteral("UTF8_STRING"));
    EXPECT_EQ(taken.exitCode, 0) << taken.err;
    EXPECT_EQ(taken.out, ClipboardText(test::HoleDigitRowsText));

    owner.kill();
    owner.waitForFinished();
}

TEST_F(X11Window, CaptionsHaveTheirGlyphsInAnInstalledJapaneseFace)
{
    const QString face = QFontInfo(window.font()).family();
    EXPECT_TRUE(QFontDatabase::families(QFontDatabase::Japanese).contains(face))
        << face.toStdString();

    struct Row {
        const char* name;
        QAbstractButton* button;
        QString caption;
    };
    const Row rows[] = {
        {"btnClear", window.btnClear, QStringLiteral("クリア")},
        {"btnCopy", window.btnCopy, QStringLiteral("コピー")},
        {"sbPreview", window.sbPreview, QStringLiteral("プレビュー")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.button->text().toStdString(), row.caption.toStdString());
        EXPECT_EQ(QFontInfo(row.button->font()).family().toStdString(), face.toStdString());
        // Without merging, a glyph counts only when the face itself has it, not
        // when Qt would borrow it from another.
        QFont unmerged = row.button->font();
        unmerged.setStyleStrategy(QFont::NoFontMerging);
        const QFontMetrics metrics(unmerged);
        for (char32_t c : row.caption.toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(c))
                << "U+" << std::hex << std::uppercase << static_cast<unsigned>(c);
    }
}

// Read back from the server's screen, not from Qt's own buffers.
TEST_F(X11Window, ScreenShowsTheEmptyGridAtThePicturesPlace)
{
    window.repaint();
    const QPoint origin = window.imgSrc->mapToGlobal(QPoint(0, 0));
    const QImage shot = window.screen()->grabWindow(0, origin.x(), origin.y(), 501, 81).toImage();

    ASSERT_EQ(shot.size(), QSize(501, 81));
    EXPECT_TRUE(test::pixelsMatch(shot, gridView()));
}

} // namespace
} // namespace korvel
