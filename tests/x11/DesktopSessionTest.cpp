/*
 * Checks what DesktopSession::find reports for different environments, arguments and plugin
 * directories. The fixture opens two Unix sockets that stand for compositors, saves the variables
 * it will change and clears them to a bare state. Each table row starts from that bare state
 * again, sets its own variables and compares the result. The environment belongs to the whole
 * process, so TearDown puts it back for the next test.
 */
#include "platform/DesktopSession.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace korvel {
namespace {

// Listens where a Wayland client connects, which is all the check asks of a compositor.
class ListeningSocket {
public:
    // A failure at any step leaves m_listening false instead of throwing; SetUp asserts on it.
    explicit ListeningSocket(const QString& path)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // Strictly less than the array's size, so that a zero from the initialisation above still
        // ends the path.
        if (m_fd < 0 || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        // Nothing here calls accept: a client's connect succeeds as soon as the connection waits
        // in the backlog, which holds 8.
        m_listening = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(m_fd, 8) == 0;
    }
    ~ListeningSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    bool listening() const { return m_listening; }

private:
    int m_fd;
    bool m_listening = false;
};

// The variables that lead Qt to a window system.
constexpr std::array<const char*, 5> ChoosingVariables
    = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"};

using Variables = std::vector<std::pair<const char*, QByteArray>>;

// Under the test's own X server, with compositors listening on a runtime
// directory's default socket and on wayland-test there. The environment is as
// before afterwards.
class DesktopSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(defaultCompositor.listening());
        ASSERT_TRUE(namedCompositor.listening());
        // Read before startBare points DISPLAY at a dead display; rows that need the real X server
        // take it from here.
        xServer = qgetenv("DISPLAY");
        // Everything is saved before the first change. Should an assertion above fail, saved is
        // still empty and TearDown changes nothing.
        for (const char* name : ChoosingVariables)
            save(name);
        save("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        startBare();
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    // DISPLAY names a display where nothing answers; nothing else leads Qt anywhere.
    static void startBare()
    {
        for (const char* name : ChoosingVariables)
            qunsetenv(name);
        qputenv("DISPLAY", ":99999");
    }

    // With Qt's own plugin directories, or with only `plugins` in one of them.
    static DesktopSession::Found found(const std::vector<const char*>& arguments = {},
                                       const std::optional<QStringList>& plugins = std::nullopt)
    {
        // Built like main's arguments, with a null pointer at the end that argc leaves out:
        // "-platform", "offscreen" gives four entries and an argc of 3.
        std::vector<char*> argv = {const_cast<char*>("korvel")};
        for (const char* argument : arguments)
            argv.push_back(const_cast<char*>(argument));
        argv.push_back(nullptr);
        const int argc = static_cast<int>(argv.size() - 1);
        // No list means Qt's own directories, while an empty list means a directory without any
        // plugin.
        if (!plugins)
            return DesktopSession::find(argc, argv.data());
        // The plugin files are empty, so just their names can tell them apart. The directory lasts
        // until find has returned.
        QTemporaryDir directory;
        for (const QString& plugin : *plugins) {
            QFile file(directory.filePath(plugin));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return DesktopSession::find(argc, argv.data(), {directory.path()});
    }

    // Counts both other results, Nothing and CompositorWithoutPlugin, as not reachable.
    static bool reachable(const std::vector<const char*>& arguments = {})
    {
        return found(arguments) == DesktopSession::Found::WindowSystem;
    }

    // Declared before the sockets, whose paths are made from it; it is also destroyed after them,
    // once they are closed.
    QTemporaryDir runtime;
    ListeningSocket defaultCompositor{runtime.filePath(QStringLiteral("wayland-0"))};
    ListeningSocket namedCompositor{runtime.filePath(QStringLiteral("wayland-test"))};
    QByteArray xServer;

private:
    void save(const char* name)
    {
        // An unset variable is kept as nullopt and a set but empty one as an empty value, so each
        // comes back as it was.
        saved.emplace_back(
            name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }

    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
};

TEST_F(DesktopSessionTest, ReachableWhereAWindowSystemQtTriesAnswers)
{
    ASSERT_FALSE(xServer.isEmpty()) << "runs under scripts/with-xvfb";
    struct Row {
        const char* name;
        Variables variables;
        std::vector<const char*> arguments;
        bool reachable;
    };
    // The default socket wayland-0 listens in every row, yet it counts under the session type
    // wayland and not under x11. Rows that leave DISPLAY out keep the dead one from startBare.
    const Row rows[] = {
        {"x_server", {{"DISPLAY", xServer}, {"WAYLAND_DISPLAY", "nonexistent"}}, {}, true},
        {"nothing_answers", {{"WAYLAND_DISPLAY", "nonexistent"}}, {}, false},
        {"wayland_compositor", {{"WAYLAND_DISPLAY", "wayland-test"}}, {}, true},
        {"default_compositor_of_a_wayland_session", {{"XDG_SESSION_TYPE", "wayland"}}, {}, true},
        {"default_compositor_outside_a_wayland_session", {{"XDG_SESSION_TYPE", "x11"}}, {}, false},
        {"platform_chosen_in_the_environment", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
        {"platform_chosen_on_the_command_line", {}, {"-platform", "offscreen"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the row before has set, so that no row depends on its place in the table.
        startBare();
        for (const auto& [name, value] : row.variables)
            qputenv(name, value);
        EXPECT_EQ(reachable(row.arguments), row.reachable);
    }
}

// Qt's Wayland plugin is a package of its own; without it a compositor is no
// window system, and only an X server can be.
TEST_F(DesktopSessionTest, ACompositorCountsOnlyWithQtsPluginForIt)
{
    using Found = DesktopSession::Found;
    const QStringList none;
    const QStringList generic = {QStringLiteral("libqwayland-generic.so")};
    const QStringList egl = {QStringLiteral("libqwayland-egl.so")};
    struct Row {
        const char* name;
        Variables variables;
        QStringList plugins;
        Found found;
    };
    // The rows that force a Wayland platform set no WAYLAND_DISPLAY, which leaves wayland-0 as the
    // compositor. "wayland;xcb" also allows X, but DISPLAY is dead there, so the lacking plugin is
    // what gets reported. With xcb alone the listening compositor does not matter and the result
    // is Nothing.
    const Row rows[] = {
        {"compositor_with_the_plugin",
         {{"WAYLAND_DISPLAY", "wayland-test"}},
         generic,
         Found::WindowSystem},
        {"compositor_without_it",
         {{"WAYLAND_DISPLAY", "wayland-test"}},
         none,
         Found::CompositorWithoutPlugin},
        {"wayland_session_without_it",
         {{"XDG_SESSION_TYPE", "wayland"}},
         none,
         Found::CompositorWithoutPlugin},
        {"x_server_beside_it",
         {{"DISPLAY", xServer}, {"XDG_SESSION_TYPE", "wayland"}},
         none,
         Found::WindowSystem},
        {"no_compositor_answers", {{"WAYLAND_DISPLAY", "nonexistent"}}, none, Found::Nothing},
        {"wayland_forced_without_it",
         {{"QT_QPA_PLATFORM", "wayland"}},
         none,
         Found::CompositorWithoutPlugin},
        {"egl_forced_with_only_the_generic_one",
         {{"QT_QPA_PLATFORM", "wayland-egl"}},
         generic,
         Found::CompositorWithoutPlugin},
        {"egl_forced_with_it", {{"QT_QPA_PLATFORM", "wayland-egl"}}, egl, Found::WindowSystem},
        {"wayland_or_x_forced_without_it",
         {{"QT_QPA_PLATFORM", "wayland;xcb"}},
         none,
         Found::CompositorWithoutPlugin},
        {"x_alone_forced",
         {{"QT_QPA_PLATFORM", "xcb"}, {"XDG_SESSION_TYPE", "wayland"}},
         none,
         Found::Nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startBare();
        for (const auto& [name, value] : row.variables)
            qputenv(name, value);
        EXPECT_EQ(found({}, row.plugins), row.found);
    }
}

// libwayland takes a socket handed over in WAYLAND_SOCKET out of the
// environment when it connects, and it serves one connection only: Qt's.
TEST_F(DesktopSessionTest, LeavesAHandedOverWaylandSocketToQt)
{
    // The first end is handed over; the second stays open as its peer.
    std::array<int, 2> pair{};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data()), 0);
    // With this name and the dead DISPLAY, the handed over socket is all that can make the session
    // reachable.
    qputenv("WAYLAND_DISPLAY", "nonexistent");
    qputenv("WAYLAND_SOCKET", QByteArray::number(pair[0]));

    EXPECT_TRUE(reachable());
    // Had the check connected through libwayland, the variable would be gone by now.
    EXPECT_EQ(qgetenv("WAYLAND_SOCKET"), QByteArray::number(pair[0]));
    // F_GETFD fails with -1 on a closed descriptor, so this notices a close that the variable
    // would not show.
    EXPECT_NE(::fcntl(pair[0], F_GETFD), -1) << "the socket must stay open";
    ::close(pair[0]);
    ::close(pair[1]);
}

} // namespace
} // namespace korvel
