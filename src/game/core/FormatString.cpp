/*
 * Turns a printf-style format and an array of tagged arguments into a string. formatArgs builds
 * one boost::format, passes it the arguments in order through feed, then asks for the result. A
 * format_error thrown at any of these steps ends in the same catch.
 */
#include "core/FormatString.h"

#include "core/Log.h"

#include <boost/format.hpp>

namespace {

// Feeds the argument as the type it was passed as, so Boost.Format prints it
// as it would have printed the caller's own value.
void feed(boost::format& f, const FormatArg& arg) {
    // Each case must read the union member that FormatArg's constructor for that kind wrote. The
    // narrowing loses nothing, since the value was widened from the same type.
    switch (arg.kind()) {
    case FormatArg::None: break;
    case FormatArg::Bool: f % bool(arg.asInt()); break;
    case FormatArg::Char: f % char(arg.asInt()); break;
    case FormatArg::SChar: f % static_cast<signed char>(arg.asInt()); break;
    case FormatArg::UChar: f % static_cast<unsigned char>(arg.asUInt()); break;
    case FormatArg::Short: f % short(arg.asInt()); break;
    case FormatArg::UShort: f % static_cast<unsigned short>(arg.asUInt()); break;
    case FormatArg::Int: f % int(arg.asInt()); break;
    case FormatArg::UInt: f % unsigned(arg.asUInt()); break;
    case FormatArg::Long: f % long(arg.asInt()); break;
    case FormatArg::ULong: f % static_cast<unsigned long>(arg.asUInt()); break;
    case FormatArg::LongLong: f % arg.asInt(); break;
    case FormatArg::ULongLong: f % arg.asUInt(); break;
    case FormatArg::Float: f % float(arg.asDouble()); break;
    case FormatArg::Double: f % arg.asDouble(); break;
    case FormatArg::LongDouble: f % arg.asLongDouble(); break;
    case FormatArg::CString: f % arg.asCString(); break;
    case FormatArg::String: f % arg.asString(); break;
    case FormatArg::Pointer: f % arg.asPointer(); break;
    }
}

}  // namespace

std::string formatArgs(const char* format, const FormatArg* args, size_t count) {
    try {
        boost::format f(format);
        // By default Boost throws on a wrong count: "%d" with two arguments fails while feeding
        // the second, "%d %d" with one fails in str().
        for (size_t i = 0; i < count; ++i) feed(f, args[i]);
        return f.str();
    } catch (const boost::io::format_error& e) {
        // Joined by hand, since calling formatString here could fail again and recurse.
        const std::string line = std::string("formatString \"") + format + "\": " + e.what();
        logText("error", line.c_str());
        return format;
    }
}
