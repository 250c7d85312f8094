/*
 * Checks that the window stays responsive when data offered to it over the clipboard or a drag
 * never arrives. For the clipboard, one helper thread owns the selection and withholds answers
 * while another injects key presses, each on its own X connection, so neither shares state with
 * the window's event loop. A timer on the window's own thread measures how long that loop stood
 * still, and the paste test pairs that gap with the message boxes seen and the unchanged sizes.
 * The drag test needs no server traffic: it sends hand-made drag events straight to the widget and
 * counts the fetches they cause.
 */
#include "app/UMain.h"
#include "platform/Image.h"
#include "platform/SpinEdit.h"
#include "tests/support/KorvelProbe.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/WindowFixture.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace korvel {
namespace {

using namespace std::chrono_literals;

// Blocks for one round trip. The 0 passed for only-if-exists makes the server create a missing
// name, so XCB_NONE comes back only when the request itself fails.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// Another client that takes the clipboard and then keeps whoever reads it
// waiting, each in its own way; on a thread of its own, so that the window's
// wait is the window's alone.
class StalledOwner {
public:
    enum Mode {
        // Owns the selection, never answers.
        Silent,
        // Lists image/png, never sends it.
        ListsOnly,
        // Lists image/png, announces it piece by piece (INCR) and sends no piece.
        IncrStalls,
    };

