#pragma once
/// `Services`: the table of entry points that lower areas call in higher ones.
/// A lower area may not include a higher one, so where it must reach one (the
/// object model asking the vector-graphics layer for its art, the display
/// telling the renderer of a new pixel scale) it calls a service of this
/// table, and the higher area provides the function. The program installs
/// the table once at start-up (`installServices`); the test and benchmark
/// mains install theirs before anything runs.
///
/// A service called before a table holding it was installed is reported
/// through `engError`, naming the service, and does nothing (a service that
/// answers gives its type's default: false). Main thread only.

#include <functional>
#include <string>
#include <utility>

class GameObject;
class GoTempl;

/// One entry of the table: a function of signature `Signature` and the name a
/// report gives when it is called while unset.
template <class Signature>
class Service;

/// Reports a call of the named service that no installed table provides.
void reportMissingService(const char* name);

template <class R, class... Args>
class Service<R(Args...)> {
public:
    explicit Service(const char* name) : m_name(name) {}

    /// Sets the function the service runs (empty: none, so calls are reported).
    Service& operator=(std::function<R(Args...)> function) {
        m_function = std::move(function);
        return *this;
    }
    /// Runs the function; without one, reports the call and gives R's default.
    R operator()(Args... args) const {
        if (!m_function) {
            reportMissingService(m_name);
            return R();
        }
        return m_function(std::forward<Args>(args)...);
    }
    const char* name() const { return m_name; }

private:
    const char* m_name;
    std::function<R(Args...)> m_function;
};

struct Services {
    /// Called by `TemplDir::open`, the first of the run, before it lists its
    /// folder: generates the templates of the SWF exports under the objects
    /// folder, so that templates can name SWF sprites (swf/).
    Service<void()> importSwfAssets{"importSwfAssets"};
    /// Called while an object is built, for every component template of the
    /// object's template that may be substituted (`CoTempl::isSubstitutable`):
    /// true when it gave the object something in the component's place (swf/:
    /// a compiled bitmap for SWF art), and the component is then not made.
    Service<bool(GoTempl& templ, GameObject& object)> substituteComponent{"substituteComponent"};
    /// Called with the virtual path of every template document whose save
    /// landed (`saveFileLater`) (app/: the development data build copies it back to
    /// its source).
    Service<void(const std::string& path)> templSaved{"templSaved"};
    /// Called by `setScreenSize` (engine/) once the new pixel scale is stored
    /// (render/: every font is rasterised again for the new scale).
    Service<void()> pixelScaleChanged{"pixelScaleChanged"};
};

/// Makes the table the one every service call goes through, replacing the
/// one installed before.
void installServices(const Services& table);
/// The installed table; before the first `installServices`, one whose every
/// service is unset.
const Services& services();
