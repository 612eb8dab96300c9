/*
 * Moves vertices from pooled memory blocks to GL. A buffer's attributes are fixed first, as their
 * sizes add up to the stride that every later byte count uses. It then borrows a block, reserves
 * room, is written to, and either uploads or draws straight from the block; both paths end by
 * returning the block. The eight blocks are shared by all buffers, so one that holds its block for
 * long leaves fewer for the rest.
 */
#include "render/Vbo.h"

#include "render/RenderManager.h"
#include "render/Shader.h"

#include "core/EngError.h"
#include "core/Strings.h"

#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kPoolSize = 8;

// The pool's strong references keep the blocks alive, which is why a `Vbo` can hold its block as a
// raw pointer.
std::vector<StrongPtr<VboData>>& pool() {
    static std::vector<StrongPtr<VboData>> s;
    if (s.empty()) {
        for (int i = 0; i < kPoolSize; ++i) s.push_back(StrongPtr<VboData>(new VboData));
    }
    return s;
}

}  // namespace

VboData::~VboData() { delete[] m_bytes; }

const std::vector<StrongPtr<VboData>>& vboDataPool() { return pool(); }

Vbo::Vbo() {
    glGenBuffers(1, &m_buffer);
    // Makes `bind` and `buffer` valid before the first upload.
    m_drawBuffer = m_buffer;
}

Vbo::~Vbo() {
    if (m_data) m_data->m_inUse = false;
    glDeleteBuffers(1, &m_buffer);
    for (const StreamBuffer& b : m_stream) {
        if (b.name) glDeleteBuffers(1, &b.name);
    }
}

// Offsets follow from the order of the calls. For the main layout, sizes 12, 4, 4 and 8 give
// offsets 0, 12, 16 and 20 and a stride of 28.
void Vbo::addAttribute(unsigned type, int count, int location, bool normalised, int size) {
    Attribute a;
    a.type = type;
    a.count = count;
    a.location = location;
    a.normalised = normalised;
    a.offset = m_stride;
    a.size = size;
    m_attributes.push_back(a);
    m_stride += size;
}

void Vbo::addFloat3(int location) { addAttribute(GL_FLOAT, 3, location, false, 12); }
void Vbo::addUByte4Norm(int location) { addAttribute(GL_UNSIGNED_BYTE, 4, location, true, 4); }
void Vbo::addFloat2(int location) { addAttribute(GL_FLOAT, 2, location, false, 8); }

bool Vbo::acquireData() {
    if (m_data) return true;
    // A block may come with bytes and capacity left by its last user, so its contents mean nothing
    // until written.
    for (const StrongPtr<VboData>& block : pool()) {
        if (!block->m_inUse) {
            block->m_inUse = true;
            m_data = block.get();
            return true;
        }
    }
    engError(formatMessage("All %d vertex data blocks are being filled: a vertex buffer gets none and draws nothing",
                           kPoolSize));
    return false;
}

// With a stride of 28 the limit is 38347922 vertices, since INT_MAX / 2 is 1073741823. The stride
// test guards the division for a buffer without attributes.
bool Vbo::reserveGrowing(int vertexCount) {
    if (!m_data) {
        engError("Vertices reserved in a vertex buffer without a data block: nothing reserved");
        return false;
    }
    // Twice the need must still fit the block's int capacity.
    if (vertexCount < 0 || (m_stride > 0 && vertexCount > INT_MAX / 2 / m_stride)) {
        engError(formatMessage("%d vertices of %d bytes cannot be reserved in a vertex buffer", vertexCount, m_stride));
        return false;
    }
    // Set only after the checks, so a refused call leaves the old count.
    m_vertexCount = vertexCount;
    const int need = vertexCount * m_stride;
    if (m_data->m_capacity < need) {
        // Doubling keeps the number of reallocations logarithmic in the frame's size.
        const int capacity = 2 * need;
        unsigned char* bytes = new unsigned char[size_t(capacity)];
        // Vertices already written survive the move, but pointers taken earlier from `data()` or
        // `vertices()` do not: fetch them again after reserving. For 100 vertices of 28 bytes the
        // new block has 5600 bytes, enough for 200.
        if (m_data->m_bytes) std::memcpy(bytes, m_data->m_bytes, size_t(m_data->m_capacity));
        delete[] m_data->m_bytes;
        m_data->m_bytes = bytes;
        m_data->m_capacity = capacity;
    }
    return true;
}

