/*
 * Measures how deeply elements nest in an XML text by stepping through it without building a tree.
 * run() walks the top-level nodes: identify() picks the kind and parseNode() hands it to the
 * matching step, which returns the position after what it consumed, or null to give up. Elements
 * recurse through parseElement, parseElementBody, readValue and parseNode, with m_depth counting
 * the open levels. Once the limit is passed, m_over stops the loops, so the scan's own recursion
 * stays bounded as well.
 */
#include "fs/XmlDepth.h"

#include <cctype>
#include <cstring>
#include <string>

namespace fs {

namespace {

// Each step below reads the bytes exactly as the parser's step of the same
// name does, including where it gives up: where the parser's step would fail
// (a null result), this one fails too, and where the parser stops the whole
// document, the scan stops. Where the scan reads on past a point at which the
// parser would stop, it can only count more depth, never less.
class DepthScan {
public:
    explicit DepthScan(size_t limit) : m_limit(limit) {}

    size_t run(const char* p) {
        if (!p || !*p) return 0;
        const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
        // Setting the encoding first lets skipWhite step over the mark itself, which it does only
        // in UTF-8 mode.
        if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) m_encoding = Encoding::Utf8;
        p = skipWhite(p);
        // A null or an end of text stops the scan, and the depth reached so far still counts.
        while (p && *p && !m_over) {
            const Kind kind = identify(p);
            if (kind == Kind::None) break;
            std::string declaredEncoding;
            p = parseNode(kind, p, &declaredEncoding);
            // Only a declaration met while the encoding is open decides it, so a byte-order mark
            // wins. No encoding attribute means UTF-8; "ISO-8859-1" gives Legacy.
            if (m_encoding == Encoding::Unknown && kind == Kind::Declaration) {
                m_encoding = declaredEncoding.empty() || equal(declaredEncoding.c_str(), "UTF-8", true) ||
                                     equal(declaredEncoding.c_str(), "UTF8", true)
                                 ? Encoding::Utf8
                                 : Encoding::Legacy;
            }
            p = skipWhite(p);
        }
        return m_maxDepth;
    }

private:
    // Unknown acts like Legacy in the steps below, since they test only for Utf8.
    enum class Encoding { Unknown, Utf8, Legacy };
    enum class Kind { None, Declaration, Comment, CData, Unknown, Element };

    static bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
    // Bytes from 127 up count as letters, so names in other scripts pass without being decoded.
    static bool isAlpha(unsigned char c) { return c < 127 ? std::isalpha(c) != 0 : true; }
    static bool isAlphaNum(unsigned char c) { return c < 127 ? std::isalnum(c) != 0 : true; }

    // A negative char is returned as it is, because std::tolower is undefined for it.
    int toLower(char c) const {
        const int v = c;
        if (m_encoding == Encoding::Utf8) return v >= 0 && v < 128 ? std::tolower(v) : v;
        return v >= 0 ? std::tolower(v) : v;
    }

    // True when `p` begins with `tag`.
    bool equal(const char* p, const char* tag, bool ignoreCase = false) const {
        if (!p || !*p) return false;
        while (*p && *tag && (ignoreCase ? toLower(*p) == toLower(*tag) : *p == *tag)) {
            ++p;
            ++tag;
        }
        // A prefix test: whatever follows the tag in `p` does not matter, so "</ab" matches "</a".
        // Callers that need an exact name must check the next character.
        return *tag == 0;
    }

    // Null for null or empty input, but a pointer to the terminator when white space runs to the
    // end, so callers test both `p` and `*p`.
    const char* skipWhite(const char* p) const {
        if (!p || !*p) return nullptr;
        if (m_encoding == Encoding::Utf8) {
            while (*p) {
                const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
                // Byte-order marks and the two non-characters are skipped like white space.
                if (u[0] == 0xEF &&
                    ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
                    p += 3;
                    continue;
                }
                if (!isWhite(*p)) break;
                ++p;
            }
        } else {
            while (*p && isWhite(*p)) ++p;
        }
        return p;
    }

    // Judges by the lead byte alone: 0xE2 gives 3, while stray continuation bytes and invalid
    // leads give 1.
    static int utf8Length(unsigned char c) { return c < 0xC2 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 1; }

    // One character of text; an entity or a UTF-8 sequence moves further,
    // and a numeric entity runs to the next ';' wherever that is.
    const char* getChar(const char* p, std::string* value) const {
        const int length = m_encoding == Encoding::Utf8 ? utf8Length(static_cast<unsigned char>(*p)) : 1;
        // The following bytes are not looked at, so 0xC3 before a "<" swallows the "<". A final
        // 0xF0 moves four bytes on, past its terminator to the third zero after it, which is why
        // the text needs that padding.
        if (length > 1) {
            // One byte is enough: the collected text is used only for the declared encoding, and
            // run() ignores that once UTF-8 is set.
            if (value) value->append(p, 1);
            return p + length;
        }
        if (*p != '&') {
            if (value) value->push_back(*p);
            return p + 1;
        }
        return getEntity(p, value);
    }

