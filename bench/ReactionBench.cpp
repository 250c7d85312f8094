// What a user waits for: from an input event given through XTEST to the last
// X DAMAGE on the window that it brings (a reaction ends once 50 ms pass with
// no more), for the window at 100 x 100 and for a minimal Qt window of the same
// client size that fills and shows a picture of the grid's size for the same
// input, or decodes and shows the pasted PNG: the floor. Runs of the two
// alternate. Then a press and Clear in a window whose store once held 1000
// columns against the same in a fresh one, a keystroke in a size field holding
// 1000, and the CPU of the program and of the X server during a 2 s drag at
// 1000 Hz over the whole grid. Needs an X server with room for the whole
// 1001 x 1100 preview:
//   scripts/with-xvfb --screen 1280x1280x24 build/release/bench/korvel_reaction_bench
// The benchmark offers the PNG on the clipboard itself, from a second process
// of its own (korvel_reaction_bench --offer-png).
#include "bench/DamageServer.h"
#include "bench/ProcessStatus.h"
#include "bench/Quantile.h"
#include "tests/support/XTestInput.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using korvel::DamageServer;
using Clock = DamageServer::Clock;
using korvel::quantile;
using namespace std::chrono_literals;

template <typename T> using Reply = DamageServer::Reply<T>;

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "korvel_reaction_bench: %s\n", why.c_str());
    std::exit(1);
}

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The grid at 100 x 100 and the preview's bitmap, with the scroll box's frame
// and the tool panel: the client that shows either whole.
constexpr int Cells = 100;
constexpr int Pitch = 10;
constexpr int PanelHeight = 42;
constexpr int ClientWidth = 1001 + 2;
constexpr int ClientHeight = 1100 + 2 + PanelHeight;
constexpr int PictureSide = 1001;

// Keysyms of the keys pressed.
enum Keysym : xcb_keysym_t {
    Key0 = 0x30,
    KeyP = 0x70,
    KeyV = 0x76,
    KeyZ = 0x7A,
    KeyA = 0x61,
    KeyBackSpace = 0xFF08,
    KeyTab = 0xFF09,
    KeyEnd = 0xFF57,
    KeyControl = 0xFFE3,
};

