#pragma once
/// A plain TCP client, enough for the local remote console. Connecting is
/// bounded in time; sends block.
/// A socket is an int handle; 0 means "no socket" (a handle is never 0, even
/// when standard input is closed). POSIX only.

#include <cstddef>
#include <cstdint>

/// Connects to ipv4:port ("127.0.0.1"), waiting at most timeoutMs for the
/// peer to take the connection (a listener whose backlog is full never does).
/// Returns the handle, a blocking socket, or 0 when the address is bad, nobody
/// accepts or the time ran out. The handle is not inherited by children.
int tcpConnect(const char* ipv4, uint16_t port, int timeoutMs);

/// Sends all size bytes, waiting (without a time-out) until the socket can
/// take more and continuing after partial sends. Never raises SIGPIPE. Returns
/// false on any error; the caller should then close the socket, since the peer
/// can no longer tell where the next message starts.
bool tcpSendAll(int sock, const void* data, size_t size);

/// Ends both directions so that a thread blocked in tcpSendAll returns false.
/// The handle stays open until tcpClose.
void tcpShutdown(int sock);

void tcpClose(int sock);
