#pragma once
// Shared by the file-system tests: a scratch folder on disk and a fixture that
// gives each test an empty virtual tree and collects what the file system reports.

#include "fs/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

/// The whole file at a path on disk; empty when it cannot be read.
inline std::string readDiskFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tarnwing-test-XXXXXX";
        if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string at(const std::string& rel) const { return m_path + "/" + rel; }

    void write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(at(rel)).parent_path());
        std::ofstream(at(rel), std::ios::binary) << bytes;
    }
    std::string read(const std::string& rel) const { return readDiskFile(at(rel)); }
    bool exists(const std::string& rel) const { return std::filesystem::exists(at(rel)); }
    /// Makes the file `extra` bytes longer without writing them (a sparse
    /// tail of zeros, which costs no disk): a file past 4 GiB whose size cut
    /// to 32 bits is its true contents.
    void growSparse(const std::string& rel, int64_t extra) const {
        std::filesystem::resize_file(at(rel), std::filesystem::file_size(at(rel)) + uint64_t(extra));
    }
    /// Writes a file of exactly `bytes` bytes, as it goes: `head`, then
    /// `element` as often as it fits before `tail`, spaces for what is left,
    /// then `tail`. A well-formed file of dense elements, as large as asked.
    void writeDense(const std::string& rel, const std::string& head, const std::string& element,
                    const std::string& tail, int64_t bytes) const {
        std::filesystem::create_directories(std::filesystem::path(at(rel)).parent_path());
        std::ofstream out(at(rel), std::ios::binary);
        out << head;
        const int64_t room = bytes - int64_t(head.size() + tail.size());
        int64_t count = room / int64_t(element.size());
        std::string chunk;
        for (int i = 0; i < 4096; ++i) chunk += element;
        for (; count >= 4096; count -= 4096) out << chunk;
        for (; count > 0; --count) out << element;
        out << std::string(size_t(room % int64_t(element.size())), ' ') << tail;
    }
    /// Names in one folder, sorted.
    std::vector<std::string> list(const std::string& rel) const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(at(rel))) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string m_path;
};

class FsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::resetForTests();
        fs::setErrorObserverForTests([this](const std::string& m) { m_errors.push_back(m); });
    }
    void TearDown() override {
        fs::setErrorObserverForTests(nullptr);
        fs::resetForTests();
    }

    /// The whole file at a virtual path, or "<missing>".
    static std::string readVirtual(const std::string& path) {
        fs::OpenOpts opts(path);
        opts.errorIfMissing = false;
        StrongPtr<fs::File> f = fs::open(opts);
        if (!f) return "<missing>";
        std::string out(static_cast<size_t>(f->size()), '\0');
        out.resize(static_cast<size_t>(f->readAll(&out[0], static_cast<int>(out.size()))));
        return out;
    }
    static bool writeVirtual(const std::string& path, const std::string& bytes) {
        fs::OpenOpts opts(path);
        opts.read = false;
        StrongPtr<fs::File> f = fs::open(opts);
        if (!f) return false;
        bool ok = f->writeAll(bytes.data(), static_cast<int>(bytes.size()));
        return f->close() && ok;
    }
    std::string errors() const {
        std::string all;
        for (auto& e : m_errors) all += e + "\n";
        return all;
    }

    std::vector<std::string> m_errors;
};

/// An entry that can stand where a player's file belongs and is no file the
/// game may read: each kind the save folder can hold.
struct SpecialEntry {
    const char* what;
    std::filesystem::file_type type;  ///< what stands there, as std::filesystem tells it
    const char* why;                  ///< how the reason for setting it aside begins
    /// Makes it at the path (its folder exists); false where this system
    /// cannot (a device needs root), and the case is passed by.
    std::function<bool(const std::string& path)> make;
};

inline bool makeFifoEntry(const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }
inline bool makeSocketEntry(const std::string& p) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (p.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return bound;
}
inline bool makeDeviceEntry(const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; }

/// An entry that can stand where a folder of the save tree belongs and is
/// none: each kind but a link, which the link rules tell by their own reasons.
inline std::vector<SpecialEntry> noFolderEntries() {
    using std::filesystem::file_type;
    return {
        {"a file", file_type::regular, "it is a file, not a folder",
         [](const std::string& p) { return static_cast<bool>(std::ofstream(p) << "<gos/>"); }},
        {"a FIFO", file_type::fifo, "it is a FIFO, not a folder", makeFifoEntry},
        {"a socket", file_type::socket, "it is a socket, not a folder", makeSocketEntry},
        {"a device", file_type::character, "it is a device, not a folder", makeDeviceEntry},
    };
}

inline std::vector<SpecialEntry> specialEntries() {
    using std::filesystem::file_type;
    return {
        {"a FIFO", file_type::fifo, "it is a FIFO, not a file", makeFifoEntry},
        {"a socket", file_type::socket, "it is a socket, not a file", makeSocketEntry},
        {"a device", file_type::character, "it is a device, not a file", makeDeviceEntry},
        {"a folder", file_type::directory, "it is a folder, not a file",
         [](const std::string& p) {
             std::filesystem::create_directory(p);
             std::ofstream(p + "/objects.xml") << "<gos/>";
             return true;
         }},
        {"a file past the bound", file_type::regular, "it holds 67108865 bytes, more than the 67108864 it may",
         [](const std::string& p) {
             std::ofstream(p) << "<gos/>";
             std::filesystem::resize_file(p, uint64_t(fs::kMaxPlayerFileBytes) + 1);
             return true;
         }},
    };
}

/// An entry that may already stand at the name something is set aside to,
/// each kind that a check of the name by its date or by its being a folder
/// would take for free, or a plain rename would replace.
struct TakenEntry {
    const char* what;
    std::filesystem::file_type type;
    std::function<void(const std::string& path)> make;  ///< makes it at the path (its folder exists)
};

inline std::vector<TakenEntry> takenEntries() {
    using std::filesystem::file_type;
    return {
        {"a file dated 0", file_type::regular,
         [](const std::string& p) {
             std::ofstream(p) << "kept before";
             const timespec epoch[2] = {{0, 0}, {0, 0}};
             utimensat(AT_FDCWD, p.c_str(), epoch, AT_SYMLINK_NOFOLLOW);
         }},
        {"a dangling link", file_type::symlink,
         [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); }},
        {"a FIFO", file_type::fifo, [](const std::string& p) { mkfifo(p.c_str(), 0644); }},
        {"an empty folder", file_type::directory, [](const std::string& p) { std::filesystem::create_directory(p); }},
    };
}

/// While one exists, a read that waits on a FIFO below `folder` fails the test
/// instead of hanging it: past `seconds`, every FIFO there is opened for
/// writing and closed again, over and over, which ends any open or read
/// waiting on one.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const std::string& folder, int seconds = 10)
        : m_thread([this, folder, seconds] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (m_cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; })) return;
              m_fired = true;
              while (!m_cv.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_done; })) {
                  std::error_code ec;
                  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
                       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                      if (!it->is_fifo(ec)) continue;
                      const int fd = ::open(it->path().c_str(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0) ::close(fd);
                  }
              }
          }) {}
    ~FifoWatchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
        EXPECT_FALSE(m_fired) << "the game waited on a FIFO";
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};