class Server {
public:
    Server()
    {
        if (!m_input.hasXTest())
            fail("the X server has no XTEST extension");
        if (!m_input.hasKeyboardMapping())
            fail("cannot read the keyboard mapping");
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The first window of reasonable size mapped after now: the new program's.
    xcb_window_t waitForWindow()
    {
        const Clock::time_point deadline = Clock::now() + 30s;
        while (Clock::now() < deadline) {
            auto event = nextEvent(deadline);
            if (!event || (event->response_type & 0x7F) != XCB_MAP_NOTIFY)
                continue;
            const xcb_window_t window
                = reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window;
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window),
                                       nullptr),
                &std::free);
            if (geometry && geometry->width > 100 && geometry->height > 100) {
                const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
                xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                m_damage[window] = damage;
                xcb_flush(m_connection);
                return window;
            }
        }
        fail("no window was mapped within 30 s");
    }

    // The window at the screen's top left with the given client size, above
    // the others and with the keyboard focus, its repaint done.
    void bringForward(xcb_window_t window, int width, int height)
    {
        const uint32_t values[] = {0, 0, static_cast<uint32_t>(width),
                                   static_cast<uint32_t>(height), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_connection, window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        m_front = window;
        settle(200ms);
    }

    void move(int x, int y) { m_input.move(x, y); }
    void press(int button = 1) { m_input.press(button); }
    void release(int button = 1) { m_input.release(button); }
    void keyDown(xcb_keysym_t key) { m_input.keyDown(keycode(key)); }
    void keyUp(xcb_keysym_t key) { m_input.keyUp(keycode(key)); }
    void tap(xcb_keysym_t key)
    {
        keyDown(key);
        keyUp(key);
    }

    // Gives the input and times the front window's reaction: to the last
    // damage, once 50 ms have passed without one. Waits up to 10 s for the first.
    template <typename Input> double react(Input input)
    {
        drain();
        const Clock::time_point start = Clock::now();
        input();
        xcb_flush(m_connection);
        Clock::time_point last = start;
        bool damaged = false;
        for (;;) {
            const Clock::time_point deadline = damaged ? last + 50ms : start + 10s;
            auto event = nextEvent(deadline);
            if (!event) {
                if (Clock::now() >= deadline)
                    break;
                continue;
            }
            if (isFrontDamage(event.get())) {
                last = Clock::now();
                damaged = true;
            }
        }
        return damaged ? milliseconds(last - start) : -1;
    }

    // Input whose reaction is not measured, and its damage waited out.
    template <typename Input> void unmeasured(Input input)
    {
        input();
        xcb_flush(m_connection);
        settle(50ms);
    }

    // Until the front window has had no damage for the quiet time.
    void settle(Clock::duration quiet)
    {
        Clock::time_point last = Clock::now();
        const Clock::time_point limit = last + 10s;
        while (Clock::now() < limit) {
            auto event = nextEvent(last + quiet);
            if (!event) {
                if (Clock::now() >= last + quiet)
                    return;
                continue;
            }
            if (isFrontDamage(event.get()))
                last = Clock::now();
        }
    }

    // A motion every millisecond, on the clock's whole milliseconds.
    template <typename Point> void moveEveryMillisecond(int steps, Point point)
    {
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (int i = 0; i < steps; ++i) {
            next.tv_nsec += 1000000;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            const auto [x, y] = point(i);
            move(x, y);
            xcb_flush(m_connection);
            drain();
        }
    }

private:
    uint8_t keycode(xcb_keysym_t key) const
    {
        if (const std::optional<xcb_keycode_t> code = m_input.keycode(key))
            return *code;
        fail("no key gives keysym " + std::to_string(key));
    }

    bool isFrontDamage(xcb_generic_event_t* event)
    {
        if (!m_x.isDamage(event))
            return false;
        const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        // Reported once it goes from none to some; taken away so that the next
        // drawing reports again.
        xcb_damage_subtract(m_connection, damaged->damage, XCB_NONE, XCB_NONE);
        xcb_flush(m_connection);
        return damaged->drawable == m_front;
    }

    void drain()
    {
        for (;;) {
            const DamageServer::Event event(xcb_poll_for_event(m_connection), &std::free);
            if (!event)
                return;
            isFrontDamage(event.get());
        }
    }

    DamageServer::Event nextEvent(Clock::time_point deadline) { return m_x.nextEvent(deadline); }

    DamageServer m_x{"korvel_reaction_bench"};
    xcb_connection_t* m_connection = m_x.connection();
    xcb_window_t m_front = 0;
    std::map<xcb_window_t, xcb_damage_damage_t> m_damage;
    korvel::test::XTestInput m_input{m_connection};
};

// A program the benchmark started, ended with it.
class Process {
public:
    explicit Process(std::vector<std::string> argv, int* out = nullptr)
    {
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipe[2] = {-1, -1};
        if (out) {
            if (::pipe2(pipe, O_CLOEXEC) != 0)
                fail("no pipe");
            posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        }
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            fail("cannot start " + argv[0]);
        posix_spawn_file_actions_destroy(&actions);
        if (out) {
            ::close(pipe[1]);
            *out = pipe[0];
        }
    }
    ~Process()
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = 0;
};

// The program's CPU time so far, user and system, in seconds.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which may hold spaces, in parentheses.
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::strtod(field.c_str(), nullptr);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The reactions of every round, in the order given.
constexpr const char* Reactions[]
    = {"press", "drag", "clear", "undo-clear", "preview-on", "preview-off", "retype", "paste"};

// A reaction's times in the window measured and in the one it is set against.
struct Samples {
    std::vector<double> program, minimal;
};

void report(const char* name, const Samples& s, const char* programName = "korvel",
            const char* againstName = "minimal")
{
    std::printf("%-12s %s median %7.2f ms (quartiles %.2f .. %.2f)   %s median %7.2f ms "
                "(quartiles %.2f .. %.2f)\n",
                name, programName, quantile(s.program, 0.5), quantile(s.program, 0.25),
                quantile(s.program, 0.75), againstName, quantile(s.minimal, 0.5),
                quantile(s.minimal, 0.25), quantile(s.minimal, 0.75));
}

