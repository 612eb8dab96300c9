/*
 * Turns a vertex and a fragment GLSL text into one linked program and records where its attributes
 * and uniforms sit. The path constructor reads both files, tries the binary cache, and compiles
 * and links only when that yields no program; the text constructor goes straight to compiling.
 * Both finish in `lookUpNames`, which fills the location tables even when there is no program, so
 * indexes stay valid on a failed shader. `use` relies on the render manager's current shader to
 * know which attribute arrays are enabled, so programs have to be switched through it.
 */
#include "render/Shader.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"
#include "render/RenderManager.h"
#include "render/ShaderProgramCache.h"

#include <GL/glew.h>

#include <climits>
#include <memory>
#include <new>

namespace {

// Our sources are written for GLSL ES precision qualifiers too; on the desktop
// the macros vanish.
constexpr const char* kSourcePrefix = "#define ENG_MEDP\n#define ENG_HIGHP\n#define ENG_FLOAT_MEDP\n";
// Upper bound for one compile log, terminator included; GL cuts a longer log to fit.
constexpr int kInfoLogBytes = 10240;

/// Logs a failure on "error", where the crash report keeps it, and on
/// "render", where someone reading the renderer's own lines looks for it.
void logShaderError(const std::string& text) {
    logText("error", text.c_str());
    logText("render", text.c_str());
}

/// The whole file, or false (the file system has reported why).
bool readSource(const std::string& path, std::string& out) {
    // A true result means `out` holds exactly the file's bytes; after false its content is not to
    // be used.
    fs::OpenOpts opts(path);
    // A missing source is this shader's failure, not a fatal one: it is logged below.
    opts.errorIfMissing = false;
    StrongPtr<fs::File> file = fs::open(opts);
    if (!file) return false;
    const int64_t size = file->size();
    // `readAll` is given an int count, so a larger size has to be turned away before the cast
    // below.
    if (size > INT_MAX) {
        logShaderError(formatMessage("Could not read shader %s: it is too large", path.c_str()));
        return false;
    }
    // The string gets its full length first because the read writes straight into it. A size of 0
    // skips the read and succeeds with an empty text, while a negative size ends as a failure,
    // since `got` stays 0 and differs from it.
    out.assign(size_t(size > 0 ? size : 0), '\0');
    const int got = size > 0 ? file->readAll(&out[0], static_cast<int>(size)) : 0;
    file->close();
    // A short read counts as a failure: 60 bytes out of 100 would otherwise reach the compiler as
    // a truncated source.
    if (got != size) {
        logShaderError(formatMessage("Could not read shader %s", path.c_str()));
        return false;
    }
    return true;
}

// Gives a compiled stage that the caller must delete, or 0 with nothing left to release. `path`
// serves only the log messages, so it may be a label with no file behind it.
GLuint compileShader(GLenum type, const std::string& path, const std::string& source) {
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        logLine("error", "Could not create shader object");
        return 0;
    }
    const char* sourcePtr = source.c_str();
    // GL copies the text during this call, so `source` need not outlive it; the null length array
    // makes GL read up to the terminating zero.
    glShaderSource(shader, 1, &sourcePtr, nullptr);
    checkGlError("Shader", 30);
    glCompileShader(shader);
    checkGlError("Shader", 31);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    checkGlError("Shader", 33);
    logLine("startup", formatMessage("shader compile %s %d", path.c_str(), int(compiled)).c_str());

    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    checkGlError("Shader", 36);
    logChannelMessage("startup", "shader info log len %d", int(logLength));

    // The nothrow form makes a failed allocation cost only the log text; `compiled` alone still
    // decides what is returned.
    std::unique_ptr<char[]> infoLog(new (std::nothrow) char[kInfoLogBytes]);
    if (infoLog) {
        // Keeps the buffer a valid empty string if GL writes nothing into it.
        infoLog[0] = '\0';
        glGetShaderInfoLog(shader, kInfoLogBytes, nullptr, infoLog.get());
        checkGlError("Shader", 42);
        if (compiled) {
            logText("startup", formatMessage("Compiled shader %s:\n%s\n", path.c_str(), infoLog.get()).c_str());
        } else {
            logShaderError(formatMessage("Could not compile shader %s:\n%s\n", path.c_str(), infoLog.get()));
        }
    }
    if (!compiled) {
        // Deleted here because the caller sees only 0 and would have no handle to release.
        glDeleteShader(shader);
        checkGlError("Shader", 51);
        return 0;
    }
    return shader;
}

