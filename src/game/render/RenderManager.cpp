#include "render/RenderManager.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "render/Shader.h"
#include "render/Vbo.h"

#include <GL/glew.h>

#include <cstring>
#include <unordered_map>

StrongPtr<RenderManager> g_renderManager;

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A quad's two triangles, by its corners in order around it.
const uint16_t kQuadCorners[6] = {0, 1, 2, 0, 2, 3};

enum MainUniform { kUniformTex0 = 0, kUniformMatrix = 1, kUniformColorScale = 2, kUniformColorAdd = 3 };

}  // namespace

RenderManager::RenderManager() : m_matrixStack(1, Mat4::identity()), m_commands(kNumCommands) {}

void RenderManager::create() { g_renderManager = new RenderManager(); }

RenderManager::~RenderManager() {
    if (m_quadIndexBuffer) glDeleteBuffers(1, &m_quadIndexBuffer);
}

void RenderManager::createShader(const std::string& programCachePath) {
    m_whiteTexture = solidColorTexture(Vec4(1, 1, 1, 1));
    m_mainShader = new ShaderMain(programCachePath);
}

RenderCommand* RenderManager::getCommand(unsigned texture, bool antialiased, bool additive) {
    return getCommand(texture, antialiased, additive, Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 0));
}

RenderCommand* RenderManager::getCommand(unsigned texture, bool antialiased, bool additive, const Vec4& colorScale,
                                         const Vec4& colorAdd) {
    if (m_openCommand && !m_openCommand->plainQuad && m_openCommand->texture == texture &&
        m_openCommand->antialiased == antialiased && m_openCommand->additive == additive &&
        m_openCommand->colorScale == colorScale && m_openCommand->colorAdd == colorAdd) {
        return m_openCommand;
    }
    m_openCommand = nullptr;
    // Out of records: issue what we have so far; draw order is unchanged.
    if (m_numCommands >= kNumCommands - 1) flush();
    if (!m_indices) m_indices = new RenderIndices();
    if (!m_vbo) m_vbo = new MainShaderVbo();
    if (!m_vbo->hasData()) m_vbo->acquireData();

    return openCommand(m_vbo.get(), texture, antialiased, additive, colorScale, colorAdd, false);
}

RenderCommand* RenderManager::openCommand(Vbo* vbo, unsigned texture, bool antialiased, bool additive,
                                          const Vec4& colorScale, const Vec4& colorAdd, bool plainQuad) {
    RenderCommand* cmd = allocCommand();
    std::copy(kIdentity, kIdentity + 16, cmd->matrix);
    cmd->vbo = vbo;
    cmd->antialiased = antialiased;
    cmd->additive = additive;
    cmd->texture = texture;
    cmd->colorScale = colorScale;
    cmd->colorAdd = colorAdd;
    cmd->firstVertex = 0;
    cmd->indices = m_indices.get();
    cmd->firstIndex = int(m_indices->m_indices.size());
    cmd->count = 0;
    cmd->plainQuad = plainQuad;
    m_openCommand = cmd;
    return cmd;
}

RenderCommand* RenderManager::allocCommand() {
    if (m_numCommands >= kNumCommands - 1) flush();
    RenderCommand* cmd = &m_commands[size_t(m_numCommands)];
    ++m_numCommands;
    m_openCommand = nullptr;
    cmd->plainQuad = false;  // records are reused, and the callers fill the rest
    return cmd;
}

int RenderManager::addVertices(RenderCommand*& cmd, int n) {
    if (!cmd || !m_vbo || cmd->vbo != m_vbo.get() || n < 0) {
        engError(
            formatMessage("addVertices(%d) takes a command of this frame's buffer from getCommand; nothing added", n));
        return -1;
    }
    if (n > kMaxVertices) {
        logLine("render",
                formatMessage("an item of %d vertices passes the %d a batch can index; not drawn", n, kMaxVertices)
                    .c_str());
        return -1;
    }
    int base = m_vbo->vertexCount();
    if (base + n > kMaxVertices) {
        // Past this the 16-bit indices would wrap onto earlier vertices.
        const unsigned texture = cmd->texture;
        const bool antialiased = cmd->antialiased;
        const bool additive = cmd->additive;
        const Vec4 colorScale = cmd->colorScale;
        const Vec4 colorAdd = cmd->colorAdd;
        flush();
        cmd = getCommand(texture, antialiased, additive, colorScale, colorAdd);
        base = 0;
    }
    // Without a block (the pool ran out, reported when it did) there is nowhere to write.
    if (!m_vbo->hasData() || !m_vbo->reserve(base + n)) return -1;
    return base;
}

