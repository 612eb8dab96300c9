#pragma once
/// Localised text. A displayed text may hold keys written "$(name)"; each is
/// replaced by the text of that name from the current language's string table
/// "/assets/text/<code>Strings.txt" (found through `LanguageFile`), recursively,
/// so table entries may hold keys themselves. A backslash takes the next
/// character literally. The table is read once, on first use, and kept for the
/// life of the process. Main thread only.

#include <cstddef>
#include <string>
#include <unordered_map>

/// Key to text.
using StringMap = std::unordered_map<std::string, std::string>;

/// Longest expanded text, in bytes; longer output is cut (at a character boundary).
constexpr std::size_t kMaxLocalizedLength = 10000;
/// How deep keys may nest inside table entries; deeper keys expand to nothing.
constexpr int kMaxKeyDepth = 16;
/// Most keys one `localize` call looks up; the rest expand to nothing. Bounds
/// the work of tables whose entries each repeat another entry many times.
constexpr int kMaxKeyLookups = 10000;

/// The current language's table, "/assets/text/<code>Strings.txt", loaded on the
/// first call and kept; a missing file gives an empty table.
const StringMap& StringTable();
/// Forgets the loaded table, so the next use loads it again. For tests.
void resetStringTableForTests();

/// Fills `table` from the bytes of a string-table file. Lines end at CR or LF and
/// are trimmed; "key = text" starts a key, a line without "=" continues the text
/// of the last key on a new line, "\=" is a literal "=". Lines that are not valid
/// UTF-8 are skipped and an unterminated "$(" is kept; both are logged with
/// `sourceName` and the line number.
void parseStringTable(const std::string& bytes, StringMap& table, const std::string& sourceName);

/// The text with its keys expanded from `local` (when given) before the current
/// language's table.
std::string localize(const std::string& text, const StringMap* local = nullptr);
/// The text with its keys expanded from `local` (when given) before `table`.
std::string localizeWith(const std::string& text, const StringMap* local, const StringMap& table);