    // Everything the thread reads is set before it starts on the last line, so those fields need
    // no lock.
    explicit StalledOwner(Mode mode)
        : m_mode(mode)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // Never mapped: it exists only to own the selection and to be the address that requests
        // are sent to.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = internAtom(m_connection, "CLIPBOARD");
        m_targets = internAtom(m_connection, "TARGETS");
        m_incr = internAtom(m_connection, "INCR");
        m_png = internAtom(m_connection, "image/png");
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        // Taking a selection has no reply of its own. Asking for the owner forces a round trip, so
        // by the time the constructor returns the server has handled the claim and a paste will
        // reach this window.
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr);
        m_owns = owner != nullptr && owner->owner == m_window;
        std::free(owner);
        m_thread = std::thread([this] { serve(); });
    }

    ~StalledOwner()
    {
        // The order matters: serve() uses the connection until it returns, so the thread is joined
        // before the disconnect. The join normally takes no longer than one 20 ms poll.
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    bool owns() const { return m_owns; }

private:
    void serve()
    {
        pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!m_stop) {
            // The timeout is there so that m_stop is noticed even when no event comes.
            poll(&fd, 1, 20);
            // Drains the queue, since one wake-up can bring several events, and those xcb has
            // already read no longer make the descriptor readable.
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                // The top bit only marks events sent by another client, so it is masked off before
                // comparing.
                if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                // xcb hands over ownership of each event; the reference given to answer() is valid
                // only up to here.
                std::free(event);
            }
        }
    }

    // Writes the property first and notifies second, because the requestor reads the property as
    // soon as the notification arrives. Returning without a notification leaves it waiting,
    // whereas a notification with no property would be a refusal and end the wait at once.
    void answer(const xcb_selection_request_event_t& request)
    {
        if (m_mode == Silent)
            return;
        if (request.target == m_targets) {
            const xcb_atom_t offered[] = {m_targets, m_png};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, XCB_ATOM_ATOM, 32, 2, offered);
        } else if (m_mode == IncrStalls && request.target == m_png) {
            // Under INCR the value is only a lower bound on the size, here 1048576 bytes. The
            // requestor then deletes the property to ask for the first piece, which serve() does
            // not react to.
            const std::uint32_t size = 1 << 20;
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, m_incr, 32, 1, &size);
        } else {
            // ListsOnly ends here when the picture is requested, as does either answering mode for
            // a target it did not list.
            return;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        // Requests sit in xcb's buffer until flushed, and the thread goes back to polling after
        // this.
        xcb_flush(m_connection);
    }

    const Mode m_mode;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0;
    xcb_atom_t m_targets = 0;
    xcb_atom_t m_incr = 0;
    xcb_atom_t m_png = 0;
    bool m_owns = false;
    // Written by the destroying thread while serve() reads it.
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// Ctrl+V as the user presses it, through the server, from a thread of its own
// so that it can come while the window waits.
class PasteKeys {
public:
    PasteKeys()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        // Both ends are inclusive: keycodes 8 to 255 give 248.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                                     static_cast<std::uint8_t>(count)),
            nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int i = 0; i < count; ++i) {
            // Each keycode has a row of keysyms and only the first, the one without modifiers, is
            // looked at. With 7 per keycode, i = 2 reads syms[14].
            const xcb_keysym_t sym = syms[i * mapping->keysyms_per_keycode];
            const auto code = static_cast<xcb_keycode_t>(setup->min_keycode + i);
            // The first matching keycode wins; 0 means not found, as valid keycodes start at 8.
            if (sym == 'v' && m_v == 0)
                m_v = code;
            if (sym == 0xffe3 && m_control == 0)
                m_control = code;
        }
        // syms points into this reply, so it is freed only after the loop.
        std::free(mapping);
    }

    ~PasteKeys()
    {
        // Not joinable if pressAt() was never called, as when a test stops early.
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_connection);
    }

    bool found() const { return m_v != 0 && m_control != 0; }

    // At each of the times from now.
    void pressAt(std::vector<std::chrono::milliseconds> times)
    {
        // Call once per object: assigning over a thread that is still joinable terminates the
        // program. The times are copied because the thread outlives the parameter.
        m_thread = std::thread([this, times] {
            const auto start = std::chrono::steady_clock::now();
            for (const auto at : times) {
                // Counted from one start, so delays in sending do not add up.
                std::this_thread::sleep_until(start + at);
                // Control goes down before V and comes up after it, so V arrives with the modifier
                // held.
                for (const auto& [type, code] :
                     {std::pair{XCB_KEY_PRESS, m_control}, std::pair{XCB_KEY_PRESS, m_v},
                      std::pair{XCB_KEY_RELEASE, m_v}, std::pair{XCB_KEY_RELEASE, m_control}})
                    xcb_test_fake_input(m_connection, static_cast<std::uint8_t>(type), code,
                                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
                xcb_flush(m_connection);
            }
        });
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_keycode_t m_v = 0;
    xcb_keycode_t m_control = 0;
    std::thread m_thread;
};

// The longest the window's thread went without answering a timer, while it lives.
class AnswerGaps {
public:
    AnswerGaps()
    {
        m_since.start();
        // restart() returns the time since the last tick and begins the next gap. The timer fires
        // only when the event loop runs, so an idle window shows about 50 ms and a blocked one the
        // length of the block.
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_timer.start(50);
    }

    // Includes the gap still open, which no tick has recorded yet.
    qint64 longestMs() { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

using StalledOwnerTest = test::WindowFixture;

// However the owner keeps the window waiting, one press waits no longer than
// Qt's one timeout, and a second press during the wait adds nothing to it.
TEST_F(StalledOwnerTest, APasteWaitsOneTimeoutAtMost)
{
    struct Row {
        const char* name;
        StalledOwner::Mode mode;
        // The box's text, and whether it is the error box rather than the
        // information box.
        const char* box;
        bool error;
        // Where the size field asks first whether it takes the paste itself.
        bool inField = false;
    };
    const Row rows[] = {
        {"silent", StalledOwner::Silent, "クリップボードの持ち主が応答しません。", false},
        {"silent, pressed in a size field", StalledOwner::Silent,
         "クリップボードの持ち主が応答しません。", false, true},
        {"lists a format it never sends", StalledOwner::ListsOnly,
         "クリップボードの内容を読み込めません。\nクリップボードの持ち主が応答しません。", true},
        {"announces it piece by piece, sends none", StalledOwner::IncrStalls, nullptr, true},
    };
    // Injected keys go to whichever window has the focus, so nothing below means anything without
    // it.
    ASSERT_NO_FATAL_FAILURE(activate());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.inField)
            window.seWidth->lineEdit()->setFocus();
        else
            window.imgSrc->setFocus();
        // Taken before the paste, to show afterwards that a failed one changed neither the field
        // nor the size.
        const QString fieldBefore = window.seWidth->text();
        const QSize before(TfrmKorvelProbe::width(window), TfrmKorvelProbe::height(window));
        StalledOwner owner(row.mode);
        ASSERT_TRUE(owner.owns());
        PasteKeys keys;
        ASSERT_TRUE(keys.found());
        test::MessageBoxWatcher boxes;
        AnswerGaps gaps;
        // The second press comes 1500 ms after the first, to land inside its wait.
        keys.pressAt({0ms, 1500ms});
        // Long enough for a second wait, were the second press not dropped.
        QTest::qWait(12000);
        // Two waits in a row without a tick between them would count as one gap here; two separate
        // ones would not, and the box count below covers those.
        EXPECT_LE(gaps.longestMs(), 6000);
        // Fatal, because front() needs at least one box.
        ASSERT_EQ(boxes.seen(), 1) << "the second press was not dropped, or no box came";
        const test::ShownBox& box = boxes.boxes().front();
        EXPECT_EQ(box.title.toStdString(), "コルベルジェネレータ");
        EXPECT_EQ(box.icon, row.error ? QMessageBox::Critical : QMessageBox::Information);
        // A row without a text checks only the title and icon.
        if (row.box != nullptr) {
            EXPECT_EQ(box.text.toStdString(), row.box);
        }
        EXPECT_EQ(QSize(TfrmKorvelProbe::width(window), TfrmKorvelProbe::height(window)), before);
        EXPECT_EQ(window.seWidth->text(), fieldBefore);
        std::printf("[ %s ] longest gap %lld ms\n", row.name,
                    static_cast<long long>(gaps.longestMs()));
    }
}

// A drag source whose data never comes: every question for it would freeze
// the window.
class StalledDragData : public QMimeData {
public:
    explicit StalledDragData(QStringList offered)
        : m_offered(std::move(offered))
    {
    }

    QStringList formats() const override { return m_offered; }

    // Mutable because the const retrieveData() counts in it.
    mutable std::atomic<int> fetched = 0;

protected:
    // QMimeData's readers, such as text(), urls() and data(), end up here, while formats() does
    // not.
    QVariant retrieveData(const QString&, QMetaType) const override
    {
        ++fetched;
        // Four times the 500 ms the test allows, so a fetch on the window's thread shows up as a
        // gap as well as in the count.
        std::this_thread::sleep_for(2s);
        return {};
    }

private:
    QStringList m_offered;
};

// While it only enters and moves, a drag is judged by its formats alone.
TEST_F(StalledOwnerTest, ADragThatOnlyPassesFetchesNothing)
{
    struct Row {
        const char* name;
        QStringList formats;
        bool accepted;
    };
    const Row rows[] = {
        {"files from a file manager",
         {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")},
         true},
        {"a picture", {QStringLiteral("image/png")}, true},
        {"text", {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")}, true},
        {"nothing the window takes", {QStringLiteral("application/x-unknown")}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StalledDragData data(row.formats);
        AnswerGaps gaps;
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        // Delivered synchronously, so the verdict can be read on the next line.
        QCoreApplication::sendEvent(window.imgSrc, &enter);
        EXPECT_EQ(enter.isAccepted(), row.accepted);
        for (int step = 0; step < 5; ++step) {
            QDragMoveEvent move(at + QPoint(step, step), Qt::CopyAction, &data, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(window.imgSrc, &move);
            EXPECT_EQ(move.isAccepted(), row.accepted);
            // Longer than the 50 ms timer interval, so the gap timer can tick between moves.
            QTest::qWait(60);
        }
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window.imgSrc, &leave);
        // Gives work the handlers may have put off a chance to run before the fetches are counted.
        QTest::qWait(100);
        EXPECT_EQ(data.fetched.load(), 0);
        EXPECT_LE(gaps.longestMs(), 500);
    }
}

} // namespace
} // namespace korvel