bool RenderManager::plainQuadProgramReady() {
    if (m_plainQuadVbo) return true;
    // Without the main program there is no GL to make one with.
    if (m_plainQuadProgramTried || !m_mainShader || !m_mainShader->isUsable()) return false;
    m_plainQuadProgramTried = true;
    m_plainQuadShader = new ShaderPlainQuad();
    if (!m_plainQuadShader->isUsable()) {
        logLine("render", "the plain-quad program is not usable; plain quads take the main program");
        m_plainQuadShader = nullptr;
        return false;
    }
    m_plainQuadVbo = new PlainQuadVbo(*m_plainQuadShader);
    std::vector<uint16_t> quads(size_t(kMaxVertices / 4) * 6);
    for (size_t i = 0; i < quads.size(); ++i) quads[i] = uint16_t(i / 6 * 4 + kQuadCorners[i % 6]);
    glGenBuffers(1, &m_quadIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(uint16_t)), quads.data(), GL_STATIC_DRAW);
    // Indexed draws from the frame's list pass client memory, which needs no buffer bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

RenderCommand* RenderManager::plainQuadCommand(unsigned texture) {
    if (m_numCommands >= kNumCommands - 1) flush();
    if (!m_indices) m_indices = new RenderIndices();
    if (!m_plainQuadVbo->hasData()) m_plainQuadVbo->acquireData();
    RenderCommand* cmd =
        openCommand(m_plainQuadVbo.get(), texture, true, false, Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 0), true);
    // The buffer holds quads only, so the command's first quad starts at a multiple of four.
    cmd->indices = nullptr;
    cmd->firstIndex = m_plainQuadVbo->vertexCount() / 4 * 6;
    return cmd;
}

void RenderManager::appendQuadIndices(RenderCommand* cmd, int base) {
    std::vector<uint16_t>& indices = m_indices->m_indices;
    const size_t at = indices.size();
    indices.resize(at + 6);
    for (int i = 0; i < 6; ++i) indices[at + size_t(i)] = uint16_t(base + kQuadCorners[i]);
    cmd->count += 6;
}

void RenderManager::writePlainQuad(unsigned texture, const PlainVertex corners[4]) {
    // Most quads go on in the command the last one opened.
    RenderCommand* cmd = m_openCommand;
    if (!cmd || !cmd->plainQuad || cmd->texture != texture) cmd = plainQuadCommand(texture);
    int base = m_plainQuadVbo->vertexCount();
    if (base + 4 > kMaxVertices) {
        // Past this the 16-bit indices would wrap onto earlier vertices.
        flush();
        cmd = plainQuadCommand(texture);
        base = 0;
    }
    // Without a block (the pool ran out, reported when it did) there is nowhere to write.
    if (!m_plainQuadVbo->hasData() || !m_plainQuadVbo->reserve(base + 4)) return;
    std::memcpy(m_plainQuadVbo->vertices() + base, corners, 4 * sizeof(PlainVertex));
    cmd->count += 6;
}

void RenderManager::drawPlainQuads(const RenderCommand& cmd) {
    const int firstVertex = cmd.firstIndex / 6 * 4;
    ++m_calls;
    ++m_dynCalls;
    m_polys += cmd.count / 3;
    glDrawRangeElements(GL_TRIANGLES, GLuint(firstVertex), GLuint(firstVertex + cmd.count / 6 * 4 - 1), cmd.count,
                        GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(size_t(cmd.firstIndex) * sizeof(uint16_t)));
}

