#include "fs/File.h"

namespace fs {

int64_t File::size() {
    int64_t pos = tell();
    seekFromEnd(0);
    int64_t result = tell();
    seek(pos);
    return result;
}

int File::readAll(void* buffer, int length) {
    char* p = static_cast<char*>(buffer);
    int done = 0;
    while (done < length) {
        int n = read(p + done, length - done);
        if (n <= 0) break;
        done += n;
    }
    return done;
}

bool File::writeAll(const void* buffer, int length) {
    const char* p = static_cast<const char*>(buffer);
    int done = 0;
    while (done < length) {
        int n = write(p + done, length - done);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

}  // namespace fs
