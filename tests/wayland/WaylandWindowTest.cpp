#include "model/DigitText.h"
#include "model/SourceImage.h"
#include "tests/support/GridLooks.h"
#include "tests/support/PixelCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace korvel {
namespace {

const QString Socket = QStringLiteral("wayland-korvel");
// The start picture: 50 x 8 empty cells.
constexpr int StartWidth = 50;
constexpr int StartHeight = 8;
constexpr int GridWidth = test::CellPitch * StartWidth + 1;
constexpr int GridHeight = test::CellPitch * StartHeight + 1;

TImageData emptyStartPicture()
{
    TImageData cells;
    ResizeImageData(cells, StartWidth, StartHeight);
    return cells;
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun run(const QProcessEnvironment& env, const QString& program, const QStringList& arguments,
            const QString& directory = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(30000))
        return {-1, {}, process.errorString().toUtf8()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Asks again every 100 ms until done says yes, for at most 30 s.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(30000))
            return false;
        QThread::msleep(100);
    }
    return true;
}

// The grid's top-left corner: the first pixel from which a grey line runs as
// far as the grid reaches, to the right and down.
std::optional<QPoint> findGrid(const QImage& shot)
{
    const auto isGrey
        = [&](int x, int y) { return (shot.pixel(x, y) | 0xFF000000) == test::GridLineColor; };
    for (int y = 0; y + GridHeight <= shot.height(); ++y) {
        for (int x = 0; x + GridWidth <= shot.width(); ++x) {
            int run = 0;
            while (run < GridWidth && isGrey(x + run, y))
                ++run;
            int down = 0;
            while (run == GridWidth && down < GridHeight && isGrey(x, y + down))
                ++down;
            if (down == GridHeight)
                return QPoint(x, y);
            // No pixel inside a shorter run starts a long enough one.
            if (run < GridWidth)
                x += run;
        }
    }
    return std::nullopt;
}

// A Weston of the test's own in a runtime directory of its own, started with
// --debug, which lets any client take screenshots, and stopped with the test.
class Weston {
public:
    explicit Weston(const QString& backend)
    {
        // The shell would fade the screen and each new window in, and a
        // screenshot taken meanwhile shows the grid dimmed.
        const QString config = runtime.filePath(QStringLiteral("weston.ini"));
        QFile ini(config);
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\n");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), Socket);
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=") + backend, QStringLiteral("--use-pixman"),
                       QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
                       QStringLiteral("--socket=") + Socket, QStringLiteral("--config=") + config,
                       QStringLiteral("--debug"),
                       QStringLiteral("--log=") + runtime.filePath(QStringLiteral("weston.log"))});
    }

    ~Weston()
    {
        process.terminate();
        process.waitForFinished();
    }

    bool ready()
    {
        return process.waitForStarted() && waitFor([this] {
                   return QFileInfo::exists(runtime.filePath(Socket))
                       || process.state() == QProcess::NotRunning;
               })
            && process.state() == QProcess::Running;
    }

    std::string log() const
    {
        QFile file(runtime.filePath(QStringLiteral("weston.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // The output as the compositor composed it, through its screenshooter.
    QImage screenshot() const
    {
        QTemporaryDir shots;
        if (run(env, QStringLiteral("weston-screenshooter"), {}, shots.path()).exitCode != 0)
            return {};
        const QStringList files = QDir(shots.path()).entryList({QStringLiteral("*.png")});
        return files.size() == 1 ? QImage(shots.filePath(files.front())) : QImage();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

private:
    QTemporaryDir runtime;
    QProcess process;
};

class WaylandWindow : public testing::Test {
protected:
    // The program goes first, so that it never sees its compositor go.
    void TearDown() override
    {
        korvel.terminate();
        korvel.waitForFinished();
        // Qt's default handler writes every message to standard error, so
        // nothing there means no warning, critical or fatal message either.
        EXPECT_EQ(korvel.readAllStandardError().toStdString(), "");
        EXPECT_EQ(korvel.readAllStandardOutput().toStdString(), "");
        weston.reset();
    }

    void startKorvel(const QString& backend)
    {
        weston.emplace(backend);
        ASSERT_TRUE(weston->ready()) << weston->log();
        QProcessEnvironment env = weston->env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        env.remove(QStringLiteral("DISPLAY"));
        korvel.setProcessEnvironment(env);
        korvel.start(QStringLiteral(KORVEL_PROGRAM), QStringList());
        ASSERT_TRUE(korvel.waitForStarted()) << korvel.errorString().toStdString();
    }

    // Screenshots until one shows the grid, which the window paints some time
    // after the compositor has mapped it; a failure keeps the last one for a look.
    void expectTheEmptyGrid()
    {
        const TImageData empty = emptyStartPicture();
        const auto emptyGrid = test::gridViewOf(empty);
        QImage shot;
        testing::AssertionResult shown = testing::AssertionFailure();
        waitFor([&] {
            shot = weston->screenshot();
            const std::optional<QPoint> grid = shot.isNull() ? std::nullopt : findGrid(shot);
            shown = grid ? test::pixelsMatch(
                        shot, [&](int x, int y) { return emptyGrid(x - grid->x(), y - grid->y()); },
                        QRect(*grid, QSize(GridWidth, GridHeight)))
                         : testing::AssertionFailure() << "no grid in the screenshot";
            return shown || korvel.state() == QProcess::NotRunning;
        });
        if (!shown) {
            const QString kept = QDir::current().filePath(
                QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name())
                + QStringLiteral(".png"));
            shot.save(kept);
            FAIL() << shown.message() << "; korvel "
                   << (korvel.state() == QProcess::Running ? "runs" : "ended")
                   << "\nscreenshot: " << kept.toStdString() << "\n"
                   << weston->log();
        }
    }

    std::optional<Weston> weston;
    QProcess korvel;
};

TEST_F(WaylandWindow, ShowsTheEmptyGridUnderItsTitleAndDesktopId)
{
    startKorvel(QStringLiteral("headless-backend.so"));
    expectTheEmptyGrid();
    const ToolRun scene
        = run(weston->env, QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    EXPECT_NE(scene.out.indexOf("top-level window 'コルベルジェネレータ' of org.korvel.korvel"), -1)
        << scene.out.toStdString() << scene.err.toStdString();
}

// The headless backend has no seat, so no keyboard at all, and Weston offers
// no virtual keyboard to a client such as wtype. Nested in the X server, Weston
// reads that server's keyboard, which xdotool presses.
TEST_F(WaylandWindow, CopyPressedByTheKeyboardReachesAnotherClient)
{
    startKorvel(QStringLiteral("x11-backend.so"));
    expectTheEmptyGrid();

    // The focus starts on Clear; Tab moves it to Copy, and Space presses it.
    const ToolRun keys
        = run(weston->env, QStringLiteral("xdotool"),
              {QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space")});
    ASSERT_EQ(keys.exitCode, 0) << keys.err.toStdString();

    // The first digits of a run are the same in every process.
    std::string digits;
    RandomState = 0;
    MakeText(emptyStartPicture(), StartWidth, StartHeight, digits);
    const std::string expected = ClipboardText(digits);

    ToolRun paste;
    waitFor([&] {
        paste = run(weston->env, QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
        return paste.out.toStdString() == expected;
    });
    EXPECT_EQ(paste.exitCode, 0) << paste.err.toStdString();
    EXPECT_EQ(paste.out.toStdString(), expected);
}

} // namespace
} // namespace korvel
