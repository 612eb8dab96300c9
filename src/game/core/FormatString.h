#pragma once
/// `formatString`: printf-style formatting ("%d", "%s", "%f", "%02x", "%03d")
/// into a new string, with Boost.Format's rules. Used for composed messages,
/// names and numbers in text. A format that does not fit its arguments is a
/// programming error: it is logged on channel "error" and the format text is
/// returned as it stands, so a bad message never takes the game down.

#include <boost/format.hpp>

#include <string>

void logFormatFailure(const char* format, const char* what);

template <class... Args>
std::string formatString(const char* format, const Args&... args) {
    try {
        boost::format f(format);
        (void)(f % ... % args);
        return f.str();
    } catch (const boost::io::format_error& e) {
        logFormatFailure(format, e.what());
        return format;
    }
}
