#include "platform/Locale.h"

#include <cstdlib>

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The language of one locale name such as "pt_BR.UTF-8@euro": two letters at the
// start, ended by the name's end or one of "_.@:". Empty when it names none.
std::string languageOf(const char* locale) {
    if (!locale) return "";
    char a = locale[0];
    char b = a ? locale[1] : '\0';
    if (!(isLower(a) || isUpper(a)) || !(isLower(b) || isUpper(b))) return "";
    char end = locale[2];
    if (end != '\0' && end != '_' && end != '.' && end != '@' && end != ':') return "";
    return std::string{toLower(a), toLower(b)};
}

}  // namespace

std::string languageCodeFromLocale(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {language, lcAll, lcMessages, lang}) {
        std::string code = languageOf(value);
        if (!code.empty()) return code;
    }
    return "en";
}

std::string userLanguageCode() {
    return languageCodeFromLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                  std::getenv("LANG"));
}
