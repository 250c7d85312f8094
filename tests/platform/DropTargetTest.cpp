/*
 * Sends drag enter, move and drop events to a watched widget and checks which formats are read at
 * each stage. One data object serves all the events of a row, so its list of reads grows from the
 * enter to the drop. What was taken comes back through the dropped signal.
 */
#include "platform/DropTarget.h"
#include "tests/support/CountingMimeData.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korvel {
namespace {

using test::CountingMimeData;

// Entering and moving fetch nothing; the drop fetches the one format the
// rule picks.
TEST(DropTargetTest, FetchesOnlyOnTheDropAndOnlyWhatItTakes)
{
    const QString Uris = QStringLiteral("text/uri-list");
    const QString Plain = QStringLiteral("text/plain");
    const QString Png = QStringLiteral("image/png");
    struct Row {
        const char* name;
        QStringList offered;
        std::map<QString, QByteArray> held;
        bool accepted;
        PictureOffer::Kind kind;
        std::vector<std::string> fetched;
    };
    const Row rows[] = {
        {"files",
         {Uris, Plain},
         {{Uris, "file:///tmp/a.png\r\n"}, {Plain, "/tmp/a.png"}},
         true,
         PictureOffer::Files,
         {"text/uri-list"}},
        {"a picture with its file",
         {Png, Uris},
         {{Png, "png"}, {Uris, "file:///tmp/a.png\r\n"}},
         true,
         PictureOffer::ImageData,
         {"image/png"}},
        {"text", {Plain}, {{Plain, "12"}}, true, PictureOffer::Text, {"text/plain"}},
        {"nothing the window takes",
         {QStringLiteral("application/x-unknown")},
         {},
         false,
         PictureOffer::Nothing,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget widget;
        DropTarget target(&widget);
        target.watch(&widget);
        QSignalSpy dropped(&target, &DropTarget::dropped);
        CountingMimeData data(row.offered, row.held);
        QDragEnterEvent enter({1, 1}, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &enter);
        EXPECT_EQ(enter.isAccepted(), row.accepted);
        // Sent even where the enter was refused, so that a row the widget does not take is also
        // checked for reads while moving.
        QDragMoveEvent move({2, 2}, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &move);
        EXPECT_EQ(data.fetched, std::vector<std::string>{}) << "fetched before the drop";
        if (!row.accepted)
            continue;
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &drop);
        // Checked before the wait below: the reading has to be done by the time the drop event
        // returns.
        EXPECT_EQ(data.fetched, row.fetched);
        // wait() counts only a signal that arrives while it runs, so the signal has to come from
        // the event loop, after sendEvent has returned.
        ASSERT_TRUE(dropped.wait(1000));
        EXPECT_EQ(dropped.front().at(1).value<PictureOffer>().kind, row.kind);
    }
}

} // namespace
} // namespace korvel
