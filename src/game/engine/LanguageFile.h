#pragma once
/// `LanguageFile`: the one loader for the per-language text files (string
/// tables, level scripts). It chooses the current language from the setting
/// "language" and the user's locale, names the file of a kind for it,
/// "/assets/text/<code><kind>.txt", and reads it whole. What a file means is
/// left to its reader, which walks its lines with `forEachTextLine`
/// (TextLines.h). Main thread only.

#include <string>

class LanguageFile {
public:
    /// Reads the current language's file of the kind ("Strings", "Script").
    /// A missing or unreadable file is not reported here: what its absence
    /// means is for the caller to say.
    static LanguageFile read(const char* kind);

    std::string m_path;    ///< where the file was looked for; names it in messages
    std::string m_bytes;   ///< its contents; empty when it was not found
    bool m_found = false;  ///< false when it does not exist or cannot be read
};

/// The two-letter code of the current language, by `chooseLanguageCode` from the
/// setting "language" and the user's locale; a refused setting is logged.
std::string languageCode();

/// The language code from the setting "language" and the user's locale language:
/// the setting when it is two lower-case letters (it becomes part of a file path,
/// so nothing else is let in), else the locale mapped by `gameLanguageFromLocale`.
/// `settingRejected` (when given) tells whether a non-empty setting was refused.
std::string chooseLanguageCode(const std::string& setting, const std::string& localeCode,
                               bool* settingRejected = nullptr);
/// The game's code for a locale's ISO 639-1 language: German "ge", French "fr",
/// Italian "it", Spanish "sp"; every other language "en".
std::string gameLanguageFromLocale(const std::string& localeCode);
