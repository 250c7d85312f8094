#pragma once

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace korvel {

// The X server a benchmark runs on (scripts/with-xvfb), with X DAMAGE 1.1, by
// which it sees frames reach the server without polling, and told of every new
// top-level window and its mapping: with no window manager they are the root's
// children.
class DamageServer {
public:
    using Clock = std::chrono::steady_clock;
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;
    template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

    // program: the name that a failure is printed under.
    explicit DamageServer(const char* program)
        : m_program(program)
        , m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            fail("cannot connect to the X server (run under scripts/with-xvfb)");
        const xcb_query_extension_reply_t* damage
            = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server has no DAMAGE extension");
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        Reply<xcb_damage_query_version_reply_t> version(
            xcb_damage_query_version_reply(m_connection,
                                           xcb_damage_query_version(m_connection, 1, 1), nullptr),
            &std::free);
        if (!version)
            fail("DAMAGE 1.1 is not available");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~DamageServer() { xcb_disconnect(m_connection); }
    DamageServer(const DamageServer&) = delete;
    DamageServer& operator=(const DamageServer&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    bool isDamage(const xcb_generic_event_t* event) const
    {
        return (event->response_type & 0x7F) == m_damageEvent;
    }

    // The next event, or null once the deadline has passed without one.
    Event nextEvent(Clock::time_point deadline)
    {
        for (;;) {
            Event event(xcb_poll_for_event(m_connection), &std::free);
            if (xcb_connection_has_error(m_connection))
                fail("the X connection broke");
            if (event || Clock::now() >= deadline)
                return event;
            fd_set read;
            FD_ZERO(&read);
            const int fd = xcb_get_file_descriptor(m_connection);
            FD_SET(fd, &read);
            const long long us = std::max<long long>(
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now())
                    .count(),
                0);
            timeval timeout{static_cast<time_t>(us / 1000000),
                            static_cast<suseconds_t>(us % 1000000)};
            select(fd + 1, &read, nullptr, nullptr, &timeout);
        }
    }

    [[noreturn]] void fail(const std::string& why) const
    {
        std::fprintf(stderr, "%s: %s\n", m_program, why.c_str());
        std::exit(1);
    }

private:
    const char* m_program;
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    uint8_t m_damageEvent = 0;
};

} // namespace korvel
