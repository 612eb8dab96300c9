#pragma once
/// The readers and the writer of numbers in data text. `readDataFloat` reads a
/// single number (float properties, settings, table rows); `readNumberList`
/// reads lists (the vector codecs and the transform steps); `dataFloatText`
/// writes a float so that both read it back as it was. The readers never
/// yield a number that is not finite: "inf", "nan" and numbers beyond float
/// range are refused and counted in the innermost `NumberRefusals` scope.
/// `readDataInt` reads a single whole number (int properties, settings, the
/// progress's maps, font sizes).
///
/// `readNumberList`:
///
/// Numbers are separated by any run of commas and white space (space, tab,
/// line feed, vertical tab, form feed, carriage return). Each is a decimal,
/// [sign] digits [. digits] [exponent], read the same in every locale; reading
/// stops where the number ends and the rest of its token is skipped ("7px"
/// reads 7, "0x10" reads 0). A token that does not begin with such a number,
/// or whose number lies beyond float range (too large or too small to be held,
/// so "inf", "nan" and "1e-50" are all refused), reads as 0 and makes the
/// result false; the tokens after it are still read. Of these, "inf", "nan"
/// and numbers too large are counted as refused non-finite numbers. Numbers the text lacks
/// read as 0; tokens after the count-th are not looked at.

#include <string>

/// How the text of a single number came out.
enum class DataNumber {
    Good,        ///< a finite number and nothing but white space after it
    Malformed,   ///< no number at the start, or other text after it
    NonFinite,   ///< "inf", "nan" or beyond float range: refused
    OutOfRange,  ///< a whole number beyond int's range (`readDataInt` only)
};

/// Reads one number as the C library's atof does (leading white space, a
/// decimal or hexadecimal number; reading stops where the number ends): out
/// is its value, or 0 when the text does not begin with a number. A number
/// that is not finite, or too large to round to a float, is refused: out is
/// 0, the result `DataNumber::NonFinite`, and the refusal is counted.
DataNumber readDataFloat(const char* text, float& out);

/// The text of v in data: the shortest decimal that `readDataFloat` and
/// `readNumberList` read back as exactly v ("0.1", "123456.7", "-3.25e-05",
/// "1e-07"), the same in every locale. A value that is not finite is written
/// "inf", "-inf" or "nan", which both readers refuse.
std::string dataFloatText(float v);

/// Reads one whole number as the C library's atoi does (leading white space,
/// a sign, decimal digits; reading stops at the first other character): out
/// is its value, or 0 when the text does not begin with one. A number beyond
/// int's range is never cut to 32 bits: out is the bound on its side and the
/// result `DataNumber::OutOfRange`, whatever follows it; the caller picks the
/// fallback. `DataNumber::Good` only for a number in range with nothing but
/// white space after it.
DataNumber readDataInt(const char* text, int& out);

/// Whether c separates two numbers of a list.
bool isNumberSeparator(char c);

/// Reads up to count numbers of text (see above) into out[0 .. count - 1].
/// Returns false when a token was refused.
bool readNumberList(const char* text, float* out, int count);