// A window of the program or the minimal one, and where its controls are.
struct Target {
    std::unique_ptr<Process> process;
    xcb_window_t window = 0;

    // The middle of a cell's column or row, inside the scroll box's frame.
    static int cellMiddle(int cell) { return 1 + Pitch * cell + Pitch / 2; }
    static constexpr int PanelTop = ClientHeight - PanelHeight;
    static constexpr int ClearX = 324 + 32, ButtonY = PanelTop + 8 + 12;
    static constexpr int WidthFieldX = 236 + 20, HeightFieldX = 280 + 20,
                         FieldY = PanelTop + 10 + 10;
};

class Bench {
public:
    // self: this program, which offers the picture in a process of its own.
    Bench(int rounds, std::string self)
        : m_self(std::move(self))
        , m_rounds(rounds)
    {
    }

    void run()
    {
        offerPicture();
        Target fresh = startKorvel();
        Target minimal = startMinimal();
        Target grown = startKorvel();
        typeSize(grown, Target::WidthFieldX, "1000");
        typeSize(grown, Target::WidthFieldX, "100");
        leaveField();

        std::map<std::string, Samples> reactions;
        std::vector<double> growth;
        for (int i = 0; i < m_rounds; ++i) {
            for (Target* target : {&fresh, &minimal}) {
                const bool isProgram = target == &fresh;
                m_server.bringForward(target->window, ClientWidth, ClientHeight);
                auto record = [&](const char* name, double ms) {
                    Samples& s = reactions[name];
                    (isProgram ? s.program : s.minimal).push_back(ms);
                };
                round(i, *target, record, isProgram ? &growth : nullptr);
            }
        }

        // The grown store's window measured against the fresh one.
        Samples afterPress, afterClear;
        for (int i = 0; i < m_rounds; ++i) {
            for (Target* target : {&grown, &fresh}) {
                m_server.bringForward(target->window, ClientWidth, ClientHeight);
                const bool isGrown = target == &grown;
                (isGrown ? afterPress.program : afterPress.minimal).push_back(press(i, 30));
                (isGrown ? afterClear.program : afterClear.minimal).push_back(clear());
            }
        }

        m_server.bringForward(grown.window, ClientWidth, ClientHeight);
        std::vector<double> field1000;
        m_server.unmeasured([&] {
            m_server.move(Target::WidthFieldX, Target::FieldY);
            m_server.press();
            m_server.release();
        });
        selectAllAndType("1000");
        for (int i = 0; i < std::max(3, m_rounds / 3); ++i) {
            m_server.unmeasured([&] { m_server.tap(KeyEnd); });
            m_server.unmeasured([&] { m_server.tap(KeyBackSpace); });
            field1000.push_back(m_server.react([&] { m_server.keyDown(Key0); }));
            m_server.unmeasured([&] { m_server.keyUp(Key0); });
        }
        selectAllAndType("100");
        leaveField();

        m_server.bringForward(fresh.window, ClientWidth, ClientHeight);
        const auto [programCpu, serverCpu] = dragCpu(fresh);

        std::printf("%d interleaved rounds; reactions at %d x %d cells\n", m_rounds, Cells, Cells);
        for (const char* name : Reactions)
            report(name, reactions[name]);
        std::printf("a store once of 1000 columns against a fresh one:\n");
        report("press", afterPress, "grown", "fresh");
        report("clear", afterClear, "grown", "fresh");
        std::printf("a keystroke in a size field holding 1000: median %.2f ms (quartiles %.2f .. "
                    "%.2f)\n",
                    quantile(field1000, 0.5), quantile(field1000, 0.25), quantile(field1000, 0.75));
        std::printf("a 2 s drag at 1000 Hz over the whole grid: korvel %.0f %% of a core, X server "
                    "%.0f %%\n",
                    programCpu * 100, serverCpu * 100);
        std::printf("paste: decoded picture %.1f MB, peak resident growth median %.1f MB\n",
                    m_decodedMegabytes, quantile(growth, 0.5));
        for (const char* name : Reactions)
            std::printf("reaction %s x_minimal %.3f\n", name,
                        quantile(reactions[name].program, 0.5)
                            / quantile(reactions[name].minimal, 0.5));
        std::printf("reaction paste growth %.3f\n", quantile(growth, 0.5) / m_decodedMegabytes);
        std::printf("reaction after-growth press x_fresh %.3f\n",
                    quantile(afterPress.program, 0.5) / quantile(afterPress.minimal, 0.5));
        std::printf("reaction after-growth clear x_fresh %.3f\n",
                    quantile(afterClear.program, 0.5) / quantile(afterClear.minimal, 0.5));
        std::printf("reaction field-1000 ms %.2f\n", quantile(field1000, 0.5));
    }

private:
    // Every reaction once, leaving the window as it found it: 100 x 100, the
    // grid shown, the focus outside the size fields.
    template <typename Record>
    void round(int i, Target& target, Record record, std::vector<double>* growth)
    {
        record("press", press(i, 10));
        m_server.unmeasured([&] {
            m_server.move(Target::cellMiddle(i % (Cells - 1)), Target::cellMiddle(20));
            m_server.press();
        });
        record("drag", m_server.react([&] {
            m_server.move(Target::cellMiddle(i % (Cells - 1) + 1), Target::cellMiddle(20));
        }));
        m_server.unmeasured([&] { m_server.release(); });
        record("clear", clear());
        m_server.unmeasured([&] { m_server.keyDown(KeyControl); });
        record("undo-clear", m_server.react([&] { m_server.keyDown(KeyZ); }));
        m_server.unmeasured([&] {
            m_server.keyUp(KeyZ);
            m_server.keyUp(KeyControl);
        });
        record("preview-on", m_server.react([&] { m_server.keyDown(KeyP); }));
        m_server.unmeasured([&] { m_server.keyUp(KeyP); });
        m_server.unmeasured([&] {
            m_server.move(Target::WidthFieldX, Target::FieldY);
            m_server.press();
            m_server.release();
        });
        m_server.unmeasured([&] { m_server.tap(KeyEnd); });
        m_server.unmeasured([&] { m_server.tap(KeyBackSpace); });
        record("retype", m_server.react([&] { m_server.keyDown(Key0); }));
        m_server.unmeasured([&] { m_server.keyUp(Key0); });
        leaveField();
        record("preview-off", m_server.react([&] { m_server.keyDown(KeyP); }));
        m_server.unmeasured([&] { m_server.keyUp(KeyP); });

        const std::string pid = std::to_string(target.process->pid());
        if (growth) {
            std::ofstream("/proc/" + pid + "/clear_refs") << "5";
        }
        const double before = korvel::statusMegabytes("VmHWM:", pid);
        m_server.unmeasured([&] { m_server.keyDown(KeyControl); });
        record("paste", m_server.react([&] { m_server.keyDown(KeyV); }));
        if (growth)
            growth->push_back(korvel::statusMegabytes("VmHWM:", pid) - before);
        m_server.unmeasured([&] {
            m_server.keyUp(KeyV);
            m_server.tap(KeyZ);
            m_server.keyUp(KeyControl);
        });
        m_server.settle(200ms);
    }

