#pragma once
/// `TemplNotFoundException`: thrown by a template look-up whose path names a
/// directory that does not exist. A missing template name is not an error (the
/// look-up gives null); only a wrong directory part is, since it almost always
/// means a mistyped path in the data.
///
/// Nothing inside the template layer lets it escape to the game: every caller
/// that acts on a look-up result goes through `findTemplReported`, which turns
/// the exception into an `engError` report naming the path and gives null,
/// or `findTemplUnreported`, for callers that say themselves what is missing.

#include <stdexcept>
#include <string>

class GoTempl;
class TemplDir;

class TemplNotFoundException : public std::runtime_error {
public:
    explicit TemplNotFoundException(const std::string& path);

    std::string m_path;  ///< the template path that was asked for
};

/// Runs the look-up; a `TemplNotFoundException` from it is reported through
/// `engError` ("Template directory not found in path %s") and gives null.
template <class Lookup>
GoTempl* findTemplReported(Lookup&& lookup);

/// Runs the look-up; a `TemplNotFoundException` from it gives null, with no
/// report.
template <class Lookup>
GoTempl* findTemplUnreported(Lookup&& lookup);

void reportTemplNotFound(const TemplNotFoundException& e);

template <class Lookup>
GoTempl* findTemplReported(Lookup&& lookup) {
    try {
        return lookup();
    } catch (const TemplNotFoundException& e) {
        reportTemplNotFound(e);
        return nullptr;
    }
}

template <class Lookup>
GoTempl* findTemplUnreported(Lookup&& lookup) {
    try {
        return lookup();
    } catch (const TemplNotFoundException&) {
        return nullptr;
    }
}
