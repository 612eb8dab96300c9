#pragma once
/// `readNumberList`: the one reader of lists of numbers in template text (the
/// vector codecs and the transform steps).
///
/// Numbers are separated by any run of commas and white space (space, tab,
/// line feed, vertical tab, form feed, carriage return). Each is a decimal,
/// [sign] digits [. digits] [exponent], read the same in every locale; reading
/// stops where the number ends and the rest of its token is skipped ("7px"
/// reads 7, "0x10" reads 0). A token that does not begin with such a number,
/// or whose number lies beyond float range (too large or too small to be held,
/// so "inf", "nan" and "1e-50" are all refused), reads as 0 and makes the
/// result false; the tokens after it are still read. Numbers the text lacks
/// read as 0; tokens after the count-th are not looked at.

/// Whether c separates two numbers of a list.
bool isNumberSeparator(char c);

/// Reads up to count numbers of text (see above) into out[0 .. count - 1].
/// Returns false when a token was refused.
bool readNumberList(const char* text, float* out, int count);
