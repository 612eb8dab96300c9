#include "object/NumberList.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of s, 0 when s does not begin with
// one. Written by hand because strtod follows the locale and accepts hex,
// "inf" and "nan".
size_t scanDecimal(const char* s) {
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    size_t digits = 0;
    while (isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (s[i] == '.') {
        ++i;
        while (isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-') ++j;
        if (isDigit(s[j])) {
            while (isDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The number of the token at p, or false when there is none or it is beyond
// float range.
bool readToken(const char* p, size_t length, float& out) {
    // from_chars takes no leading '+'.
    const char* begin = *p == '+' ? p + 1 : p;
    const auto result = std::from_chars(begin, p + length, out);
    return result.ec == std::errc() && std::isfinite(out);
}

}  // namespace

bool isNumberSeparator(char c) {
    // White space as the C locale has it, spelled out so no locale changes it.
    return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool readNumberList(const char* text, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = 0.0f;
    bool good = true;
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        while (*p && isNumberSeparator(*p)) ++p;
        if (!*p) break;
        const size_t length = scanDecimal(p);
        float value = 0.0f;
        if (length > 0 && readToken(p, length, value)) {
            out[i] = value;
        } else {
            good = false;
        }
        p += length;
        while (*p && !isNumberSeparator(*p)) ++p;
    }
    return good;
}
