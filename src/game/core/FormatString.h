#pragma once
/// `formatString`: printf-style formatting ("%d", "%s", "%f", "%02x", "%03d")
/// into a new string, with Boost.Format's rules. Used for composed messages,
/// names and numbers in text. A format that does not fit its arguments is a
/// programming error: it is logged on channel "error" and the format text is
/// returned as it stands, so a bad message never takes the game down.
///
/// The arguments cross into FormatString.cpp as `FormatArg`s, each keeping
/// the exact type it was passed as (a char prints as a character, an unsigned
/// as unsigned), so Boost.Format, a heavy header, is compiled once and not in
/// every file that composes a message.

#include <cstddef>
#include <string>

/// One argument of a `formatString` call: a view of the caller's value,
/// valid for the length of the call.
class FormatArg {
public:
    enum Kind {
        None,
        Bool,
        Char,
        SChar,
        UChar,
        Short,
        UShort,
        Int,
        UInt,
        Long,
        ULong,
        LongLong,
        ULongLong,
        Float,
        Double,
        LongDouble,
        CString,
        String,
        Pointer
    };

    FormatArg() : m_kind(None) {}
    FormatArg(bool v) : m_kind(Bool) { m_int = v; }
    FormatArg(char v) : m_kind(Char) { m_int = v; }
    FormatArg(signed char v) : m_kind(SChar) { m_int = v; }
    FormatArg(unsigned char v) : m_kind(UChar) { m_uint = v; }
    FormatArg(short v) : m_kind(Short) { m_int = v; }
    FormatArg(unsigned short v) : m_kind(UShort) { m_uint = v; }
    FormatArg(int v) : m_kind(Int) { m_int = v; }
    FormatArg(unsigned v) : m_kind(UInt) { m_uint = v; }
    FormatArg(long v) : m_kind(Long) { m_int = v; }
    FormatArg(unsigned long v) : m_kind(ULong) { m_uint = v; }
    FormatArg(long long v) : m_kind(LongLong) { m_int = v; }
    FormatArg(unsigned long long v) : m_kind(ULongLong) { m_uint = v; }
    FormatArg(float v) : m_kind(Float) { m_double = v; }
    FormatArg(double v) : m_kind(Double) { m_double = v; }
    FormatArg(long double v) : m_kind(LongDouble) { m_longDouble = v; }
    FormatArg(const char* v) : m_kind(CString) { m_cString = v; }
    FormatArg(const std::string& v) : m_kind(String) { m_string = &v; }
    FormatArg(const void* v) : m_kind(Pointer) { m_pointer = v; }

    Kind kind() const { return m_kind; }
    long long asInt() const { return m_int; }
    unsigned long long asUInt() const { return m_uint; }
    double asDouble() const { return m_double; }
    long double asLongDouble() const { return m_longDouble; }
    const char* asCString() const { return m_cString; }
    const std::string& asString() const { return *m_string; }
    const void* asPointer() const { return m_pointer; }

private:
    Kind m_kind;
    union {
        long long m_int;
        unsigned long long m_uint;
        double m_double;
        long double m_longDouble;
        const char* m_cString;
        const std::string* m_string;
        const void* m_pointer;
    };
};

/// Formats `count` arguments into `format`; what `formatString` calls.
std::string formatArgs(const char* format, const FormatArg* args, size_t count);

template <class... Args>
std::string formatString(const char* format, const Args&... args) {
    // One extra element, so that a call without arguments still has an array.
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return formatArgs(format, list, sizeof...(Args));
}