    double press(int i, int row)
    {
        m_server.unmeasured(
            [&] { m_server.move(Target::cellMiddle(i % Cells), Target::cellMiddle(row)); });
        const double ms = m_server.react([&] { m_server.press(i % 2 == 0 ? 1 : 3); });
        m_server.unmeasured([&] { m_server.release(i % 2 == 0 ? 1 : 3); });
        return ms;
    }

    double clear()
    {
        m_server.unmeasured([&] {
            m_server.move(Target::ClearX, Target::ButtonY);
            m_server.press();
        });
        return m_server.react([&] { m_server.release(); });
    }

    void selectAllAndType(const std::string& digits)
    {
        m_server.unmeasured([&] {
            m_server.keyDown(KeyControl);
            m_server.tap(KeyA);
            m_server.keyUp(KeyControl);
        });
        for (char digit : digits)
            m_server.unmeasured([&] { m_server.tap(static_cast<xcb_keysym_t>(digit)); });
    }

    void typeSize(Target& target, int fieldX, const std::string& digits)
    {
        m_server.bringForward(target.window, ClientWidth, ClientHeight);
        m_server.unmeasured([&] {
            m_server.move(fieldX, Target::FieldY);
            m_server.press();
            m_server.release();
        });
        selectAllAndType(digits);
    }

