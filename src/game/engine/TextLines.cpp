/*
 * Reads text files whole and cuts them into trimmed, numbered lines for parsers to visit.
 * forEachTextLine builds on splitTextLines and isValidUtf8, so one badly encoded line costs only
 * itself and not the file.
 */
#include "engine/TextLines.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"

#include <climits>
#include <cstdint>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Trims the range [begin, end) and drops it when nothing is left. The caller counts the line
// either way, so numbers still match the file.
void addLine(std::vector<TextLine>& lines, const std::string& bytes, size_t begin, size_t end, int number) {
    while (begin < end && isSpace(bytes[begin])) ++begin;
    while (end > begin && isSpace(bytes[end - 1])) --end;
    if (end > begin) lines.push_back({bytes.substr(begin, end - begin), number});
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& bytes) {
    fs::OpenOpts opts(path);
    opts.errorIfMissing = false;
    StrongPtr<fs::File> file = fs::open(opts);
    if (!file) return false;
    const int64_t size = file->size();
    // One read takes at most 2 GiB - 1; no text file of ours comes near it.
    if (size < 0 || size > INT_MAX) return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    // An empty file succeeds without a read. A short read returns false, though the previous
    // content of bytes is already gone by then.
    return size == 0 || file->readAll(&bytes[0], static_cast<int>(size)) == size;
}

std::vector<TextLine> splitTextLines(const std::string& bytes) {
    std::vector<TextLine> lines;
    size_t begin = 0;
    int number = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        addLine(lines, bytes, begin, i, number);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        begin = i + 1;
        ++number;
    }
    // The last line may have no line end; after a final line end this range is empty and adds
    // nothing.
    addLine(lines, bytes, begin, bytes.size(), number);
    return lines;
}

bool isValidUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned int minimum;
        unsigned int code;
        // The lead byte gives the sequence length, its payload bits and the smallest code point
        // that needs that length.
        if ((c & 0xe0) == 0xc0) {
            length = 2, minimum = 0x80, code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3, minimum = 0x800, code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4, minimum = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end of the
        // text is not read past.
        if (end - p < length) return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xc0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3f);
        }
        // The bytes C0 80 decode to 0, below the two-byte minimum 0x80, and are rejected as
        // overlong; E2 82 AC decodes to 0x20AC and passes.
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        p += length;
    }
    return true;
}

void forEachTextLine(const std::string& bytes, const std::string& sourceName, const char* channel,
                     const std::function<void(const TextLine&)>& visit) {
    for (const TextLine& line : splitTextLines(bytes)) {
        if (isValidUtf8(line.text)) {
            visit(line);
        } else {
            logText(channel,
                    formatMessage("%s line %d: not valid UTF-8, skipped", sourceName.c_str(), line.number).c_str());
        }
    }
}

bool hasUnterminatedKey(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\\') {
            // Skips the escaped character, so a "$(" whose dollar sign follows a backslash opens
            // no key.
            ++i;
        } else if (text[i] == '$' && text[i + 1] == '(') {
            size_t close = text.find(')', i + 2);
            if (close == std::string::npos) return true;
            // Goes on after the closing bracket, so "$(a) $(b" is still caught at its second key.
            i = close;
        }
    }
    return false;
}