void RenderManager::appendQuad(unsigned texture, const MainVertex vertices[4]) {
    if (m_plainQuads && isPlainQuad(vertices) && (m_plainQuadVbo || plainQuadProgramReady())) {
        PlainVertex corners[4];
        plainCornersOf(vertices, corners);
        writePlainQuad(texture, corners);
        return;
    }
    RenderCommand* cmd = getCommand(texture, true, false);
    const int base = addVertices(cmd, 4);
    if (base < 0) return;
    std::memcpy(m_vbo->vertices() + base, vertices, 4 * sizeof(MainVertex));
    appendQuadIndices(cmd, base);
}

void RenderManager::appendPlainQuad(unsigned texture, const PlainVertex corners[4]) {
    if (m_plainQuads && (m_plainQuadVbo || plainQuadProgramReady())) {
        writePlainQuad(texture, corners);
        return;
    }
    static const uint8_t white[4] = {255, 255, 255, 255};
    static const uint8_t none[4] = {0, 0, 0, 0};
    MainVertex vertices[4];
    mainVerticesOf(corners, white, none, vertices);
    appendQuad(texture, vertices);
}

void RenderManager::bindTexture(unsigned id) {
    if (id == m_boundTexture) return;
    glBindTexture(GL_TEXTURE_2D, id);
    m_boundTexture = id;
}

void RenderManager::deleteTexture(unsigned& id) {
    if (id == 0) return;
    const GLuint name = id;
    glDeleteTextures(1, &name);
    if (m_boundTexture == id) m_boundTexture = 0;
    id = 0;
}

void RenderManager::flush() {
    m_openCommand = nullptr;
    if (m_vbo && m_vbo->hasData()) m_vbo->upload(true);
    // Plain quads are drawn from their data block as it stands (see `Vbo::setClientAttribPointers`).

    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_MULTISAMPLE);
    bool multisample = true;
    bool additive = false;

    const bool usable = m_mainShader && m_mainShader->isUsable();
    if (!usable && !m_reportedUnusableShader && m_numCommands > 0) {
        m_reportedUnusableShader = true;
        logLine("render", "the main shader is not usable; nothing is drawn");
    }
    if (usable) {
        const GLint unit = 0;
        // Chosen by the first command, so that a frame of plain quads alone
        // keeps the program of the frame before and switches none.
        Shader* program = nullptr;
        bool plainProgram = false;

        for (int i = 0; i < m_numCommands; ++i) {
            const RenderCommand& cmd = m_commands[size_t(i)];
            if (cmd.count <= 0) continue;
            if (cmd.antialiased != multisample) {
                multisample = cmd.antialiased;
                if (multisample) {
                    glEnable(GL_MULTISAMPLE);
                } else {
                    glDisable(GL_MULTISAMPLE);
                }
            }
            if (cmd.additive != additive) {
                additive = cmd.additive;
                if (additive) {
                    glBlendFunc(GL_ONE, GL_ONE);
                } else {
                    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                }
            }
            if (!program || cmd.plainQuad != plainProgram) {
                plainProgram = cmd.plainQuad;
                program = plainProgram ? static_cast<Shader*>(m_plainQuadShader.get()) : m_mainShader.get();
                program->use();
                glUniform1iv(program->uniformLocation(kUniformTex0), 1, &unit);
                // Plain quads take their indices from the quad buffer, the others from client memory.
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, plainProgram ? m_quadIndexBuffer : 0);
            }
            bindTexture(cmd.texture);
            if (plainProgram) {
                glBindBuffer(GL_ARRAY_BUFFER, 0);
                cmd.vbo->setClientAttribPointers(cmd.firstVertex);
            } else {
                cmd.vbo->bind();
                cmd.vbo->setAttribPointers(cmd.firstVertex);
            }
            if (!plainProgram) {
                glUniformMatrix4fv(m_mainShader->uniformLocation(kUniformMatrix), 1, GL_FALSE, cmd.matrix);
                glUniform4fv(m_mainShader->uniformLocation(kUniformColorScale), 1, cmd.colorScale.data());
                glUniform4fv(m_mainShader->uniformLocation(kUniformColorAdd), 1, cmd.colorAdd.data());
            }
            if (plainProgram) {
                drawPlainQuads(cmd);
            } else if (cmd.indices) {
                ++m_calls;
                ++m_dynCalls;
                m_polys += cmd.count / 3;
                glDrawElements(GL_TRIANGLES, cmd.count, GL_UNSIGNED_SHORT,
                               cmd.indices->m_indices.data() + cmd.firstIndex);
            } else {
                ++m_calls;
                m_polys += cmd.count / 3;
                glDrawArrays(GL_TRIANGLES, 0, cmd.count);
            }
        }
        if (plainProgram) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // The plain quads' draws have read their block (or there were none to draw).
    if (m_plainQuadVbo) m_plainQuadVbo->releaseData();
    m_numCommands = 0;
    if (m_vbo) {
        m_indices->m_indices.clear();
        m_vbo->setVertexCount(0);
    }
    if (m_plainQuadVbo) {
        if (m_indices) m_indices->m_indices.clear();
        m_plainQuadVbo->setVertexCount(0);
    }
}

