#include "fs/File.h"

#include <algorithm>

namespace fs {

namespace {

// One read or write moves at most this much.
const int64_t kStepBytes = 1 << 30;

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

}  // namespace fs
