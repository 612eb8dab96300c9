#pragma once
/// `Shader`: one GLSL program built from a pair of source files read through
/// the virtual file system (base path + ".vert" and + ".frag"), with its
/// attribute and uniform locations looked up by name, in table order.
/// `ShaderMain` is the program that draws everything, from
/// "/assets/shaders/main"; `ShaderPlainQuad`, whose sources are in the code,
/// draws the plain textured quads of sprites. The sources carry no
/// "#version" line: three "#define" lines are put in front of the text.
///
/// A shader that fails to compile or link, or lacks an attribute, logs why on
/// channels "error" and "render" and is left unusable (`isUsable` false); the
/// render manager then draws nothing rather than stopping the game. A missing
/// uniform is logged and its location is -1 (GL ignores calls on it).
/// Main thread only; needs the GL context.

#include "core/RefCounted.h"

#include <string>
#include <vector>

class Shader : public RefCounted {
public:
    /// Builds the program. Each table is a list of names ended by a null
    /// entry. With a `programCachePath` (a virtual path), the program is
    /// loaded from the binary a `ShaderProgramCache` keeps there when that
    /// fits the sources and the driver (logged on "startup" as "shader
    /// program <basePath> from the program cache"), and else compiled and
    /// linked as without one, its binary then saved there.
    Shader(const std::string& basePath, const char* const* attributeNames, const char* const* uniformNames,
           const std::string& programCachePath = std::string());
    /// Builds the program from source texts (with the same prefix); `name`
    /// stands for the base path in the log.
    Shader(const std::string& name, const char* vertexSource, const char* fragmentSource,
           const char* const* attributeNames, const char* const* uniformNames);

    /// Makes this program current, switching the enabled attribute arrays from
    /// the previous shader's to this one's. No GL call when already current.
    void use();

    /// The program, and every attribute was found.
    bool isUsable() const { return m_program != 0 && m_attributesFound; }
    unsigned program() const { return m_program; }
    const std::string& name() const { return m_name; }
    int attributeLocation(int index) const { return m_attributeLocations[size_t(index)]; }
    int uniformLocation(int index) const { return m_uniformLocations[size_t(index)]; }
    const std::vector<int>& attributeLocations() const { return m_attributeLocations; }

private:
    /// Looks the attribute and uniform names up in the program (none when it
    /// failed) and names the shader.
    void lookUpNames(const std::string& basePath, const char* const* attributeNames, const char* const* uniformNames);

    unsigned m_program = 0;
    std::string m_name;
    std::vector<int> m_attributeLocations;
    std::vector<int> m_uniformLocations;
    bool m_attributesFound = true;
};

/// The main program. Attributes by position: 0 "vPos", 1 "vColorScale",
/// 2 "vColorAdd", 3 "vTexc0"; uniforms: 0 "tex0", 1 "matrix", 2 "colorScale",
/// 3 "colorAdd".
class ShaderMain : public Shader {
public:
    explicit ShaderMain(const std::string& programCachePath = std::string());
    /// Base path of its two source files.
    static constexpr const char* kPath = "/assets/shaders/main";
};

/// The program of plain textured quads (see `RenderManager::appendQuad`),
/// built from sources in the code. Attributes by position: 0 "vPos",
/// 1 "vTexc0"; uniform: 0 "tex0".
class ShaderPlainQuad : public Shader {
public:
    ShaderPlainQuad();
    /// Its name in the log.
    static constexpr const char* kName = "plainQuad";
};
