#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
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

}  // namespace

int tcpConnect(const char* ipv4, uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, ipv4, &addr.sin_addr) != 1) return 0;

    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (sock < 0) return 0;
    sock = moveAboveStdio(sock);
    if (sock < 0) return 0;
    if (connect(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) < 0) {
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