// Links two compiled stages and returns a program the caller owns, or 0. The stages stay the
// caller's to delete whether linking succeeds or not.
GLuint linkProgram(GLuint vertexShader, GLuint fragmentShader, const std::string& name, bool retrievable) {
    GLuint program = glCreateProgram();
    if (program == 0) return 0;
    // The hint takes effect at the next link, so it has to come before `glLinkProgram`.
    if (retrievable) ShaderProgramCache::markRetrievable(program);
    glAttachShader(program, vertexShader);
    checkGlError("Shader", 74);
    glAttachShader(program, fragmentShader);
    checkGlError("Shader", 75);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) return program;

    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    std::string infoLog;
    if (logLength > 0) {
        // GL's reported length includes the terminator, so a buffer of that size holds the whole
        // log, and `c_str()` below ends at that zero.
        infoLog.assign(size_t(logLength), '\0');
        glGetProgramInfoLog(program, logLength, nullptr, &infoLog[0]);
    }
    logShaderError(formatMessage("Could not link program %s:\n%s\n", name.c_str(), infoLog.c_str()));
    glDeleteProgram(program);
    return 0;
}

}  // namespace

Shader::Shader(const std::string& basePath, const char* const* attributeNames, const char* const* uniformNames,
               const std::string& programCachePath) {
    const std::string vertexPath = basePath + ".vert", fragmentPath = basePath + ".frag";
    std::string vertexSource, fragmentSource;
    const bool vertexRead = readSource(vertexPath, vertexSource);
    // The fragment file is not opened once the vertex file has failed, because no program could
    // come of it.
    const bool fragmentRead = vertexRead && readSource(fragmentPath, fragmentSource);
    std::unique_ptr<ShaderProgramCache> cache;
    // The cache key is hashed from both texts, so a cache can exist only when both files were
    // read. The prefix goes into the hashed text too, so changing a macro there also makes old
    // binaries unfit.
    if (fragmentRead && !programCachePath.empty()) {
        cache.reset(
            new ShaderProgramCache(programCachePath, kSourcePrefix + vertexSource, kSourcePrefix + fragmentSource));
        m_program = cache->load();
        if (m_program)
            logLine("startup", formatMessage("shader program %s from the program cache", basePath.c_str()).c_str());
    }
    // A program loaded from the cache skips this whole block, including the save at its end.
    if (!m_program) {
        // In the order of old: the vertex stage read and compiled, then the fragment stage.
        GLuint vertexShader = 0, fragmentShader = 0;
        if (!vertexRead) {
            logShaderError(
                formatMessage("Could not compile shader %s:\nthe file is missing or unreadable\n", vertexPath.c_str()));
        } else {
            vertexShader = compileShader(GL_VERTEX_SHADER, vertexPath, kSourcePrefix + vertexSource);
        }
        // If the vertex stage failed, neither branch runs: the log then names only the first
        // failing stage.
        if (vertexShader && !fragmentRead) {
            logShaderError(formatMessage("Could not compile shader %s:\nthe file is missing or unreadable\n",
                                         fragmentPath.c_str()));
        } else if (vertexShader) {
            fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentPath, kSourcePrefix + fragmentSource);
        }
        // The retrievable hint is requested only when a cache exists, since only then is the
        // binary read back.
        if (vertexShader && fragmentShader)
            m_program = linkProgram(vertexShader, fragmentShader, basePath, bool(cache));
        // The program keeps what it needs of its stages.
        if (vertexShader) glDeleteShader(vertexShader);
        // Deleting a stage that is still attached only marks it; GL frees it once the program no
        // longer holds it.
        if (fragmentShader) glDeleteShader(fragmentShader);
        if (m_program && cache) cache->save(m_program);
    }

    lookUpNames(basePath, attributeNames, uniformNames);
}

// No file is opened here: the ".vert" and ".frag" names only label log lines. The fragment text is
// compiled only if the vertex stage succeeded, and no binary is cached.
Shader::Shader(const std::string& name, const char* vertexSource, const char* fragmentSource,
               const char* const* attributeNames, const char* const* uniformNames) {
    GLuint vertexShader = compileShader(GL_VERTEX_SHADER, name + ".vert", kSourcePrefix + std::string(vertexSource));
    GLuint fragmentShader =
        vertexShader ? compileShader(GL_FRAGMENT_SHADER, name + ".frag", kSourcePrefix + std::string(fragmentSource))
                     : 0;
    if (vertexShader && fragmentShader) m_program = linkProgram(vertexShader, fragmentShader, name, false);
    // The program keeps what it needs of its stages.
    if (vertexShader) glDeleteShader(vertexShader);
    if (fragmentShader) glDeleteShader(fragmentShader);
    lookUpNames(name, attributeNames, uniformNames);
}

