#pragma once
/// The render manager: the one batcher between drawing code and OpenGL, held
/// by `g_renderManager` for the whole run. During a frame drawing components
/// take a command (`getCommand`), append their vertices to the shared
/// per-frame buffer (`addVertices`) and their triangle indices to the shared
/// index list; consecutive requests for the same texture and flags share one
/// command. `flush` uploads the frame's vertices in one piece (plain quads are
/// drawn from the block they were written to, with no upload) and issues one
/// draw call per command, in the order the commands were opened.
///
/// It also holds the main shader, the texture-binding cache, the frame's
/// projection and the stack of view matrices the graphical world pushes
/// while it draws a space. Main thread only; everything but `create` and the
/// command bookkeeping needs the GL context.
///
/// Limits: a frame may open any number of commands and write any number of
/// vertices; when the 2000 records or the 65536 vertices that 16-bit indices
/// reach run out, the batch so far is flushed early and a fresh one begins.

#include "core/Matrix.h"
#include "core/RefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

class Shader;
class ShaderMain;
class ShaderPlainQuad;
class Vbo;
class MainShaderVbo;
class PlainQuadVbo;
struct MainVertex;
struct PlainVertex;

/// The frame's index list: absolute vertex numbers of the main buffer. Filled
/// by every indexed command, emptied by `flush`, storage kept.
class RenderIndices : public RefCounted {
public:
    std::vector<uint16_t> m_indices;
};

/// One draw call. Plain record; the render manager owns all of them.
struct RenderCommand {
    Vbo* vbo = nullptr;                  ///< buffer to draw from (not owning)
    float matrix[16] = {};               ///< uniform "matrix", column-major; identity from `getCommand`
    bool antialiased = false;            ///< GL_MULTISAMPLE on for this call
    bool additive = false;               ///< blend (ONE, ONE); else premultiplied (ONE, ONE_MINUS_SRC_ALPHA)
    unsigned texture = 0;                ///< GL texture on unit 0
    Vec4 colorScale = Vec4(1, 1, 1, 1);  ///< uniform "colorScale"
    Vec4 colorAdd = Vec4(0, 0, 0, 0);    ///< uniform "colorAdd"
    int firstVertex = 0;                 ///< vertex the attribute pointers start at
    RenderIndices* indices = nullptr;    ///< with a list: glDrawElements; without: glDrawArrays
    int firstIndex = 0;                  ///< first entry of the list (of the quad indices, for plain quads)
    int count = 0;                       ///< indices (indexed) or vertices (plain); <= 0 is skipped
    bool plainQuad = false;              ///< drawn by the plain-quad program (the texel as it is), its
                                         ///< quads indexed by the shared quad index buffer, not by a list
};

class RenderManager : public RefCounted {
public:
    /// Records made at construction; one is always kept spare.
    static constexpr int kNumCommands = 2000;
    /// Vertices the 16-bit indices of the per-frame buffer can address.
    static constexpr int kMaxVertices = 65536;

    /// Makes the single render manager (replacing any earlier one). Needs no
    /// GL context, so it runs before the window exists.
    static void create();
    /// Deletes the quad index buffer, as the buffers it holds delete theirs.
    ~RenderManager() override;

    /// Makes the white texture and the main shader (through a program cache
    /// at that virtual path when one is given; see `Shader`). Needs the GL
    /// context and the extension loader.
    void createShader(const std::string& programCachePath = std::string());

