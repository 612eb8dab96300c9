/*
 * Parses the level script file into sections and keeps them for lookup by name. The first call to
 * `levelScripts` reads the file and hands its bytes to `parseLevelScripts`, which sorts lines by
 * their first character and remembers the current section and block between them.
 * `findLevelScript` goes through the same cache, so it too can trigger the load.
 */
#include "engine/LevelScript.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "engine/LanguageFile.h"
#include "engine/TextLines.h"

#include <cctype>
#include <memory>

namespace {

const char* const kLogChannel = "script";

// Loaded at the first request and kept for the life of the process.
std::unique_ptr<LevelScriptMap> g_levelScripts;

void logAt(const std::string& sourceName, int line, const char* what) {
    logText(kLogChannel, formatMessage("%s line %d: %s", sourceName.c_str(), line, what).c_str());
}

std::string lowerCase(std::string text) {
    // The cast matters: bytes of UTF-8 text above 127 can be negative as plain char, and
    // `std::tolower` is undefined for those.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A text shorter than the prefix simply compares unequal, but `at` must not exceed the text's
// length, or `compare` throws.
bool startsWith(const std::string& text, std::size_t at, const char* prefix) {
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

void parseLevelScripts(const std::string& bytes, LevelScriptMap& scripts, const std::string& sourceName) {
    StrongPtr<LevelScript> section;
    // Text lines go to the block started last in the current section only: a
    // line that has no block of its own section is dropped, never glued to the
    // previous section's last speech.
    StrongPtr<LevelScriptBlock> block;
    forEachTextLine(bytes, sourceName, kLogChannel, [&](const TextLine& line) {
        const std::string& text = line.text;
        switch (text[0]) {
        case '[': {
            std::string name;
            if (text.size() >= 2 && text.back() == ']') {
                name = text.substr(1, text.size() - 2);
            } else {
                logAt(sourceName, line.number, "section name without \"]\"");
                name = text.substr(1);
            }
            section = StrongPtr<LevelScript>(new LevelScript);
            section->m_name = name;
            // The map shares the section from here on, so blocks and properties added later show
            // up in it. A repeated name starts again from empty; the two sections are not merged.
            // Names keep their case, unlike block keys.
            scripts[name] = section;
            block.reset();
            break;
        }
        case '-':
            if (!section) {
                logAt(sourceName, line.number, "block before the first section, ignored");
                block.reset();
                break;
            }
            block = StrongPtr<LevelScriptBlock>(new LevelScriptBlock);
            block->m_key = lowerCase(text.substr(1));
            section->m_blocks.push_back(block);
            break;
        case '=':
            if (!section) {
                logAt(sourceName, line.number, "property before the first section, ignored");
            } else if (startsWith(text, 1, "images:")) {
                // 8 is the length of "=images:", as 7 below is that of "=music:". A repeated
                // property overwrites the earlier value, and an unknown one is passed over without
                // a log line.
                section->m_images = text.substr(8);
            } else if (startsWith(text, 1, "music:")) {
                section->m_music = text.substr(7);
            }
            // The block stays open, so text after a property line still joins the block before it.
            break;
        default:
            if (!block) {
                logAt(sourceName, line.number, "text outside any block of its section, ignored");
                break;
            }
            if (hasUnterminatedKey(text)) logAt(sourceName, line.number, "\"$(\" without \")\"");
            block->m_text += text;
            block->m_text += '\n';
            break;
        }
    });
}

const LevelScriptMap& levelScripts() {
    if (!g_levelScripts) {
        logText(kLogChannel, "loading script for first time");
        // Set before the file is read, so a missing file leaves an empty map and is neither looked
        // for nor logged again.
        g_levelScripts = std::make_unique<LevelScriptMap>();
        LanguageFile file = LanguageFile::read("Script");
        if (file.m_found) {
            parseLevelScripts(file.m_bytes, *g_levelScripts, file.m_path);
        } else {
            logText(kLogChannel, formatMessage("no script file %s", file.m_path.c_str()).c_str());
        }
    }
    return *g_levelScripts;
}

// The map owns the result; the pointer holds only until the scripts are reset. The name must match
// in case.
LevelScript* findLevelScript(const std::string& name) {
    const LevelScriptMap& scripts = levelScripts();
    auto found = scripts.find(name);
    return found == scripts.end() ? nullptr : found->second.get();
}

void resetLevelScriptsForTests() { g_levelScripts.reset(); }
