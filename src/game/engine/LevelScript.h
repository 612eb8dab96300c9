#pragma once
/// Level scripts: the dialogue and cutscene lines of every level, read once from
/// the per-language file "/assets/text/<code>Script.txt" (found through
/// `LanguageFile`). The file is a list of sections, "[name]", each with
/// "=images:" and "=music:" properties and an ordered list of blocks: a "-key"
/// line (the speaker or cue, lower-cased) followed by free text lines. Main
/// thread only.

#include "core/RefCounted.h"

#include <map>
#include <string>
#include <vector>

/// One block of a section: a lower-case key and its text, every line of which
/// ends with "\n".
class LevelScriptBlock : public RefCounted {
public:
    std::string m_key;
    std::string m_text;
};

/// One section of the script file.
class LevelScript : public RefCounted {
public:
    std::string m_name;
    std::string m_images;  ///< what follows "=images:", empty when absent
    std::string m_music;   ///< what follows "=music:", empty when absent
    std::vector<StrongPtr<LevelScriptBlock>> m_blocks;
};

/// Section name to section.
using LevelScriptMap = std::map<std::string, StrongPtr<LevelScript>>;

/// Fills `scripts` from the bytes of a script file; a section replaces an earlier
/// one of the same name. Lines that cannot be placed (text before any block of
/// its section, properties and blocks before the first section, invalid UTF-8)
/// are left out with a log line naming `sourceName` and the line number.
void parseLevelScripts(const std::string& bytes, LevelScriptMap& scripts, const std::string& sourceName);

/// The scripts of the current language, loaded on the first call; a missing file
/// gives no sections.
const LevelScriptMap& levelScripts();
/// The section of that name, or null.
LevelScript* findLevelScript(const std::string& name);
/// Forgets the loaded scripts, so the next request loads them again. For tests.
void resetLevelScriptsForTests();
