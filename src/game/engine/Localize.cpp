/*
 * Expands "$(name)" keys in displayed text from a table parsed out of the language's string file.
 * `localize` fetches the cached table, loading it if need be, and `localizeWith` runs the
 * recursive `expandTextInto` over the text. One `Expansion` is shared by all levels of that
 * recursion, so the length limit and the lookup budget hold for the whole call, not for each key.
 */
#include "engine/Localize.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "engine/LanguageFile.h"
#include "engine/TextLines.h"

#include <memory>

namespace {

const char* const kLocalizeChannel = "localize";

// Loaded at the first expansion and kept: a language change takes effect at the next start.
std::unique_ptr<StringMap> g_stringTable;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Where one expansion stands: the bounds that keep a hostile table finite.
struct Expansion {
    const StringMap* local;
    const StringMap& table;
    std::size_t limit;
    int lookupsLeft = kMaxKeyLookups;
    bool reported = false;
};

// Logs the first bound hit in a call only; a table that refers to itself could otherwise log
// thousands of lines.
void reportBound(Expansion& state, const std::string& key, const char* what) {
    if (state.reported) return;
    state.reported = true;
    logText(kLocalizeChannel,
            formatMessage("text key $(%s) %s; it and deeper keys expand to nothing", key.c_str(), what).c_str());
}

void expandTextInto(std::string& buffer, Expansion& state, const std::string& text, int depth) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && buffer.size() < state.limit) {
        char c = text[i];
        bool last = i + 1 == n;
        // The escaped character is copied without being examined, so "\$(name)" comes out as
        // "$(name)". A backslash at the very end is kept as it is.
        if (!last && c == '\\') {
            buffer += text[i + 1];
            i += 2;
            continue;
        }
        if (!last && c == '$' && text[i + 1] == '(') {
            // The first ")" ends the key, so keys cannot be nested inside a key's name. Without
            // one, the rest of the text is taken as the name.
            std::size_t close = text.find(')', i + 2);
            std::size_t keyEnd = close == std::string::npos ? n : close;
            std::string key = text.substr(i + 2, keyEnd - (i + 2));
            i = close == std::string::npos ? n : close + 1;

            const std::string* value = nullptr;
            // Local entries win at every depth, so a table text that holds a key picks up the
            // caller's value for it.
            if (state.local) {
                auto found = state.local->find(key);
                if (found != state.local->end()) value = &found->second;
            }
            if (!value) {
                auto found = state.table.find(key);
                if (found != state.table.end()) value = &found->second;
            }
            if (!value) continue;  // unknown keys vanish from the text
            // The caller's text is depth 0 and a key's value is one deeper. With a = "x$(a)",
            // "$(a)" gives sixteen "x", from depths 1 to 16, and then stops.
            if (depth >= kMaxKeyDepth) {
                reportBound(state, key, "nests too deep (it may refer to itself)");
            } else if (state.lookupsLeft <= 0) {
                reportBound(state, key, "exceeds the expansion budget");
            } else {
                --state.lookupsLeft;
                expandTextInto(buffer, state, *value, depth + 1);
            }
            continue;
        }
        buffer += c;
        ++i;
    }
}

// Drops an incomplete UTF-8 sequence left at the end by cutting at the limit.
void trimPartialCharacter(std::string& text) {
    std::size_t lead = text.size();
    int continuation = 0;
    while (lead > 0 && continuation < 4 && (static_cast<unsigned char>(text[lead - 1]) & 0xc0) == 0x80) {
        --lead;
        ++continuation;
    }
    if (lead == 0) return;
    unsigned char c = static_cast<unsigned char>(text[lead - 1]);
    int needed = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
    if (needed > continuation) text.resize(lead - 1);
}

void appendLineValue(StringMap& table, const std::string& key, const std::string& value) {
    std::string& text = table[key];
    // A key that comes up again adds a line to its text instead of replacing it. No newline is put
    // before the first non-empty line, so "key =" followed by "Hello" gives just "Hello".
    if (!text.empty()) text += '\n';
    text += value;
}

}  // namespace

const StringMap& StringTable() {
    if (!g_stringTable) {
        g_stringTable = std::make_unique<StringMap>();
        LanguageFile file = LanguageFile::read("Strings");
        if (file.m_found) {
            parseStringTable(file.m_bytes, *g_stringTable, file.m_path);
        } else {
            logText(kLocalizeChannel,
                    formatMessage("no string table %s: text keys expand to nothing", file.m_path.c_str()).c_str());
        }
    }
    return *g_stringTable;
}

void resetStringTableForTests() { g_stringTable.reset(); }

void parseStringTable(const std::string& bytes, StringMap& table, const std::string& sourceName) {
    std::string key;  // carries over from line to line; lines before the first key go to ""
    forEachTextLine(bytes, sourceName, kLocalizeChannel, [&](const TextLine& line) {
        const std::string& text = line.text;
        std::string segment;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            // Only a backslash before "=" is used up here; others stay in the table for
            // `expandTextInto`.
            if (c == '\\' && i + 1 < text.size() && text[i + 1] == '=') {
                segment += '=';
                ++i;
            } else if (c == '=') {
                while (!segment.empty() && isSpace(segment.back())) segment.pop_back();
                // Each bare "=" makes what precedes it the key, so "a = b = c" stores "c" under
                // "b" and nothing under "a".
                key = segment;
                segment.clear();
                while (i + 1 < text.size() && isSpace(text[i + 1])) ++i;
            } else {
                segment += c;
            }
        }
        if (hasUnterminatedKey(segment)) {
            logText(kLocalizeChannel, formatMessage("%s line %d: \"$(\" without \")\" in the text of %s",
                                                    sourceName.c_str(), line.number, key.c_str())
                                          .c_str());
        }
        appendLineValue(table, key, segment);
    });
}

std::string localize(const std::string& text, const StringMap* local) {
    return localizeWith(text, local, StringTable());
}

std::string localizeWith(const std::string& text, const StringMap* local, const StringMap& table) {
    Expansion state{local, table, kMaxLocalizedLength};
    std::string buffer;
    expandTextInto(buffer, state, text, 0);
    if (buffer.size() > kMaxLocalizedLength) buffer.resize(kMaxLocalizedLength);
    // A full buffer may have been cut inside a character, since expansion stops by bytes.
    if (buffer.size() == kMaxLocalizedLength) trimPartialCharacter(buffer);
    return buffer;
}