    // Tab from the width field past the height field, out of the fields.
    void leaveField()
    {
        m_server.unmeasured([&] { m_server.tap(KeyTab); });
        m_server.unmeasured([&] { m_server.tap(KeyTab); });
    }

    Target startKorvel()
    {
        Target target;
        target.process = std::make_unique<Process>(std::vector<std::string>{KORVEL_PROGRAM});
        target.window = m_server.waitForWindow();
        typeSize(target, Target::WidthFieldX, "100");
        typeSize(target, Target::HeightFieldX, "100");
        m_server.unmeasured([&] { m_server.tap(KeyTab); });
        return target;
    }

    Target startMinimal()
    {
        Target target;
        target.process = std::make_unique<Process>(std::vector<std::string>{
            MINIMAL_PROGRAM, std::to_string(ClientWidth), std::to_string(ClientHeight),
            std::to_string(PictureSide), std::to_string(PictureSide)});
        target.window = m_server.waitForWindow();
        m_server.bringForward(target.window, ClientWidth, ClientHeight);
        return target;
    }

    // The clipboard's owner answers on its own event loop; it says on its
    // output once it holds the picture.
    void offerPicture()
    {
        int out = -1;
        m_offer = std::make_unique<Process>(std::vector<std::string>{m_self, "--offer-png"}, &out);
        char line[64] = {};
        std::size_t got = 0;
        while (got + 1 < sizeof line) {
            const ssize_t n = ::read(out, line + got, sizeof line - 1 - got);
            if (n <= 0)
                fail("the clipboard's owner did not start");
            got += static_cast<std::size_t>(n);
            if (std::memchr(line, '\n', got))
                break;
        }
        ::close(out);
        m_decodedMegabytes = std::strtod(line, nullptr) / (1024 * 1024);
    }

    // The share of a core each used during the drag.
    std::pair<double, double> dragCpu(Target& target)
    {
        const char* serverPid = std::getenv("WITH_XVFB_SERVER_PID");
        const pid_t server = serverPid ? static_cast<pid_t>(std::atoi(serverPid)) : 0;
        m_server.unmeasured([&] { m_server.move(Target::cellMiddle(0), Target::cellMiddle(0)); });
        m_server.unmeasured([&] { m_server.press(); });
        const pid_t program = target.process->pid();
        const double programBefore = cpuSeconds(program);
        const double serverBefore = server ? cpuSeconds(server) : 0;
        const Clock::time_point start = Clock::now();
        m_server.moveEveryMillisecond(2000, [](int i) {
            // Along each row and back along the next, one new cell a step.
            const int row = (i / Cells) % Cells;
            const int column = row % 2 == 0 ? i % Cells : Cells - 1 - i % Cells;
            return std::pair{Target::cellMiddle(column), Target::cellMiddle(row)};
        });
        m_server.settle(50ms);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double programShare = (cpuSeconds(program) - programBefore) / seconds;
        const double serverShare = server ? (cpuSeconds(server) - serverBefore) / seconds : 0;
        m_server.unmeasured([&] { m_server.release(); });
        return {programShare, serverShare};
    }

    std::string m_self;
    int m_rounds;
    Server m_server;
    std::unique_ptr<Process> m_offer;
    double m_decodedMegabytes = 0;
};

// A 4000 x 3000 picture of smooth gradients with noise, which PNG compresses
// to several MB, as a photo would; offered as image/png until ended.
int offerPicture(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QImage picture(4000, 3000, QImage::Format_RGB32);
    std::mt19937 noise(1);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int n = static_cast<int>(noise() % 16);
            row[x] = qRgb((x * 255 / 4000 + n) & 0xFF, (y * 255 / 3000 + n) & 0xFF,
                          ((x + y) * 255 / 7000 + n) & 0xFF);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
    std::printf("%lld\n", static_cast<long long>(picture.sizeInBytes()));
    std::fflush(stdout);
    return application.exec();
}

} // namespace

// Options: --rounds N (15).
int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--offer-png") == 0)
        return offerPicture(argc, argv);
    int rounds = 15;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    Bench(rounds, argv[0]).run();
    return 0;
}
