#include "fs/FileWriter.h"

#include "fs/FileSystem.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace fs {

namespace {

// One handed write. The writer thread owns `file` (one reference) from the
// moment it is queued; null when the open failed and only the cause is told.
struct WriteJob {
    File* file = nullptr;
    std::string bytes;
    WriteDone done;
    bool written = false;
    std::string cause;
};

// Lands one write on the writer thread. The file system's reports go into
// the job's cause: the collector is the writer thread's own.
void land(WriteJob& job) {
    if (!job.file) return;
    bool written = false;
    {
        CollectReports reports(job.cause);
        written = job.file->writeAll(job.bytes.data(), int64_t(job.bytes.size()));
        // Closing is what puts the new file in place (or takes the temporary away).
        written = job.file->close() && written;
    }
    job.file->release();
    job.file = nullptr;
    job.written = written;
    if (!written && job.cause.empty()) job.cause = "the bytes could not all be written";
    std::string().swap(job.bytes);
}

class Writer {
public:
    ~Writer() {
        // At exit every handed write still lands; there is no one left to tell.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_handed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    void hand(WriteJob job) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(job));
            if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        }
        ++m_pending;
        m_handed.notify_one();
    }

    void finish() {
        std::deque<WriteJob> landed;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            landed.swap(m_landed);
        }
        m_pending -= landed.size();
        for (WriteJob& job : landed) {
            if (job.done) job.done(job.written, job.cause);
        }
    }

    void drain() {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
        }
        finish();
    }

    size_t pending() const { return m_pending; }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_handed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;
            WriteJob job = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            lock.unlock();
            land(job);
            lock.lock();
            m_busy = false;
            m_landed.push_back(std::move(job));
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_handed;  // a job was queued, or the writer is to stop
    std::condition_variable m_idle;    // a job landed
    std::deque<WriteJob> m_queue;      // handed, not yet taken by the writer
    std::deque<WriteJob> m_landed;     // landed, not yet told
    bool m_busy = false;               // the writer holds a job it took
    bool m_stopping = false;
    size_t m_pending = 0;  // handed and not yet told; main thread only
    std::thread m_thread;  // started by the first write
};

Writer& writer() {
    static Writer s_writer;
    return s_writer;
}

}  // namespace

void writeFileLater(const std::string& path, std::string bytes, WriteDone done) {
    WriteJob job;
    job.done = std::move(done);
    {
        // The open runs here: the mounts and the path checks are the main thread's.
        CollectReports reports(job.cause);
        OpenOpts opts(path);
        opts.read = false;
        opts.m_textMode = true;
        if (StrongPtr<File> file = open(opts)) {
            file->addRef();
            job.file = file.get();
        }
    }
    if (job.file) job.bytes = std::move(bytes);
    // A failed open goes through the queue too, so it is told in its turn.
    writer().hand(std::move(job));
}

void finishWrites() { writer().finish(); }

void drainWrites() { writer().drain(); }

size_t writesPending() { return writer().pending(); }

}  // namespace fs
