// TinyXML documents by virtual path. Documents are read whole and checked
// before the library parses them; the library saves through a C stdio FILE*,
// for which a glibc cookie stream over an fs::File stands in, so there is no
// formatting buffer of our own to overflow or cut.

#include "fs/FileSystem.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/XmlDepth.h"

#include <stdio.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fs {

namespace {

const size_t kTextPadding = 4;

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
    const int64_t off = *offset;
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

// Makes `text`, a file's bytes followed by kTextPadding zero bytes, what the
// parser's own file loading would see: up to the first zero byte, every
// "\r\n" and lone "\r" made "\n". The zero bytes after the text are enough
// for the parser to step a whole UTF-8 sequence past its end without
// reading outside the buffer.
void prepareForParser(std::vector<char>& text) {
    char* out = text.data();
    for (const char* in = text.data(); *in; ++in) {
        if (*in == '\r') {
            *out++ = '\n';
            if (in[1] == '\n') ++in;
        } else {
            *out++ = *in;
        }
    }
    std::fill(out, text.data() + text.size(), '\0');
}

// Reads the whole file for the parser (prepareForParser).
bool readForParser(File& file, std::vector<char>& text) {
    const int64_t size = file.size();
    if (size < 0 || uint64_t(size) > SIZE_MAX - kTextPadding) return false;
    text.assign(static_cast<size_t>(size) + kTextPadding, '\0');
    if (file.readAll(text.data(), size) != size) return false;
    prepareForParser(text);
    return true;
}

// Parses the text prepared for the parser into `doc`, named `path`; the
// depth is checked first, and a failure logged, as loadXml says.
bool parseText(TiXmlDocument& doc, const std::string& path, const std::vector<char>& text) {
    // The parser recurses once per element level: a deep enough document
    // would overflow the stack inside it, so the depth is checked first.
    if (xmlElementDepth(text.data(), kMaxXmlDepth) > kMaxXmlDepth) {
        doc.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        logLine("fs", formatMessage("XML error in %s: elements nest more than %d levels deep", path.c_str(),
                                    int(kMaxXmlDepth))
                          .c_str());
        return false;
    }
    if (!text[0]) {
        doc.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    } else {
        doc.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
    }
    doc.SetValue(path.c_str());
    if (doc.Error()) {
        logLine("fs",
                formatMessage("XML error in %s: %s (%s)", path.c_str(), doc.ErrorDesc(), xmlErrorPlace(doc).c_str())
                    .c_str());
        return false;
    }
    return true;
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
    OpenOpts opts(path);
    opts.errorIfMissing = false;
    StrongPtr<File> file = open(opts);
    std::vector<char> text;
    if (!file || !readForParser(*file, text)) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    file = nullptr;
    return parseText(doc, path, text);
}

bool parseXml(TiXmlDocument& doc, const std::string& path, const std::string& bytes) {
    doc.Clear();
    std::vector<char> text(bytes.begin(), bytes.end());
    text.resize(bytes.size() + kTextPadding, '\0');
    prepareForParser(text);
    return parseText(doc, path, text);
}

bool saveXml(const TiXmlDocument& doc, const std::string& path) {
    std::FILE* stream = fileOpen(path, "w");
    if (!stream) return false;
    bool printed = doc.SaveFile(stream);
    // Closing is what puts the new file in place; it fails when any write did.
    bool closed = std::fclose(stream) == 0;
    return printed && closed;
}

std::string xmlErrorPlace(const TiXmlDocument& doc) {
    // The parser stamps no place on an error it meets past the last byte.
    if (doc.ErrorRow() <= 0) return "at the end of the file";
    return formatMessage("line %d, column %d", doc.ErrorRow(), doc.ErrorCol());
}

}  // namespace fs
