#include "object/NumberList.h"

#include "object/NumberRefusals.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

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

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether the token at p spells infinity or not-a-number ("inf", "-NaN",
// "infinity"), which a list refuses as a number that is not finite.
bool spellsNonFinite(const char* p) {
    if (*p == '+' || *p == '-') ++p;
    const char* words[] = {"inf", "nan"};
    for (const char* w : words) {
        size_t i = 0;
        while (w[i] && lower(p[i]) == w[i]) ++i;
        if (!w[i]) return true;
    }
    return false;
}

// The number of the decimal token at p, or false when it is beyond float
// range; one too large to be held is counted as a refused non-finite number.
bool readToken(const char* p, size_t length, float& out) {
    // from_chars takes no leading '+'.
    const char* begin = *p == '+' ? p + 1 : p;
    const auto result = std::from_chars(begin, p + length, out);
    if (result.ec == std::errc() && std::isfinite(out)) return true;
    double wide = 0;
    const auto again = std::from_chars(begin, p + length, wide);
    // Beyond double range too: too large unless its exponent is negative.
    const char* end = p + length;
    const char* exponent = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
    const bool tooLarge =
        again.ec == std::errc() ? std::fabs(wide) > double(FLT_MAX) : !(exponent + 1 < end && exponent[1] == '-');
    if (tooLarge) NumberRefusals::note();
    return false;
}

}  // namespace

DataNumber readDataFloat(const char* text, float& out) {
    out = 0.0f;
    char* end = nullptr;
    const double value = std::strtod(text, &end);  // what atof gives
    if (end == text) return DataNumber::Malformed;
    // From FLT_MAX plus half its last place on, a double rounds to infinity;
    // below, it rounds to FLT_MAX at most, as "3.4028235e+38" (FLT_MAX
    // written) must.
    const double kFloatOverflow = 0x1.ffffffp+127;
    if (!std::isfinite(value) || std::fabs(value) >= kFloatOverflow) {
        NumberRefusals::note();
        return DataNumber::NonFinite;
    }
    out = static_cast<float>(value);
    while (*end && isBlank(*end)) ++end;
    return *end == 0 ? DataNumber::Good : DataNumber::Malformed;
}

std::string dataFloatText(float v) {
    // The shortest form that reads back as v. Not "%f": its six fixed
    // decimals turn every number below 5e-7 into 0.
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
}

DataNumber readDataInt(const char* text, int& out) {
    char* end = nullptr;
    errno = 0;
    // Wider than int on every platform, so a number past int's range is seen as such.
    const long long value = std::strtoll(text, &end, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) {
        out = value < 0 ? INT_MIN : INT_MAX;
        return DataNumber::OutOfRange;
    }
    out = static_cast<int>(value);
    if (end == text) return DataNumber::Malformed;
    while (*end && isBlank(*end)) ++end;
    return *end == 0 ? DataNumber::Good : DataNumber::Malformed;
}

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
            if (length == 0 && spellsNonFinite(p)) NumberRefusals::note();
            good = false;
        }
        p += length;
        while (*p && !isNumberSeparator(*p)) ++p;
    }
    return good;
}
