/*
 * Builds whole-buffer transfers and size measurement from the virtual read, write, tell and seek
 * calls.
 */
#include "fs/File.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace fs {

namespace {

// One read or write moves at most this much.
const int64_t kStepBytes = 1 << 30;

// Capping at 1 << 30 keeps the cast to int in range; 2.5 GiB left goes out as steps of 1, 1 and
// 0.5 GiB.
int stepLength(int64_t left) { return static_cast<int>(std::min(left, kStepBytes)); }

}  // namespace

int64_t File::size() {
    int64_t pos = tell();
    seekFromEnd(0);
    int64_t result = tell();
    seek(pos);
    return result;
}

int64_t File::readAll(void* buffer, int64_t length) {
    char* p = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < length) {
        int n = read(p + done, stepLength(length - done));
        // Stopping at 0 matters as much as at a negative count, since done would no longer grow
        // and the loop would not end.
        if (n <= 0) break;
        done += n;
    }
    return done;
}

bool File::writeAll(const void* buffer, int64_t length) {
    const char* p = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < length) {
        int n = write(p + done, stepLength(length - done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Reading begins at the current position, so the stream must stand at its start: from byte 10 of
// 100 only 90 arrive and the result is an error.
std::string File::readWhole(std::vector<uint8_t>& bytes) {
    bytes.clear();
    const int64_t length = size();
    if (length < 0) return "cannot be read";
    if (length > kMaxWholeFileBytes) {
        char text[96];
        std::snprintf(text, sizeof text, "%" PRId64 " bytes is more than a file of ours can be", length);
        return text;
    }
    bytes.resize(static_cast<size_t>(length));
    if (readAll(bytes.data(), length) != length) {
        bytes.clear();
        return "cannot be read";
    }
    return std::string();
}

}  // namespace fs