    /// A command to append indexed triangles to: the open command when it has
    /// the same texture and flags, else a new one at the end of the batch.
    RenderCommand* getCommand(unsigned texture, bool antialiased, bool additive);
    /// The same, with the command's colour terms (uniforms "colorScale" and
    /// "colorAdd", applied to every vertex's own colours): the open command is
    /// shared only when they are the same too. The plain form asks for white
    /// and zero, which leave the vertices' colours as they are.
    RenderCommand* getCommand(unsigned texture, bool antialiased, bool additive, const Vec4& colorScale,
                              const Vec4& colorAdd);
    /// A fresh record the caller fills completely (for buffers of its own).
    /// Closes the open command. Flushes early when the records run out.
    RenderCommand* allocCommand();
    /// Makes room for n more vertices in the per-frame buffer for `cmd` (a
    /// command from `getCommand`) and returns the number of the first; the
    /// caller writes them there and appends indices base .. base + n - 1.
    /// When they would pass `kMaxVertices`, the batch is flushed first and
    /// `cmd` replaced by a fresh command with the same texture, flags and
    /// colour terms.
    /// A single item of more than `kMaxVertices` vertices is refused (-1, logged).
    /// A command not from `getCommand`, a negative n, or no data block to fill
    /// is reported and gives -1: the caller then writes nothing.
    int addVertices(RenderCommand*& cmd, int n);

    /// Appends a placed quad, corners in order around it, as two triangles
    /// (0, 1, 2) and (0, 2, 3) on the texture, multisampled and blended as
    /// premultiplied colour (the command `getCommand(texture, true, false)`).
    /// A quad of white multipliers and zero addends, which the main program
    /// would draw as the texel itself, goes (while `m_plainQuads`) to the
    /// plain-quad program instead: the same pixels from 20 bytes a vertex
    /// rather than 28 and from no colour work. That program and its buffer
    /// are made at the first such quad; when the program cannot be used,
    /// every quad takes the main one. Plain quads write no indices: their
    /// vertices lie four by four in their own buffer, so one index buffer of
    /// the quads' triangles, made once, serves every frame.
    void appendQuad(unsigned texture, const MainVertex vertices[4]);
    /// The same for a quad of white multipliers and zero addends given by its
    /// corners alone, as a caller that knows its quad is plain keeps it: no
    /// colour is looked at, and the corners go to the batch as they are.
    void appendPlainQuad(unsigned texture, const PlainVertex corners[4]);

    /// glBindTexture unless that texture is already bound through here.
    void bindTexture(unsigned id);
    /// Deletes a GL texture made by the caller and sets `id` to 0. The binding
    /// cache forgets it too: GL reuses freed names, and a stale cache entry
    /// would skip binding the new texture that takes the same name.
    void deleteTexture(unsigned& id);

    /// Issues every command of the batch in order and empties it.
    void flush();

    /// Logs the per-frame averages over the last 100 frames on channel
    /// "render" ("polys: %d calls: %d dyn calls: %d") and zeroes them.
    void logStats();

    /// The per-frame buffer (null before the first `getCommand`).
    MainShaderVbo* vbo() const { return m_vbo.get(); }
    /// The per-frame buffer of plain quads (null before the first).
    PlainQuadVbo* plainQuadVbo() const { return m_plainQuadVbo.get(); }
    /// The frame's index list (null before the first `getCommand`).
    RenderIndices* indices() const { return m_indices.get(); }
    int numCommands() const { return m_numCommands; }
    const RenderCommand& command(int i) const { return m_commands[size_t(i)]; }

    StrongPtr<Shader> m_currentShader;     ///< program in use; written by `Shader::use`
    StrongPtr<ShaderMain> m_mainShader;    ///< draws everything; made by `createShader`
    bool m_plainQuads = true;              ///< plain quads take the plain-quad program (tests compare both)
    unsigned m_boundTexture = 0;           ///< last texture bound through `bindTexture`
    unsigned m_whiteTexture = 0;           ///< 1x1 opaque white, for flat colour
    Mat4 m_projection = Mat4::identity();  ///< the frame's projection, leftmost factor of every draw
    std::vector<Mat4> m_matrixStack;       ///< view matrices; drawing reads the top
    int m_polys = 0;                       ///< triangles since the last `logStats`
    int m_calls = 0;                       ///< draw calls since the last `logStats`
    int m_dynCalls = 0;                    ///< indexed draw calls since the last `logStats`

