/*
 * Writes a text report when a fatal signal arrives, then lets that signal end the process. Setup
 * stores the history source and installs one handler for the listed signals; the report folder can
 * be set or changed separately. The handler shares only atomics and fixed buffers with the rest,
 * and formats its text by hand on the stack, since the heap may be broken or locked at that
 * moment. Without a folder, or when the file cannot be created, the report goes to standard error.
 */
#include "platform/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr size_t kFolderMax = 4000;
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The folder is swapped between two buffers so the handler never reads one
// that is being written.
char g_folders[2][kFolderMax + 1];
std::atomic<const char*> g_folder{g_folders[0]};
std::atomic<CrashCommentSource> g_comment{nullptr};
// Set by the first fatal signal and never cleared, so a different one raised during the report
// goes straight to the default action.
std::atomic<bool> g_handling{false};
// A stack overflow leaves no room on the normal stack, so the handler runs on this one, which must
// hold its path, header and frame arrays.
alignas(16) char g_altStack[64 * 1024];

size_t length(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// `write` may take only part of the data, so this loops over the rest; an interrupted call is
// retried, any other error drops what remains.
void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void writeText(int fd, const char* s) { writeAll(fd, s, length(s)); }

// Appends the decimal or hexadecimal digits of v to out at *pos.
void appendNumber(char* out, size_t* pos, unsigned long long v, unsigned base) {
    // Digits come out lowest first and are then copied backwards: 305 in base 10 is stored as 5,
    // 0, 3 and appended as "305". The do-while makes zero give "0". No terminator is added, and
    // the caller must leave room in `out`.
    char digits[32];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[v % base];
        v /= base;
    } while (v);
    while (n) out[(*pos)++] = digits[--n];
}

void appendText(char* out, size_t* pos, const char* s) {
    while (*s) out[(*pos)++] = *s++;
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void onFatalSignal(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (!g_handling.exchange(true)) {
        // The 64 spare bytes cover the longest name: 7 for "/crash-", two numbers of up to 20
        // digits, a dash, ".txt" and the terminator make 53.
        char path[kFolderMax + 64];
        int fd = -1;
        const char* folder = g_folder.load(std::memory_order_acquire);
        if (folder[0]) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            size_t pos = 0;
            appendText(path, &pos, folder);
            appendText(path, &pos, "/crash-");
            appendNumber(path, &pos, static_cast<unsigned long long>(now.tv_sec), 10);
            appendText(path, &pos, "-");
            appendNumber(path, &pos, static_cast<unsigned long long>(getpid()), 10);
            appendText(path, &pos, ".txt");
            path[pos] = '\0';
            // Never follow or reuse what is already there.
            fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }
        const int out = fd >= 0 ? fd : STDERR_FILENO;

        char header[256];
        size_t pos = 0;
        appendText(header, &pos, "Tarnwing crash report\nsignal: ");
        appendNumber(header, &pos, static_cast<unsigned long long>(sig), 10);
        appendText(header, &pos, " (");
        appendText(header, &pos, signalName(sig));
        appendText(header, &pos, ")\naddress: 0x");
        appendNumber(header, &pos, reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr), 16);
        appendText(header, &pos, "\n\nerror history:\n");
        writeAll(out, header, pos);

        // The source runs inside the signal handler, so it must neither allocate nor take locks.
        // It gives a length, so its text needs no terminator.
        const CrashCommentSource comment = g_comment.load(std::memory_order_acquire);
        if (comment) {
            size_t commentLength = 0;
            const char* text = comment(&commentLength);
            writeAll(out, text, commentLength);
        }
        writeText(out, "\nbacktrace:\n");
        void* frames[64];
        const int count = backtrace(frames, 64);
        // Unlike `backtrace_symbols`, this variant writes straight to the descriptor without
        // calling malloc.
        backtrace_symbols_fd(frames, count, out);

        if (fd >= 0) {
            close(fd);
            writeText(STDERR_FILENO, "crash report written to ");
            writeText(STDERR_FILENO, path);
            writeText(STDERR_FILENO, "\n");
        }
    }
    // Die of the same signal with the default action. The signal stays
    // blocked until the handler returns, then the pending one ends the process
    // (a hardware fault would also simply recur).
    signal(sig, SIG_DFL);
    raise(sig);
    errno = savedErrno;
}

}  // namespace

void installFatalSignalHandlers(CrashCommentSource comment) {
    // Stored before any handler is installed, so the first signal already finds it.
    g_comment.store(comment, std::memory_order_release);

    // backtrace loads its unwinder on first use, which allocates: do it now,
    // not inside the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // SA_ONSTACK selects the alternate stack, and SA_RESETHAND restores the default action as the
    // handler is entered.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals) sigaction(sig, &action, nullptr);
}

bool setCrashReportFolderPath(const char* osPath) {
    const size_t n = std::strlen(osPath);
    // A path of 4000 bytes still fits beside its terminator; a longer one is refused and the
    // previous folder stays in use.
    if (n > kFolderMax) return false;
    const char* current = g_folder.load(std::memory_order_relaxed);
    char* spare = (current == g_folders[0]) ? g_folders[1] : g_folders[0];
    std::memcpy(spare, osPath, n + 1);
    // Published only after the copy is complete; the release pairs with the handler's acquire
    // load, so the handler sees the whole path.
    g_folder.store(spare, std::memory_order_release);
    return true;
}
