// Start-up to the first frame: each run starts a program and times it from the
// exec to the first damage reported on a window of its once mapped (X DAMAGE, so
// no polling and no expose events: the pixels have reached the server), then
// reads the program's peak resident size and ends it. Runs of the window and of
// a one-label Qt window alternate, so that both see the same machine. Needs an
// X server: scripts/with-xvfb build/release/bench/korvel_startup_bench.
#include "bench/ProcessStatus.h"
#include "bench/Quantile.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using korvel::quantile;

struct Run {
    double milliseconds;
    double peakMegabytes;
};

struct Program {
    const char* name;
    std::vector<std::string> argv;
    std::vector<Run> runs;
};

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

class Server {
public:
    Server()
        : m_connection(xcb_connect(nullptr, nullptr))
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
        // Every new top-level window and its mapping; with no window manager they
        // are the root's children.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~Server() { xcb_disconnect(m_connection); }

    // From just before the program is started to its first frame.
    Run measure(const Program& program)
    {
        std::vector<char*> argv;
        for (const std::string& a : program.argv)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            fail("cannot start " + program.argv[0]);
        const std::optional<Clock::time_point> frame = firstFrame(start + std::chrono::seconds(30));
        const Run run{frame ? std::chrono::duration<double, std::milli>(*frame - start).count()
                            : -1,
                      korvel::statusMegabytes("VmHWM:", std::to_string(pid))};
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (!frame)
            fail(program.argv[0] + " showed no frame within 30 s");
        return run;
    }

private:
    [[noreturn]] static void fail(const std::string& why)
    {
        std::fprintf(stderr, "korvel_startup_bench: %s\n", why.c_str());
        std::exit(1);
    }

    // A damage object on each new window as soon as it exists, before it can be
    // drawn; the first damage on one that is mapped is the frame. Windows that
    // cannot have one (input-only ones) answer with an error, which is ignored.
    std::optional<Clock::time_point> firstFrame(Clock::time_point deadline)
    {
        std::set<xcb_window_t> mapped;
        std::vector<xcb_damage_damage_t> damages;
        std::optional<Clock::time_point> frame;
        while (!frame && Clock::now() < deadline) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
                xcb_poll_for_event(m_connection), &std::free);
            if (!event) {
                if (xcb_connection_has_error(m_connection))
                    fail("the X connection broke");
                waitForInput(deadline);
                continue;
            }
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
                const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
                xcb_damage_create(m_connection, damage, created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(m_connection);
                damages.push_back(damage);
            } else if (type == XCB_MAP_NOTIFY) {
                mapped.insert(reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window);
            } else if (type == m_damageEvent) {
                const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
                if (mapped.count(damaged->drawable))
                    frame = Clock::now();
            }
        }
        for (const xcb_damage_damage_t damage : damages)
            xcb_damage_destroy(m_connection, damage);
        xcb_flush(m_connection);
        return frame;
    }

    // Sleeps until the server sends something or the deadline passes.
    void waitForInput(Clock::time_point deadline)
    {
        fd_set read;
        FD_ZERO(&read);
        const int fd = xcb_get_file_descriptor(m_connection);
        FD_SET(fd, &read);
        const auto left
            = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        timeval timeout{static_cast<time_t>(std::max<long long>(left.count(), 0) / 1000000),
                        static_cast<suseconds_t>(std::max<long long>(left.count(), 0) % 1000000)};
        select(fd + 1, &read, nullptr, nullptr, &timeout);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    uint8_t m_damageEvent = 0;
};

template <typename Field> std::vector<double> each(const std::vector<Run>& runs, Field field)
{
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(run.*field);
    return values;
}

void report(const Program& program)
{
    const std::vector<double> ms = each(program.runs, &Run::milliseconds);
    std::printf("%-18s first frame median %7.1f ms  (min %.1f, quartiles %.1f .. %.1f, max %.1f)  "
                "peak RSS median %.1f MB\n",
                program.name, quantile(ms, 0.5), quantile(ms, 0), quantile(ms, 0.25),
                quantile(ms, 0.75), quantile(ms, 1),
                quantile(each(program.runs, &Run::peakMegabytes), 0.5));
}

} // namespace

// Options: --runs N (30), --face NAME (the face the label is drawn in: the one
// the window's Japanese face resolves to here, VL PGothic where scripts/bootstrap
// set the machine up).
int main(int argc, char** argv)
{
    int runs = 30;
    std::string face = "VL PGothic";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--face") == 0)
            face = argv[i + 1];
    }
    Server server;
    Program window{"korvel", {KORVEL_PROGRAM}, {}};
    Program label{"one-label window", {ONE_LABEL_PROGRAM, face}, {}};
    // One of each first, unmeasured: the first start of a program reads it from disk.
    server.measure(window);
    server.measure(label);
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        window.runs.push_back(server.measure(window));
        label.runs.push_back(server.measure(label));
        ratios.push_back(window.runs.back().milliseconds / label.runs.back().milliseconds);
    }
    std::printf("%d interleaved runs each\n", runs);
    report(window);
    report(label);
    std::printf("x_one_label %.3f (median of the window over median of the label; pairwise ratios' "
                "quartiles %.3f .. %.3f)\n",
                quantile(each(window.runs, &Run::milliseconds), 0.5)
                    / quantile(each(label.runs, &Run::milliseconds), 0.5),
                quantile(ratios, 0.25), quantile(ratios, 0.75));
    return 0;
}
