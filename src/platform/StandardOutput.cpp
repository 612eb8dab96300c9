/*
 * Repeats write until the buffer is used up or fails.
 */
#include "platform/StandardOutput.h"

#include <unistd.h>
#include <cerrno>

bool writeStandardOutput(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(STDOUT_FILENO, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        // After 3 of 10 bytes, p moves on by 3 and 7 remain.
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