// Pushes one entry per name, found or not, so a position in the name table is also the index into
// the location list. In the main table "vTexc0" stays at index 3 even if "vColorAdd" gets -1. With
// no program every name is logged as missing.
void Shader::lookUpNames(const std::string& basePath, const char* const* attributeNames,
                         const char* const* uniformNames) {
    for (const char* const* n = attributeNames; *n; ++n) {
        const int location = m_program ? glGetAttribLocation(m_program, *n) : -1;
        if (location < 0) {
            // Drawing without an attribute would read garbage: the shader is unusable.
            logShaderError(formatMessage("Can't find shader attribute %s in %s\n", *n, basePath.c_str()));
            m_attributesFound = false;
        }
        m_attributeLocations.push_back(location);
    }
    // Unlike a missing attribute, a missing uniform leaves `m_attributesFound` alone, so the
    // shader remains usable.
    for (const char* const* n = uniformNames; *n; ++n) {
        const int location = m_program ? glGetUniformLocation(m_program, *n) : -1;
        if (location < 0) {
            logText("error", formatMessage("Can't find shader uniform %s in %s\n", *n, basePath.c_str()).c_str());
        }
        m_uniformLocations.push_back(location);
    }
    m_name = basePath;
}

// Needs `g_renderManager` to be set. Shaders are compared by address, so two objects built from
// the same sources still count as a switch.
void Shader::use() {
    RenderManager& manager = *g_renderManager;
    if (manager.m_currentShader.get() == this) return;
    // The old arrays are disabled before the new ones are enabled: a location used by both shaders
    // is switched off and on again, whereas the reverse order would leave it off.
    if (manager.m_currentShader) {
        for (int location : manager.m_currentShader->m_attributeLocations) {
            if (location >= 0) glDisableVertexAttribArray(GLuint(location));
        }
    }
    glUseProgram(m_program);
    for (int location : m_attributeLocations) {
        if (location >= 0) glEnableVertexAttribArray(GLuint(location));
    }
    // Set last, because the loop above still reads the previous shader's locations through this
    // pointer.
    manager.m_currentShader = this;
}

namespace {
// Callers address locations by position, so reordering these names changes the meaning of every
// index in use. The closing null is what stops `lookUpNames`.
const char* const kMainAttributes[] = {"vPos", "vColorScale", "vColorAdd", "vTexc0", nullptr};
const char* const kMainUniforms[] = {"tex0", "matrix", "colorScale", "colorAdd", nullptr};
}  // namespace

ShaderMain::ShaderMain(const std::string& programCachePath)
    : Shader(kPath, kMainAttributes, kMainUniforms, programCachePath) {}

namespace {
// Indexes differ from the main program's: "vTexc0" is 1 here and 3 there, so an index must be used
// with the shader it belongs to.
const char* const kPlainQuadAttributes[] = {"vPos", "vTexc0", nullptr};
const char* const kPlainQuadUniforms[] = {"tex0", nullptr};

// Kept here rather than in the data: the program must draw exactly what the
// main one draws for white multipliers and zero addends (the texel as it is,
// at the position given), so it changes only with the code that picks it.
// The positions arrive transformed on the CPU: no matrix, no colours.
const char* const kPlainQuadVertex =
    "attribute vec3 vPos;\n"
    "attribute vec2 vTexc0;\n"
    "varying vec2 fTexc0;\n"
    "void main()\n"
    "{\n"
    "    fTexc0 = vTexc0;\n"
    "    gl_Position = vec4(vPos, 1.0);\n"
    "}\n";
const char* const kPlainQuadFragment =
    "uniform sampler2D tex0;\n"
    "varying vec2 fTexc0;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(tex0, fTexc0);\n"
    "}\n";
}  // namespace

// The two source texts select the text constructor, so this program is compiled and linked each
// time one is constructed.
ShaderPlainQuad::ShaderPlainQuad()
    : Shader(kName, kPlainQuadVertex, kPlainQuadFragment, kPlainQuadAttributes, kPlainQuadUniforms) {}
