#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>

namespace {

// Keeps 0 free to mean "no socket": a closed stdin would otherwise hand fd 0
// to the first socket made.
int moveAboveStdio(int fd) {
    if (fd > 2) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

// Blocks until the socket takes more data or fails; poll, unlike select,
// has no ceiling on the descriptor number.
bool waitWritable(int sock) {
    for (;;) {
        pollfd pfd{};
        pfd.fd = sock;
        pfd.events = POLLOUT;
        const int n = poll(&pfd, 1, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (pfd.revents & POLLNVAL) return false;
        // POLLERR and POLLHUP fall through: send then reports the error.
        if (pfd.revents & (POLLOUT | POLLERR | POLLHUP)) return true;
    }
}

// Connects a non-blocking socket, waiting at most timeoutMs in all.
bool connectWithin(int sock, const sockaddr_in& addr, int timeoutMs) {
    if (connect(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return true;
    if (errno != EINPROGRESS && errno != EINTR) return false;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long elapsedMs = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000LL;
        if (elapsedMs >= timeoutMs) return false;
        pollfd pfd{};
        pfd.fd = sock;
        pfd.events = POLLOUT;
        const int n = poll(&pfd, 1, static_cast<int>(timeoutMs - elapsedMs));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return false;
        return error == 0;
    }
}

}  // namespace

int tcpConnect(const char* ipv4, uint16_t port, int timeoutMs) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, ipv4, &addr.sin_addr) != 1) return 0;

    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (sock < 0) return 0;
    sock = moveAboveStdio(sock);
    if (sock < 0) return 0;
    // Without a bound, connect waits through the whole SYN retry schedule
    // (minutes) when the listener's queue is full.
    const int flags = fcntl(sock, F_GETFL);
    if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) < 0 || !connectWithin(sock, addr, timeoutMs) ||
        fcntl(sock, F_SETFL, flags) < 0) {
        close(sock);
        return 0;
    }
    return sock;
}

bool tcpSendAll(int sock, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (!waitWritable(sock)) return false;
        const ssize_t sent = send(sock, p, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        p += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

void tcpShutdown(int sock) {
    if (sock > 0) shutdown(sock, SHUT_RDWR);
}

void tcpClose(int sock) {
    if (sock > 0) close(sock);
}