    const char* getEntity(const char* p, std::string* value) const {
        if (p[1] == '#' && p[2]) {
            const bool hex = p[2] == 'x';
            if (hex && !p[3]) return nullptr;
            // The search may run far beyond the entity, but the digit loop then meets a character
            // that is no digit and gives up.
            const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
            if (!semicolon) return nullptr;
            unsigned long code = 0, scale = 1;
            // Digits are read backwards from the semicolon: "&#x41;" adds 1 * 1, then 16 * 4,
            // giving 65. The "x" or "#" before the digits ends the loop.
            for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
                int digit;
                if (*q >= '0' && *q <= '9') {
                    digit = *q - '0';
                } else if (hex && *q >= 'a' && *q <= 'f') {
                    digit = *q - 'a' + 10;
                } else if (hex && *q >= 'A' && *q <= 'F') {
                    digit = *q - 'A' + 10;
                } else {
                    return nullptr;
                }
                code += scale * static_cast<unsigned long>(digit);
                scale *= hex ? 16 : 10;
            }
            if (value)
                value->push_back(m_encoding == Encoding::Utf8 && code >= 0x80 ? '\x80' : static_cast<char>(code));
            return semicolon + 1;
        }
        static const struct {
            const char* text;
            char c;
        } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& e : kEntities) {
            const size_t n = std::strlen(e.text);
            if (std::strncmp(e.text, p, n) == 0) {
                if (value) value->push_back(e.c);
                return p + n;
            }
        }
        // An unknown entity such as "&foo;" counts as a bare "&", and the rest is read as ordinary
        // text.
        if (value) value->push_back('&');
        return p + 1;
    }

    // Text up to and past `end`; null when the text runs out first.
    const char* readText(const char* p, const char* end, bool trim, std::string* value) const {
        if (!trim) {
            while (p && *p && !equal(p, end)) p = getChar(p, value);
        } else {
            p = skipWhite(p);
            while (p && *p && !equal(p, end)) {
                if (isWhite(*p))
                    ++p;
                else
                    p = getChar(p, value);
            }
        }
        if (p && *p) p += std::strlen(end);
        // Null also when `end` was found but nothing follows it, so a text ending right after a
        // closing quote or "]]>" stops the scan there.
        return p && *p ? p : nullptr;
    }

    static const char* readName(const char* p) {
        if (!p || !*p || !(isAlpha(static_cast<unsigned char>(*p)) || *p == '_')) return nullptr;
        while (*p && (isAlphaNum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-' || *p == '.' || *p == ':'))
            ++p;
        return p;
    }

    Kind identify(const char* p) const {
        p = skipWhite(p);
        if (!p || *p != '<') return Kind::None;
        if (equal(p, "<?xml", true)) return Kind::Declaration;
        // The longer openings must be tested before "<!". As Unknown, a comment would end at its
        // first ">", and in "<!-- a><b> -->" the "<b>" would be counted as an element.
        if (equal(p, "<!--")) return Kind::Comment;
        if (equal(p, "<![CDATA[")) return Kind::CData;
        if (equal(p, "<!")) return Kind::Unknown;
        if (isAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_') return Kind::Element;
        return Kind::Unknown;
    }

    const char* parseNode(Kind kind, const char* p, std::string* declaredEncoding) {
        switch (kind) {
        case Kind::Declaration: return parseDeclaration(p, declaredEncoding);
        case Kind::Comment: return parseComment(p);
        case Kind::CData: return parseCData(p);
        case Kind::Unknown: return parseUnknown(p);
        case Kind::Element: return parseElement(p);
        case Kind::None: break;
        }
        return nullptr;
    }

    const char* parseUnknown(const char* p) const {
        p = skipWhite(p);
        if (!p || *p != '<') return nullptr;
        ++p;
        while (*p && *p != '>') ++p;
        // Without a ">" this returns the terminator, not null; the callers' loops end on either.
        return *p == '>' ? p + 1 : p;
    }

    const char* parseComment(const char* p) const {
        p = skipWhite(p);
        if (!equal(p, "<!--")) return nullptr;
        // The search starts after the opening, so the dashes of "<!-->" do not also close the
        // comment.
        p += 4;
        while (*p && !equal(p, "-->")) ++p;
        return *p ? p + 3 : p;
    }

    const char* parseCData(const char* p) const {
        if (!equal(p, "<![CDATA[")) return nullptr;
        // Bytes are stepped singly, not through getChar, so entities and UTF-8 leads have no
        // meaning here and cannot jump over the "]]>".
        p += 9;
        while (*p && !equal(p, "]]>")) ++p;
        return readText(p, "]]>", false, nullptr);
    }

    // Text between elements: up to the next '<', which is left in place.
    const char* parseText(const char* p) const {
        p = readText(p, "<", true, nullptr);
        // readText has moved past the "<"; stepping back leaves it for readValue to identify.
        return p && *p ? p - 1 : nullptr;
    }

    const char* parseAttribute(const char* p, std::string* value) const {
        p = skipWhite(p);
        if (!p) return nullptr;
        p = readName(p);
        if (!p || !*p) return nullptr;
        p = skipWhite(p);
        if (!p || *p != '=') return nullptr;
        p = skipWhite(p + 1);
        if (!p) return nullptr;
        if (*p == '\'' || *p == '"') {
            // Only the opening kind of quote ends the value, so the other kind, "/" and ">" may
            // stand inside it, as in b="x>y".
            const char end[2] = {*p, 0};
            return readText(p + 1, end, false, value);
        }
        // An unquoted value leaves the "/" or ">" in place for parseElementBody, which needs it to
        // see how the tag ends.
        while (*p && !isWhite(*p) && *p != '/' && *p != '>') {
            if (*p == '\'' || *p == '"') return nullptr;
            if (value) value->push_back(*p);
            ++p;
        }
        return p;
    }

    const char* parseDeclaration(const char* p, std::string* declaredEncoding) const {
        p = skipWhite(p);
        if (!p || !equal(p, "<?xml", true)) return nullptr;
        p += 5;
        while (p && *p) {
            if (*p == '>') return p + 1;
            p = skipWhite(p);
            if (!p) break;
            if (equal(p, "encoding", true)) {
                // Cleared so that a repeated attribute replaces the earlier value instead of
                // extending it.
                declaredEncoding->clear();
                p = parseAttribute(p, declaredEncoding);
            } else if (equal(p, "version", true) || equal(p, "standalone", true)) {
                p = parseAttribute(p, nullptr);
            } else {
                while (*p && *p != '>' && !isWhite(*p)) ++p;
            }
        }
        return nullptr;
    }

    // Each call is one level of the parser's recursion.
    const char* parseElement(const char* p) {
        // Raised before the limit test, so an overrun shows as limit + 1: with limit 2,
        // "<a><b><c>" returns 3.
        if (++m_depth > m_maxDepth) m_maxDepth = m_depth;
        if (m_depth > m_limit) {
            m_over = true;
            return nullptr;
        }
        p = parseElementBody(p);
        // Lowered however the body ended, so siblings do not add up: "<r><a/><b/></r>" has depth
        // 2.
        --m_depth;
        return p;
    }

    const char* parseElementBody(const char* p) {
        p = skipWhite(p);
        if (!p || *p != '<') return nullptr;
        p = skipWhite(p + 1);
        const char* nameStart = p;
        p = readName(p);
        if (!p || !*p) return nullptr;
        // Left without the ">" because white space may come before it, as in "</a >".
        const std::string endTag = "</" + std::string(nameStart, p);
        while (p && *p) {
            p = skipWhite(p);
            if (!p) return nullptr;
            if (*p == '/') {
                return p[1] == '>' ? p + 2 : nullptr;
            } else if (*p == '>') {
                p = readValue(p + 1);
                // The match is by prefix, so "</ab>" passes here for "a"; the test for ">" below
                // then finds "b" and gives up.
                if (!p || !*p || !equal(p, endTag.c_str())) return nullptr;
                p = skipWhite(p + endTag.size());
                return p && *p == '>' ? p + 1 : nullptr;
            } else {
                p = parseAttribute(p, nullptr);
                if (!p || !*p) return nullptr;
            }
        }
        return p;
    }

    // An element's content, up to its end tag.
    const char* readValue(const char* p) {
        p = skipWhite(p);
        // Testing m_over here lets the open levels unwind without reading further content.
        while (p && *p && !m_over) {
            if (*p != '<') {
                p = parseText(p);
            } else {
                // An end tag of whatever name ends the content; parseElementBody compares the
                // name.
                if (equal(p, "</")) return p;
                const Kind kind = identify(p);
                if (kind == Kind::None) return nullptr;
                // A declaration inside an element is stepped over, but its encoding is dropped;
                // only run() sets m_encoding.
                std::string unused;
                p = parseNode(kind, p, &unused);
            }
            p = skipWhite(p);
        }
        return p;
    }

    const size_t m_limit;
    Encoding m_encoding = Encoding::Unknown;
    size_t m_depth = 0;
    size_t m_maxDepth = 0;
    // Never reset, so one DepthScan serves a single text; xmlElementDepth makes a new one per
    // call.
    bool m_over = false;
};

}  // namespace

size_t xmlElementDepth(const char* text, size_t limit) { return DepthScan(limit).run(text); }

}  // namespace fs
