#pragma once
/// The user's language as the operating system reports it.

#include <string>

/// The two-letter, lower-case language code of the user's locale: the first of
/// LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that names a language
/// ("de_DE.UTF-8" gives "de"); "C" and "POSIX" name none. "en" when none does.
std::string userLanguageCode();

/// The same rule over given values, in that order (a null pointer is an unset variable).
std::string languageCodeFromLocale(const char* language, const char* lcAll, const char* lcMessages, const char* lang);