    /// The draw transform of an item: projection x view (top of the stack) x
    /// a translation by the item's draw depth x its 2D transform widened to 4x4.
    /// The product of projection and view is kept between calls while neither
    /// changes, and the products' zero and unit terms are left out: every
    /// element is the same sum in the same order as the full product, so the
    /// same float.
    Mat4 drawTransform(const Mat3& transform, float depth) const;
    /// A number that changes whenever the product of projection and view that
    /// `drawTransform` starts from changes: an item that kept its vertices
    /// from a frame with the same number may draw them again.
    uint64_t viewProjectionStamp() const {
        viewProjection();
        return m_vpStamp;
    }

    /// The quad index buffer's GL name (0 before the plain-quad program).
    unsigned quadIndexBuffer() const { return m_quadIndexBuffer; }

private:
    RenderManager();
    /// m_projection x the top of m_matrixStack, recomputed when either differs
    /// from what it was made of (both are open to every drawing caller).
    const Mat4& viewProjection() const;

    std::vector<RenderCommand> m_commands;
    int m_numCommands = 0;
    RenderCommand* m_openCommand = nullptr;
    StrongPtr<RenderIndices> m_indices;
    StrongPtr<MainShaderVbo> m_vbo;
    bool m_reportedUnusableShader = false;
    /// The plain-quad program and its per-frame buffer: null until the first
    /// plain quad, and for good when the program turned out unusable.
    StrongPtr<ShaderPlainQuad> m_plainQuadShader;
    StrongPtr<PlainQuadVbo> m_plainQuadVbo;
    bool m_plainQuadProgramTried = false;
    /// The GL index buffer of the quads' triangles (0, 1, 2), (0, 2, 3) for
    /// every four vertices the plain buffer can hold; made with the program.
    unsigned m_quadIndexBuffer = 0;

    /// Whether plain quads can take their program (made on the first call).
    bool plainQuadProgramReady();
    /// A new plain-quad command on the texture (the open command is left).
    RenderCommand* plainQuadCommand(unsigned texture);
    /// A fresh command at the end of the batch, open for appending (the
    /// indices and the buffer's data must be there).
    RenderCommand* openCommand(Vbo* vbo, unsigned texture, bool antialiased, bool additive, const Vec4& colorScale,
                               const Vec4& colorAdd, bool plainQuad);
    /// Appends a quad of white multipliers and zero addends by the plain-quad
    /// program (which must be ready).
    void writePlainQuad(unsigned texture, const PlainVertex corners[4]);
    /// Appends the two triangles of the quad whose corners start at vertex `base`.
    void appendQuadIndices(RenderCommand* cmd, int base);
    /// Issues a plain-quad command from the quad index buffer.
    void drawPlainQuads(const RenderCommand& cmd);
    mutable Mat4 m_viewProjection;  // m_vpProjection x m_vpView
    mutable Mat4 m_vpProjection;    // the projection it was made of
    mutable Mat4 m_vpView;          // the view it was made of
    mutable bool m_vpValid = false;
    mutable uint64_t m_vpStamp = 0;  // advanced each time m_viewProjection is made
};

extern StrongPtr<RenderManager> g_renderManager;

/// The GL name of a 1x1 texture of that colour (components clamped to [0, 1]);
/// one texture per distinct colour, made once per run.
unsigned solidColorTexture(const Vec4& color);

/// Logs every pending GL error on channel "glerr".
void checkGlError(const char* file, int line);

/// A 2D transform widened to 4x4 (z passes through unchanged).
Mat4 widenTransform(const Mat3& t);

/// The running depth value that `nextDepthBias` hands out.
extern float g_depthBias;
/// Hands out the running depth value, then advances it by weight x 0.0001.
/// Inline: the space calls it for every renderable of every frame.
inline float nextDepthBias(float weight) {
    const float bias = g_depthBias;
    g_depthBias += weight * 0.0001f;
    return bias;
}
/// Starts the depth values of a frame at 0.
void resetDepthBias();

/// The byte of a colour component: the low 8 bits of trunc(c x 255); a value
/// beyond the range of int (or not a number) gives 0.
uint8_t colorByte(float c);
/// Writes a colour as the vertex's bytes, each component through `colorByte`.
void packColor(const Vec4& color, uint8_t out[4]);
