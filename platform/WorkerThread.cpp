#include "platform/WorkerThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace korvel {

namespace {

std::atomic<bool> JobLeftRunning{false};

} // namespace

struct WorkerThread::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> waiting;
    bool running = false;
    // The running job's; one of its own for each job, as a cancelled job may
    // still be reading it after the next has begun.
    std::shared_ptr<std::atomic<bool>> cancelRunning;
    // A result handed to the window's thread and not yet taken in.
    bool delivering = false;
    // Counts the cancels: a result of a job begun before the last one is thrown away.
    std::uint64_t generation = 0;
    // None once the worker is destroyed: nothing more is handed to it.
    WorkerThread* owner = nullptr;
};

WorkerThread::WorkerThread(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_busyPointer(this)
{
    m_shared->owner = this;
    m_thread = std::thread([shared = m_shared] { runJobs(shared); });
}

WorkerThread::~WorkerThread()
{
    bool running = false;
    std::optional<Job> waiting;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
        waiting = std::move(m_shared->waiting);
        m_shared->waiting.reset();
        running = m_shared->running;
    }
    m_shared->wake.notify_all();
    if (running) {
        JobLeftRunning = true;
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

void WorkerThread::start(Job job)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->waiting = std::move(job);
        if (m_shared->running)
            m_shared->cancelRunning->store(true);
    }
    m_shared->wake.notify_all();
    m_busyPointer.start();
}

void WorkerThread::cancel()
{
    std::optional<Job> waiting;
    {
        const std::lock_guard lock(m_shared->mutex);
        waiting = std::move(m_shared->waiting);
        m_shared->waiting.reset();
        ++m_shared->generation;
        if (m_shared->running)
            m_shared->cancelRunning->store(true);
    }
    // Whatever is still running or on its way is thrown away when it arrives:
    // the window waits for none of it.
    m_busyPointer.stop();
}

bool WorkerThread::busy() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->running || m_shared->waiting || m_shared->delivering;
}

bool WorkerThread::leftJobRunning()
{
    return JobLeftRunning;
}

void WorkerThread::takeIn(std::uint64_t generation, const std::function<void()>& done)
{
    bool idle = false;
    bool current = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->delivering = false;
        idle = !m_shared->running && !m_shared->waiting;
        current = generation == m_shared->generation;
    }
    // Before the result, which may open a modal box.
    if (idle)
        m_busyPointer.stop();
    if (current)
        done();
}

void WorkerThread::runJobs(const std::shared_ptr<Shared>& shared)
{
    for (;;) {
        WorkerThread::Job job;
        std::uint64_t generation = 0;
        std::shared_ptr<std::atomic<bool>> cancelled;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return !shared->owner || shared->waiting; });
            if (!shared->owner)
                return;
            job = std::move(*shared->waiting);
            shared->waiting.reset();
            shared->running = true;
            shared->cancelRunning = std::make_shared<std::atomic<bool>>(false);
            cancelled = shared->cancelRunning;
            generation = shared->generation;
        }
        std::function<void()> done = job(*cancelled);
        job = nullptr;
        {
            const std::lock_guard lock(shared->mutex);
            shared->running = false;
            if (shared->owner && !shared->waiting) {
                shared->delivering = true;
                WorkerThread* owner = shared->owner;
                // Posted under the lock, which the worker's destructor takes
                // before its object goes; Qt drops what is still queued then.
                QMetaObject::invokeMethod(
                    owner,
                    [owner, generation, done = std::move(done)] {
                        owner->takeIn(generation, done);
                    },
                    Qt::QueuedConnection);
            }
        }
        // A result thrown away goes here, off the window's thread.
        done = nullptr;
    }
}

} // namespace korvel
