#pragma once
/// `Vbo`: one GL vertex buffer, filled on the CPU through a pooled client-side
/// data block and handed to GL in one piece: a static buffer by `glBufferData`,
/// a dynamic one by `glBufferSubData` into the next of a ring of GL buffers
/// whose storage is kept and only grows, so that an upload neither waits for
/// the draws of the last few uploads' contents (each reads a buffer of its
/// own) nor makes storage anew (as orphaning does: on a software GL a fresh
/// allocation, and its page faults, at every upload). A buffer alternates
/// between filling (`acquireData`, `reserve`, write vertices) and uploaded
/// (`upload` gives the block back to the pool; the vertex count stays).
/// `MainShaderVbo` is the buffer with the `MainVertex` layout of the main
/// shader. Main thread only; everything needs the GL context.

#include "core/RefCounted.h"

#include <cstdint>
#include <vector>

class Shader;

/// A client-side block of vertex bytes. The pool owns it; it keeps its bytes
/// between uses, so a steady frame allocates nothing.
class VboData : public RefCounted {
public:
    ~VboData() override;
    unsigned char* m_bytes = nullptr;  ///< heap array of m_capacity bytes
    int m_capacity = 0;                ///< bytes
    bool m_inUse = false;              ///< taken by a filling buffer
};

/// The process-wide pool of 8 blocks, made on first use (test seam: read-only view).
const std::vector<StrongPtr<VboData>>& vboDataPool();

class Vbo : public RefCounted {
public:
    /// One vertex attribute, at a byte offset within the vertex.
    struct Attribute {
        unsigned type = 0;  ///< GL component type
        int count = 0;      ///< components
        int location = -1;  ///< shader attribute location; -1 is skipped
        bool normalised = false;
        int offset = 0;  ///< bytes from the vertex start
        int size = 0;    ///< bytes
    };

    /// Generates the GL buffer; no attributes, no data block, no vertices.
    Vbo();
    /// Deletes the GL buffer (the data block, if any, goes back to the pool).
    ~Vbo() override;
    Vbo(const Vbo&) = delete;
    Vbo& operator=(const Vbo&) = delete;

    /// Attribute adders, appended at the current stride.
    void addFloat3(int location);      ///< 3 floats, 12 bytes
    void addUByte4Norm(int location);  ///< 4 normalised unsigned bytes, 4 bytes
    void addFloat2(int location);      ///< 2 floats, 8 bytes

    /// Takes the first free block of the pool (keeps the one it holds). When
    /// every block is in use: reported, and false.
    bool acquireData();
    /// Sets the vertex count and grows the block (to twice the need) when it is
    /// too small, keeping its bytes. Without a block, or for a negative or
    /// unaddressable count: reported, nothing changes, and false. Inline for
    /// the common case of a block that holds them already: batching calls it
    /// for every quad.
    bool reserve(int vertexCount) {
        if (m_data && vertexCount >= 0 && int64_t(vertexCount) * m_stride <= m_data->m_capacity) {
            m_vertexCount = vertexCount;
            return true;
        }
        return reserveGrowing(vertexCount);
    }
    /// Hands the vertices to GL (streamed when dynamic, see above) and returns
    /// the block. Without a block: reported, and the GL buffer stays as it was.
    void upload(bool dynamic);
    /// Binds the GL buffer the last upload went to (to GL_ARRAY_BUFFER).
    void bind();
    /// Points every attribute at the bound buffer, starting at that vertex.
    void setAttribPointers(int firstVertex);
    /// Points every attribute at the data block itself, starting at that
    /// vertex, with no buffer bound: a draw that follows reads the vertices
    /// where they were written, and a software GL, which can read client
    /// memory as it reads its own, is spared the copy into a buffer. The
    /// block must stay until the draws are issued; `releaseData` then gives
    /// it back. Without a block: reported, and nothing is pointed at.
    void setClientAttribPointers(int firstVertex);
    /// Gives the data block back to the pool without handing it to GL (its
    /// draws issued from client memory); the vertex count stays. Nothing when
    /// there is no block.
    void releaseData();

    bool hasData() const { return m_data != nullptr; }
    unsigned char* data() { return m_data ? m_data->m_bytes : nullptr; }
    const VboData* dataBlock() const { return m_data; }
    int stride() const { return m_stride; }
    int vertexCount() const { return m_vertexCount; }
    void setVertexCount(int count) { m_vertexCount = count; }
    const std::vector<Attribute>& attributes() const { return m_attributes; }
    /// The GL buffer the last upload went to (the static one before any).
    unsigned buffer() const { return m_drawBuffer; }

    /// GL buffers a dynamic buffer streams through in turn.
    static constexpr int kStreamBuffers = 3;

private:
    void addAttribute(unsigned type, int count, int location, bool normalised, int size);
    /// `reserve` when the block lacks the room (or there is none, or the count is bad).
    bool reserveGrowing(int vertexCount);

    /// One buffer of the ring: made at its first upload, its storage grown (by
    /// doubling) only when an upload needs more.
    struct StreamBuffer {
        unsigned name = 0;
        long capacity = 0;  // bytes of GL storage
    };

    unsigned m_buffer = 0;      // the static uploads' buffer
    unsigned m_drawBuffer = 0;  // the buffer the last upload went to
    int m_stride = 0;
    std::vector<Attribute> m_attributes;
    VboData* m_data = nullptr;
    int m_vertexCount = 0;
    StreamBuffer m_stream[kStreamBuffers];
    int m_nextStream = 0;  // the ring's buffer the next dynamic upload takes
};

/// One vertex of the main shader, 28 bytes. Colours are straight RGBA bytes:
/// the shader premultiplies the multiplier, and weighs the addend by the drawn alpha.
struct MainVertex {
    float x, y, z;          ///< "vPos"
    uint8_t colorScale[4];  ///< "vColorScale", normalised
    uint8_t colorAdd[4];    ///< "vColorAdd", normalised
    float u, v;             ///< "vTexc0"
};
static_assert(sizeof(MainVertex) == 28, "MainVertex is the main shader's 28-byte layout");

/// Whether all four vertices have white multipliers and zero addends, which
/// the main shader draws as the texel itself.
bool isPlainQuad(const MainVertex vertices[4]);

/// A `Vbo` laid out as `MainVertex`, with the main shader's attribute
/// locations. The render manager's main shader must exist.
class MainShaderVbo : public Vbo {
public:
    MainShaderVbo();
    /// The vertices as `MainVertex` records (null without a data block).
    MainVertex* vertices() { return reinterpret_cast<MainVertex*>(data()); }
};

/// One vertex of the plain-quad program, 20 bytes: a main vertex without its colours.
struct PlainVertex {
    float x, y, z;  ///< "vPos"
    float u, v;     ///< "vTexc0"
};
static_assert(sizeof(PlainVertex) == 20, "PlainVertex is the plain-quad program's 20-byte layout");

/// A quad's positions and texture coordinates, its colours left behind.
void plainCornersOf(const MainVertex vertices[4], PlainVertex out[4]);
/// A quad of those corners, every vertex with that multiplier and addend.
void mainVerticesOf(const PlainVertex corners[4], const uint8_t colorScale[4], const uint8_t colorAdd[4],
                    MainVertex out[4]);

/// A `Vbo` laid out as `PlainVertex`, with the locations of that program.
class PlainQuadVbo : public Vbo {
public:
    explicit PlainQuadVbo(const Shader& program);
    /// The vertices as `PlainVertex` records (null without a data block).
    PlainVertex* vertices() { return reinterpret_cast<PlainVertex*>(data()); }
};
