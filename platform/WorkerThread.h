#pragma once

#include "platform/BusyPointer.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace korvel {

// Stands in for a background thread that the window hands its long jobs to,
// with the busy pointer over the window while one runs.
//
// A job starts when no other runs, and otherwise waits; a newer job replaces
// the waiting one, which never runs, and cancels the running one: its flag is
// set, so that it can stop where it is. A job's own part runs off the window's
// thread and returns the part that takes its result in, which runs on the
// window's thread once the job is over, unless a newer job came meanwhile:
// then the result is thrown away. Destroying the worker throws away every
// result; a job still running is left to the end of the process.
class WorkerThread : public QObject {
    Q_OBJECT
public:
    using Job = std::function<std::function<void()>(const std::atomic<bool>& cancelled)>;

    explicit WorkerThread(QObject* parent);
    ~WorkerThread() override;

    void start(Job job);
    // Throws away the results of the job running, which is cancelled, and the
    // one waiting, which then never runs; the busy pointer goes at once.
    void cancel();
    // A job runs or waits, or its result is yet to be taken in.
    bool busy() const;
    const BusyPointer& busyPointer() const { return m_busyPointer; }

    // Whether a worker was destroyed with a job running, which the process
    // must not wait for as it ends.
    static bool leftJobRunning();

private:
    struct Shared;

    static void runJobs(const std::shared_ptr<Shared>& shared);
    void takeIn(std::uint64_t generation, const std::function<void()>& done);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    BusyPointer m_busyPointer;
};

} // namespace korvel
