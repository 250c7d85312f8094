// Start-up to the first frame: each run starts a program and times it from the
// exec to the first damage reported on a window of its once mapped (X DAMAGE, so
// no polling and no expose events: the pixels have reached the server), then
// reads the program's peak resident size and ends it. Runs of the window and of
// a one-label Qt window alternate, so that both see the same machine. Needs an
// X server: scripts/with-xvfb build/release/bench/korvel_startup_bench.
#include "bench/ProcessStatus.h"
#include "bench/Quantile.h"

#include "bench/DamageServer.h"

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

using korvel::DamageServer;
using Clock = DamageServer::Clock;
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

class Server {
public:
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
    void fail(const std::string& why) const { m_server.fail(why); }

    // A damage object on each new window as soon as it exists, before it can be
    // drawn; the first damage on one that is mapped is the frame. Windows that
    // cannot have one (input-only ones) answer with an error, which is ignored.
    std::optional<Clock::time_point> firstFrame(Clock::time_point deadline)
    {
        std::set<xcb_window_t> mapped;
        std::vector<xcb_damage_damage_t> damages;
        std::optional<Clock::time_point> frame;
        xcb_connection_t* connection = m_server.connection();
        while (!frame && Clock::now() < deadline) {
            const DamageServer::Event event = m_server.nextEvent(deadline);
            if (!event)
                continue;
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
                const xcb_damage_damage_t damage = xcb_generate_id(connection);
                xcb_damage_create(connection, damage, created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(connection);
                damages.push_back(damage);
            } else if (type == XCB_MAP_NOTIFY) {
                mapped.insert(reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window);
            } else if (m_server.isDamage(event.get())) {
                const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
                if (mapped.count(damaged->drawable))
                    frame = Clock::now();
            }
        }
        for (const xcb_damage_damage_t damage : damages)
            xcb_damage_destroy(connection, damage);
        xcb_flush(connection);
        return frame;
    }

    DamageServer m_server{"korvel_startup_bench"};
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
