#include "engine/LanguageFile.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Config.h"
#include "engine/TextLines.h"
#include "platform/Locale.h"

LanguageFile LanguageFile::read(const char* kind) {
    LanguageFile file;
    file.m_path = formatMessage("/assets/text/%s%s.txt", languageCode().c_str(), kind);
    file.m_found = readWholeFile(file.m_path, file.m_bytes);
    if (!file.m_found) file.m_bytes.clear();
    return file;
}

std::string gameLanguageFromLocale(const std::string& localeCode) {
    if (localeCode == "de") return "ge";
    if (localeCode == "fr") return "fr";
    if (localeCode == "it") return "it";
    if (localeCode == "es") return "sp";
    return "en";
}

std::string chooseLanguageCode(const std::string& setting, const std::string& localeCode, bool* settingRejected) {
    // The code becomes part of a file path, so only the form of a code is let in.
    bool valid =
        setting.size() == 2 && setting[0] >= 'a' && setting[0] <= 'z' && setting[1] >= 'a' && setting[1] <= 'z';
    if (settingRejected) *settingRejected = !setting.empty() && !valid;
    return valid ? setting : gameLanguageFromLocale(localeCode);
}

std::string languageCode() {
    std::string setting = g_config ? g_config->getString("language", "") : std::string();
    bool rejected = false;
    std::string code = chooseLanguageCode(setting, userLanguageCode(), &rejected);
    if (rejected) {
        // The setting belongs to the localised text, so its complaint goes where the text's do.
        logText(
            "localize",
            formatMessage("setting \"language\" is not a two-letter lower-case code, using %s", code.c_str()).c_str());
    }
    return code;
}