void Vbo::upload(bool dynamic) {
    if (!m_data) {
        engError("A vertex buffer without a data block was uploaded: its contents stay as they were");
        return;
    }
    // Widened before multiplying, so the product is not computed in int.
    const GLsizeiptr bytes = GLsizeiptr(m_vertexCount) * m_stride;
    if (dynamic) {
        // The ring's next buffer, whose contents the draws of the last
        // kStreamBuffers - 1 uploads do not read: rewriting its storage in
        // place does not wait for them, and keeping that storage spares the
        // driver a fresh allocation every upload.
        StreamBuffer& b = m_stream[m_nextStream];
        m_nextStream = (m_nextStream + 1) % kStreamBuffers;
        if (!b.name) glGenBuffers(1, &b.name);
        glBindBuffer(GL_ARRAY_BUFFER, b.name);
        // Doubling avoids a new allocation at each small increase, and the larger value wins: from
        // 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000. The null pointer
        // allocates storage without filling it.
        if (bytes > b.capacity) {
            b.capacity = std::max<GLsizeiptr>(bytes, 2 * b.capacity);
            glBufferData(GL_ARRAY_BUFFER, b.capacity, nullptr, GL_STREAM_DRAW);
        }
        if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, m_data->m_bytes);
        m_drawBuffer = b.name;
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, bytes, m_data->m_bytes, GL_STATIC_DRAW);
        m_drawBuffer = m_buffer;
    }
    // GL has copied the bytes by the time the calls above return, so another buffer may take the
    // block at once.
    m_data->m_inUse = false;
    m_data = nullptr;
}

void Vbo::bind() { glBindBuffer(GL_ARRAY_BUFFER, m_drawBuffer); }

// Call `bind` first: with a buffer bound, GL takes the pointer argument as a byte offset into it.
// For first vertex 4 and stride 28 the base is 112, so the attribute at offset 20 starts at 132.
void Vbo::setAttribPointers(int firstVertex) {
    const size_t base = size_t(firstVertex) * size_t(m_stride);
    for (const Attribute& a : m_attributes) {
        if (a.location < 0) continue;  // the shader lacks it; GL would reject the call
        glVertexAttribPointer(GLuint(a.location), a.count, a.type, a.normalised ? GL_TRUE : GL_FALSE, m_stride,
                              reinterpret_cast<const void*>(base + size_t(a.offset)));
    }
}

bool isPlainQuad(const MainVertex vertices[4]) {
    for (int i = 0; i < 4; ++i) {
        const uint8_t* scale = vertices[i].colorScale;
        const uint8_t* add = vertices[i].colorAdd;
        // The AND is 255 only if all four bytes are 255, and the OR is 0 only if all four are 0,
        // so one differing bit in any corner makes the quad not plain.
        if ((scale[0] & scale[1] & scale[2] & scale[3]) != 255 || (add[0] | add[1] | add[2] | add[3]) != 0)
            return false;
    }
    return true;
}

void plainCornersOf(const MainVertex vertices[4], PlainVertex out[4]) {
    for (int i = 0; i < 4; ++i) {
        const MainVertex& v = vertices[i];
        out[i] = PlainVertex{v.x, v.y, v.z, v.u, v.v};
    }
}

// Undoes `plainCornersOf` exactly only when the four original vertices shared their colours.
void mainVerticesOf(const PlainVertex corners[4], const uint8_t colorScale[4], const uint8_t colorAdd[4],
                    MainVertex out[4]) {
    for (int i = 0; i < 4; ++i) {
        const PlainVertex& c = corners[i];
        MainVertex& v = out[i];
        v.x = c.x;
        v.y = c.y;
        v.z = c.z;
        std::memcpy(v.colorScale, colorScale, sizeof v.colorScale);
        std::memcpy(v.colorAdd, colorAdd, sizeof v.colorAdd);
        v.u = c.u;
        v.v = c.v;
    }
}

// These are real addresses, so no buffer may be bound to GL_ARRAY_BUFFER, or GL would read them as
// offsets; `upload` leaves its buffer bound. Growing the block before the draw would leave the
// pointers dangling.
void Vbo::setClientAttribPointers(int firstVertex) {
    if (!m_data) {
        engError("A vertex buffer without a data block was drawn from client memory: its attributes stay as they were");
        return;
    }
    const size_t base = size_t(firstVertex) * size_t(m_stride);
    for (const Attribute& a : m_attributes) {
        if (a.location < 0) continue;  // the shader lacks it; GL would reject the call
        glVertexAttribPointer(GLuint(a.location), a.count, a.type, a.normalised ? GL_TRUE : GL_FALSE, m_stride,
                              m_data->m_bytes + base + size_t(a.offset));
    }
}

void Vbo::releaseData() {
    if (!m_data) return;
    m_data->m_inUse = false;
    m_data = nullptr;
}

// The order of the adders must match the fields of `MainVertex`, because `vertices()` casts the
// raw bytes to that type. Attributes without a location still add to the stride, so writing stays
// within the layout.
MainShaderVbo::MainShaderVbo() {
    const Shader* shader = g_renderManager ? g_renderManager->m_mainShader.get() : nullptr;
    // Without locations every attribute is skipped: the buffer fills but draws nothing.
    if (!shader) engError("A main-shader vertex buffer was made before the main shader: it draws nothing");
    auto location = [shader](int i) { return shader ? shader->attributeLocation(i) : -1; };
    addFloat3(location(0));
    addUByte4Norm(location(1));
    addUByte4Norm(location(2));
    addFloat2(location(3));
}

// Position and texture coordinates, 12 + 8 bytes, must likewise match `PlainVertex`.
PlainQuadVbo::PlainQuadVbo(const Shader& program) {
    addFloat3(program.attributeLocation(0));
    addFloat2(program.attributeLocation(1));
}