void RenderManager::logStats() {
    logLine("render",
            formatMessage("polys: %d calls: %d dyn calls: %d", m_polys / 100, m_calls / 100, m_dynCalls / 100).c_str());
    m_polys = m_calls = m_dynCalls = 0;
}

const Mat4& RenderManager::viewProjection() const {
    const Mat4& view = m_matrixStack.back();
    // Bytes, not values: a NaN never equals itself, and -0 and 0 would pass for each other.
    if (!m_vpValid || std::memcmp(m_vpProjection.data(), m_projection.data(), sizeof(Mat4)) != 0 ||
        std::memcmp(m_vpView.data(), view.data(), sizeof(Mat4)) != 0) {
        m_vpProjection = m_projection;
        m_vpView = view;
        m_viewProjection = m_projection * view;
        m_vpValid = true;
        ++m_vpStamp;
    }
    return m_viewProjection;
}

Mat4 RenderManager::drawTransform(const Mat3& transform, float depth) const {
    // viewProjection x depthShift x widenTransform(transform), term by term:
    // depthShift is the identity with depth at (2, 3), and the widened
    // transform has the 2D columns in rows 0 and 1, (0, 0, 1, 0) and a
    // translation column ending in 1. A dropped term is a product with 0, and
    // adding 0 changes no sum.
    const Mat4& m = viewProjection();
    const float* t = transform.data();
    Mat4 out;
    for (int i = 0; i < 4; ++i) {
        const float c0 = m[i], c1 = m[4 + i], c2 = m[8 + i];
        const float c3 = m[8 + i] * depth + m[12 + i];
        out[i] = c0 * t[0] + c1 * t[1];
        out[4 + i] = c0 * t[3] + c1 * t[4];
        out[8 + i] = c2;
        out[12 + i] = (c0 * t[6] + c1 * t[7]) + c3;
    }
    return out;
}

unsigned solidColorTexture(const Vec4& color) {
    static std::unordered_map<uint32_t, unsigned> cache;
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        const float c = color[i] <= 0 ? 0.0f : (color[i] >= 1 ? 1.0f : color[i]);
        bytes[i] = uint8_t(int(c * 255));
    }
    const uint32_t key =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    // The bind above went around the cache.
    if (g_renderManager) g_renderManager->m_boundTexture = name;
    cache[key] = name;
    return name;
}

void checkGlError(const char* file, int line) {
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError()) {
        // Data (an oversized texture) and the driver can raise these: the log
        // line reports them, and drawing goes on.
        logText("glerr", formatMessage("%s(%d) glError (0x%x)\n", file, line, unsigned(code)).c_str());
    }
}

Mat4 widenTransform(const Mat3& t) {
    Mat4 out = Mat4::identity();
    out[0] = t[0];
    out[1] = t[1];
    out[4] = t[3];
    out[5] = t[4];
    out[12] = t[6];
    out[13] = t[7];
    return out;
}

uint8_t colorByte(float c) {
    const float v = c * 255.0f;
    // Converting a float outside int's range is undefined; data can hold such colours.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return uint8_t(unsigned(int(v)) & 0xFF);
}

void packColor(const Vec4& color, uint8_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = colorByte(color[i]);
}

float g_depthBias = 0.0f;

void resetDepthBias() { g_depthBias = 0.0f; }
