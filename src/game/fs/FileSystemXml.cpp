// TinyXML documents by virtual path. The library loads and saves through a C
// stdio FILE*; a glibc cookie stream over an fs::File stands in for a plain
// file, so there is no formatting buffer of our own to overflow or cut.

#include "fs/FileSystem.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"

#include <stdio.h>
#include <tinyxml.h>

namespace fs {

namespace {

ssize_t cookieRead(void* cookie, char* buffer, size_t size) {
    File* file = static_cast<File*>(cookie);
    int want = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
    return file->read(buffer, want);
}

ssize_t cookieWrite(void* cookie, const char* buffer, size_t size) {
    File* file = static_cast<File*>(cookie);
    if (size > 0x40000000) return -1;
    return file->writeAll(buffer, static_cast<int>(size)) ? static_cast<ssize_t>(size) : -1;
}

int cookieSeek(void* cookie, off64_t* offset, int whence) {
    File* file = static_cast<File*>(cookie);
    if (*offset > 0x7fffffff || *offset < -0x7fffffff) return -1;
    int off = static_cast<int>(*offset);
    switch (whence) {
    case SEEK_SET: file->seek(off); break;
    case SEEK_CUR: file->seek(file->tell() + off); break;
    case SEEK_END: file->seekFromEnd(off); break;
    default: return -1;
    }
    *offset = file->tell();
    return 0;
}

int cookieClose(void* cookie) {
    File* file = static_cast<File*>(cookie);
    bool ok = file->close();
    file->release();
    return ok ? 0 : -1;
}

}  // namespace

std::FILE* fileOpen(const std::string& path, const char* mode) {
    OpenOpts opts(path);
    bool writing = mode[0] == 'w';
    if (writing) {
        opts.read = false;
        opts.m_textMode = true;
    } else {
        opts.errorIfMissing = false;
    }
    StrongPtr<File> file = open(opts);
    if (!file) return nullptr;
    cookie_io_functions_t io{cookieRead, cookieWrite, cookieSeek, cookieClose};
    std::FILE* stream = fopencookie(file.get(), writing ? "w" : "r", io);
    if (!stream) return nullptr;
    file->addRef();  // the stream's own reference, dropped by cookieClose
    return stream;
}

bool loadXml(TiXmlDocument& doc, const std::string& path) {
    doc.Clear();
    doc.SetValue(path.c_str());
    std::FILE* stream = fileOpen(path, "rb");
    if (!stream) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    bool ok = doc.LoadFile(stream);
    std::fclose(stream);
    doc.SetValue(path.c_str());
    if (!ok) {
        logLine("fs", formatMessage("XML error in %s: %s (line %d, column %d)", path.c_str(), doc.ErrorDesc(),
                                    doc.ErrorRow(), doc.ErrorCol())
                          .c_str());
    }
    return ok;
}

bool saveXml(const TiXmlDocument& doc, const std::string& path) {
    std::FILE* stream = fileOpen(path, "w");
    if (!stream) return false;
    bool printed = doc.SaveFile(stream);
    // Closing is what puts the new file in place; it fails when any write did.
    bool closed = std::fclose(stream) == 0;
    return printed && closed;
}

}  // namespace fs
