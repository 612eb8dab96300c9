// The batcher with a real GL context: which draws share a command, what a
// flush issues and counts, the batch limits, solid-colour textures, vertex
// buffers and the main shader's build and failures.

#include "RenderTestSupport.h"

#include "LogCapture.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/ErrorCapture.h"
#include "render/RenderManager.h"
#include "render/Shader.h"
#include "render/Vbo.h"
#include "render/WoGraphical.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class RenderManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGlWindow(640, 360));
        rm().flush();
        rm().logStats();
    }
    static RenderManager& rm() { return *g_renderManager; }

    /// One quad's worth of vertices and indices into a command of that texture.
    static RenderCommand* drawQuad(unsigned texture, bool additive = false) {
        RenderCommand* cmd = rm().getCommand(texture, false, additive);
        const int base = rm().addVertices(cmd, 4);
        MainVertex* v = rm().vbo()->vertices() + base;
        for (int i = 0; i < 4; ++i)
            v[i] = MainVertex{0.001f * float(i & 1), 0.001f * float(i >> 1), 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0};
        for (int i : {0, 1, 2, 1, 3, 2}) rm().indices()->m_indices.push_back(uint16_t(base + i));
        cmd->count += 6;
        return cmd;
    }
};

TEST_F(RenderManagerTest, EqualDrawsInARowShareOneCommand) {
    const unsigned a = rm().m_whiteTexture, b = solidColorTexture(Vec4(1, 0, 0, 1));
    RenderCommand* first = drawQuad(a);
    EXPECT_EQ(drawQuad(a), first);
    EXPECT_EQ(first->count, 12);
    EXPECT_EQ(rm().numCommands(), 1);
    rm().flush();
    EXPECT_EQ(rm().m_dynCalls, 1);
    EXPECT_EQ(rm().m_polys, 4);

    // Another texture, or another blend, in between closes the command for good.
    drawQuad(a);
    drawQuad(b);
    drawQuad(a);
    drawQuad(a, true);
    EXPECT_EQ(rm().numCommands(), 4);
    // A record taken for a buffer of its own closes it too.
    RenderCommand* before = drawQuad(a);
    rm().allocCommand()->count = 0;
    EXPECT_NE(drawQuad(a), before);
    EXPECT_EQ(rm().numCommands(), 7);
    rm().flush();
    EXPECT_EQ(rm().m_calls, 1 + 6);  // the empty record costs no call
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderManagerTest, AnEmptyFrameIssuesNothingAndLeavesTheBatchEmpty) {
    rm().flush();
    EXPECT_EQ(rm().m_calls, 0);
    EXPECT_EQ(rm().m_polys, 0);
    EXPECT_EQ(rm().numCommands(), 0);
    drawQuad(rm().m_whiteTexture);
    rm().flush();
    EXPECT_EQ(rm().vbo()->vertexCount(), 0);
    EXPECT_TRUE(rm().indices()->m_indices.empty());
    EXPECT_FALSE(rm().vbo()->hasData());
}

TEST_F(RenderManagerTest, StatisticsAreLoggedAsPerFrameAverages) {
    LogCapture log;
    rm().m_calls = 6000;
    rm().m_dynCalls = 5000;
    rm().m_polys = 12345;
    rm().logStats();
    ASSERT_FALSE(log.lines("render").empty());
    EXPECT_EQ(log.lines("render").back(), "polys: 123 calls: 60 dyn calls: 50");
    EXPECT_EQ(rm().m_calls, 0);
}

// More vertices than 16-bit indices reach: the batch is issued early instead of wrapping.
TEST_F(RenderManagerTest, AFrameOfMoreThan65536VerticesNeverWrapsItsIndices) {
    const int quads = 20000;  // 80000 vertices
    for (int i = 0; i < quads; ++i) {
        drawQuad(rm().m_whiteTexture);
        const std::vector<uint16_t>& idx = rm().indices()->m_indices;
        ASSERT_LT(int(*std::max_element(idx.end() - 6, idx.end())), rm().vbo()->vertexCount());
        ASSERT_EQ(int(idx.back()), rm().vbo()->vertexCount() - 2);
    }
    rm().flush();
    EXPECT_EQ(rm().m_polys, quads * 2);
    EXPECT_EQ(rm().m_dynCalls, 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderManagerTest, MoreCommandsThanRecordsAreIssuedInOrderNotRefused) {
    const unsigned a = rm().m_whiteTexture, b = solidColorTexture(Vec4(0, 0, 1, 1));
    for (int i = 0; i < 2100; ++i) drawQuad(i % 2 ? a : b);
    EXPECT_LT(rm().numCommands(), RenderManager::kNumCommands);
    rm().flush();
    EXPECT_EQ(rm().m_calls, 2100);
    EXPECT_EQ(rm().m_polys, 4200);
}

TEST_F(RenderManagerTest, SolidColourTexturesAreMadeOncePerPackedColour) {
    const unsigned clamped = solidColorTexture(Vec4(1.5f, -0.2f, 0.5f, 1));
    EXPECT_EQ(solidColorTexture(Vec4(1, 0, 0.5f, 1)), clamped);
    EXPECT_NE(solidColorTexture(Vec4(1, 0, 0.6f, 1)), clamped);
    EXPECT_EQ(solidColorTexture(Vec4(1, 1, 1, 1)), rm().m_whiteTexture);
    // Bound by the maker: the cache knows, so a later bind of another name is not skipped.
    EXPECT_EQ(rm().m_boundTexture, solidColorTexture(Vec4(0.25f, 0.25f, 0.25f, 1)));
}

TEST_F(RenderManagerTest, ADeletedTextureLeavesNoStaleBinding) {
    unsigned first = 0;
    glGenTextures(1, &first);
    const unsigned name = first;
    rm().bindTexture(first);
    rm().deleteTexture(first);
    EXPECT_EQ(first, 0u);
    // GL may hand the freed name to the next texture made: the cache must not
    // claim it is still bound, or binding that new texture would be skipped.
    EXPECT_NE(rm().m_boundTexture, name);
}

// The draw transform is built term by term from a kept projection x view: it
// must give the very floats of the full product, and follow a projection or
// view changed between two calls.
TEST(DrawTransform, IsTheFullProductBitForBitAndFollowsTheViewAndProjection) {
    ensureRenderManager();
    RenderManager& manager = *g_renderManager;
    const Mat4 projectionBefore = manager.m_projection;
    struct Case {
        Mat4 projection;
        Mat4 view;
        Mat3 transform;
        float depth;
    } cases[] = {
        {orthoMatrix(0, 1920, 1080, 0, -1, 1), Mat4::identity(), Mat3::translation(Vec2(40, 77)), 0.0f},
        {orthoMatrix(0, 1920, 1080, 0, -1, 1), widenTransform(Mat3::scale(Vec2(0.37f, 0.37f))),
         Mat3::translation(Vec2(-3.3f, 1e5f)) * Mat3::rotation(0.7f), 0.0123f},
        {orthoMatrix(-7, 333, 0.5f, 901, -1, 1),
         widenTransform(Mat3::translation(Vec2(0.1f, -960)) * Mat3::scale(Vec2(1.7f, 1.7f))),
         Mat3::rotation(-2.9f) * Mat3::scale(Vec2(-1.25f, 3)), 0.4999f},
        {orthoMatrix(0, 1920, 1080, 0, -1, 1), widenTransform(Mat3::translation(Vec2(0.3f, 0.7f))),
         Mat3::translation(Vec2(1, 2)) * Mat3::rotation(3.0f), 1e-4f},
        // A turned view mixes x and y in every row, so the order of each sum shows.
        {orthoMatrix(0, 1920, 1080, 0, -1, 1),
         widenTransform(Mat3::rotation(0.3f) * Mat3::translation(Vec2(123.456f, -77.7f))),
         Mat3::translation(Vec2(1234.567f, 0.0031f)) * Mat3::rotation(1.1f), 0.3333f},
        {orthoMatrix(0, 1920, 1080, 0, -1, 1), widenTransform(Mat3::rotation(-0.77f) * Mat3::scale(Vec2(3.1f, 3.1f))),
         Mat3::translation(Vec2(-0.0007f, 98765.4f)), 0.7071f},
    };
    for (const Case& c : cases) {
        manager.m_projection = c.projection;
        manager.m_matrixStack.push_back(c.view);
        Mat4 depthShift = Mat4::identity();
        depthShift[14] = c.depth;
        const Mat4 full = c.projection * c.view * depthShift * widenTransform(c.transform);
        const Mat4 built = manager.drawTransform(c.transform, c.depth);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(built[i], full[i]) << "element " << i << " at depth " << c.depth;
        manager.m_matrixStack.pop_back();
    }
    manager.m_projection = projectionBefore;
}

TEST(Vbo, BlocksGrowByDoublingAndComeBackToThePool) {
    ASSERT_TRUE(openGlWindow(640, 360));
    // Hold buffers until one gets a block that has never grown.
    std::vector<StrongPtr<MainShaderVbo>> held;
    StrongPtr<MainShaderVbo> vbo;
    for (int i = 0; i < 8 && !vbo; ++i) {
        StrongPtr<MainShaderVbo> v(new MainShaderVbo());
        v->acquireData();
        if (v->dataBlock()->m_capacity == 0) {
            vbo = v;
        } else {
            held.push_back(v);
        }
    }
    ASSERT_TRUE(vbo);
    EXPECT_EQ(vbo->stride(), 28);
    vbo->reserve(4);
    EXPECT_EQ(vbo->dataBlock()->m_capacity, 224);
    vbo->data()[0] = 42;
    vbo->reserve(8);
    EXPECT_EQ(vbo->dataBlock()->m_capacity, 224);
    vbo->reserve(9);
    EXPECT_EQ(vbo->dataBlock()->m_capacity, 504);
    EXPECT_EQ(vbo->data()[0], 42);
    const VboData* block = vbo->dataBlock();
    vbo->upload(false);
    EXPECT_EQ(vbo->vertexCount(), 9);
    EXPECT_FALSE(block->m_inUse);
    for (auto& v : held) v->upload(false);

    // Two fillers take the first two free blocks; after both upload the first is free again.
    StrongPtr<MainShaderVbo> one(new MainShaderVbo()), two(new MainShaderVbo());
    one->acquireData();
    two->acquireData();
    const VboData* first = one->dataBlock();
    EXPECT_NE(first, two->dataBlock());
    one->upload(true);
    two->upload(true);
    StrongPtr<MainShaderVbo> three(new MainShaderVbo());
    three->acquireData();
    EXPECT_EQ(three->dataBlock(), first);
    three->upload(true);

    // A buffer drawn from client memory gives its block back without an upload, keeping its count.
    StrongPtr<MainShaderVbo> drawnInPlace(new MainShaderVbo());
    drawnInPlace->acquireData();
    const VboData* inPlaceBlock = drawnInPlace->dataBlock();
    drawnInPlace->reserve(4);
    drawnInPlace->releaseData();
    EXPECT_FALSE(inPlaceBlock->m_inUse);
    EXPECT_FALSE(drawnInPlace->hasData());
    EXPECT_EQ(drawnInPlace->vertexCount(), 4);
}

// Only 8 buffers can fill at once, and vertices go only into the frame's
// buffer through its own commands: the rest is refused with a report, and no
// one writes through a buffer that has no bytes.
TEST_F(RenderManagerTest, ANinthFillingBufferAndForeignCommandsAreRefused) {
    std::vector<StrongPtr<MainShaderVbo>> held;
    StrongPtr<MainShaderVbo> ninth;
    ErrorCapture errors;
    for (int i = 0; i < 9 && !ninth; ++i) {
        StrongPtr<MainShaderVbo> v(new MainShaderVbo());
        if (v->acquireData()) {
            held.push_back(v);
        } else {
            ninth = v;
        }
    }
    ASSERT_TRUE(ninth);
    EXPECT_EQ(held.size(), 8u);
    EXPECT_EQ(errors.errors().size(), 1u);
    EXPECT_FALSE(ninth->reserve(4));
    EXPECT_EQ(ninth->vertexCount(), 0);
    ninth->upload(true);
    EXPECT_EQ(errors.errors().size(), 3u);
    ninth->setClientAttribPointers(0);
    EXPECT_EQ(errors.errors().size(), 4u);

    // The frame's buffer finds no block either: there is nowhere to write.
    RenderCommand* cmd = rm().getCommand(rm().m_whiteTexture, false, false);
    EXPECT_EQ(rm().addVertices(cmd, 4), -1);
    for (auto& v : held) v->upload(true);

    RenderCommand* foreign = rm().allocCommand();
    *foreign = RenderCommand();
    EXPECT_EQ(rm().addVertices(foreign, 4), -1);
    RenderCommand* own = rm().getCommand(rm().m_whiteTexture, false, false);
    EXPECT_EQ(rm().addVertices(own, -1), -1);
    EXPECT_EQ(rm().addVertices(own, 4), 0);
    rm().flush();
}

// Shader sources written to a scratch folder mounted at "/shaders".
class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGlWindow(640, 360));
        // The main program's sources: a test that ran before may have reset the mounts.
        fs::mount("/assets", new fs::MountImplFopen(std::string(TARNWING_SOURCE_DIR) + "/data/assets"));
        m_dir = std::filesystem::temp_directory_path() / ("tarnwing-shader-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        fs::mount("/shaders", new fs::MountImplFopen(m_dir.string()));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(m_dir / name) << text; }
    static std::string source(const std::string& name) {
        std::ifstream in(std::string(TARNWING_SOURCE_DIR) + "/data/assets/shaders/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool contains(const std::vector<std::string>& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    std::filesystem::path m_dir;
};

const char* const kAttributes[] = {"vPos", "vColorScale", "vColorAdd", "vTexc0", nullptr};
const char* const kUniforms[] = {"tex0", "matrix", "colorScale", "colorAdd", nullptr};

TEST_F(ShaderTest, TheMainShaderCompilesAndFindsItsTables) {
    LogCapture log;
    StrongPtr<ShaderMain> shader(new ShaderMain());
    EXPECT_TRUE(shader->isUsable());
    const std::vector<std::string> startup = log.lines("startup");
    EXPECT_TRUE(contains(startup, "shader compile /assets/shaders/main.vert 1"));
    EXPECT_TRUE(contains(startup, "shader compile /assets/shaders/main.frag 1"));
    EXPECT_TRUE(contains(startup, "Compiled shader /assets/shaders/main.frag:"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(shader->attributeLocation(i), 0);
        EXPECT_GE(shader->uniformLocation(i), 0);
    }
    EXPECT_TRUE(log.lines("error").empty());
}

TEST_F(ShaderTest, AMissingUniformIsLoggedAndTheShaderStillWorks) {
    write("plain.vert", source("main.vert"));
    std::string frag = source("main.frag");
    frag.replace(frag.find("uniform vec4 colorAdd;"), 22, "");
    frag.replace(frag.find(" + colorAdd"), 11, "");
    write("plain.frag", frag);
    LogCapture log;
    StrongPtr<Shader> shader(new Shader("/shaders/plain", kAttributes, kUniforms));
    EXPECT_TRUE(shader->isUsable());
    EXPECT_EQ(shader->uniformLocation(3), -1);
    EXPECT_TRUE(contains(log.lines("error"), "Can't find shader uniform colorAdd in /shaders/plain"));
}

TEST_F(ShaderTest, BrokenOrMissingSourcesAreLoggedAndLeaveTheShaderUnusable) {
    write("broken.vert", source("main.vert"));
    write("broken.frag", "void main() { gl_FragColor = nonsense; }\n");
    LogCapture log;
    StrongPtr<Shader> broken(new Shader("/shaders/broken", kAttributes, kUniforms));
    EXPECT_FALSE(broken->isUsable());
    const std::vector<std::string> render = log.lines("render");
    EXPECT_TRUE(contains(render, "Could not compile shader /shaders/broken.frag:"));
    EXPECT_TRUE(contains(log.lines("startup"), "shader compile /shaders/broken.frag 0"));

    StrongPtr<Shader> missing(new Shader("/shaders/absent", kAttributes, kUniforms));
    EXPECT_FALSE(missing->isUsable());
    EXPECT_TRUE(contains(log.lines("render"), "Could not compile shader /shaders/absent.vert:"));
    EXPECT_TRUE(contains(log.lines("render"), "Can't find shader attribute vPos in /shaders/absent"));
}

// With an unusable main shader the game goes on: the frame is issued without draws.
TEST_F(ShaderTest, AnUnusableMainShaderDrawsNothingAndSaysSo) {
    write("broken.vert", "void main() { nonsense; }\n");
    write("broken.frag", source("main.frag"));
    StrongPtr<ShaderMain> good = g_renderManager->m_mainShader;
    LogCapture log;
    g_renderManager->m_mainShader = static_cast<ShaderMain*>(nullptr);
    StrongPtr<Shader> broken(new Shader("/shaders/broken", kAttributes, kUniforms));
    EXPECT_FALSE(broken->isUsable());
    // Stand the broken one in for the main shader's role through the manager's check.
    RenderCommand* cmd = g_renderManager->allocCommand();
    cmd->count = 3;
    cmd->indices = nullptr;
    cmd->vbo = nullptr;
    g_renderManager->flush();
    EXPECT_EQ(g_renderManager->m_calls, 0);
    EXPECT_TRUE(contains(log.lines("render"), "the main shader is not usable; nothing is drawn"));
    g_renderManager->m_mainShader = good;
}

// The main program's binary kept in a program cache: a later build loads it
// instead of compiling; a file that does not fit (damaged, foreign, of other
// sources) is logged, the sources are compiled as without a cache, and the
// file is written anew.
TEST_F(ShaderTest, TheProgramCacheLoadsItsBinaryAndFallsBackOnAnyMismatch) {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    const std::string cachePath = "/shaders/main.bin";
    const std::filesystem::path cacheFile = m_dir / "main.bin";
    auto compiled = [](const LogCapture& log) {
        return contains(log.lines("startup"), "shader compile /assets/shaders/main.frag 1");
    };
    auto fromCache = [](const LogCapture& log) {
        return contains(log.lines("startup"), "shader program /assets/shaders/main from the program cache");
    };
    {
        LogCapture log;
        StrongPtr<ShaderMain> first(new ShaderMain(cachePath));
        EXPECT_TRUE(first->isUsable());
        EXPECT_TRUE(compiled(log));
        EXPECT_FALSE(fromCache(log));
        EXPECT_TRUE(log.lines("error").empty());
    }
    if (formats <= 0) {
        // A driver without binaries (Mesa without its disk cache): nothing is kept, every build compiles.
        EXPECT_FALSE(std::filesystem::exists(cacheFile));
        GTEST_SKIP() << "the driver offers no program binary format";
    }
    ASSERT_TRUE(std::filesystem::exists(cacheFile));
    std::string good;
    {
        std::ifstream in(cacheFile, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(good.size(), 24u);
    {
        LogCapture log;
        StrongPtr<ShaderMain> cached(new ShaderMain(cachePath));
        EXPECT_TRUE(cached->isUsable());
        EXPECT_TRUE(fromCache(log));
        EXPECT_FALSE(compiled(log));
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(cached->attributeLocation(i), 0);
            EXPECT_GE(cached->uniformLocation(i), 0);
        }
    }

    auto flipped = [&good](size_t at) {
        std::string bytes = good;
        bytes[at] = char(bytes[at] ^ 0x5a);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"empty", "", "not a program cache of this version"},
        {"another format", "PNG\r\n" + good.substr(5), "not a program cache of this version"},
        {"another version", flipped(4), "not a program cache of this version"},
        {"cut short", good.substr(0, good.size() - 7), "the file is damaged"},
        {"trailing bytes", good + "xyz", "the file is damaged"},
        {"a length past the bound", flipped(23), "the file is damaged"},
        {"other sources or driver", flipped(9), "made from other sources or by another driver"},
        {"a binary the driver refuses", flipped(good.size() / 2 + 12), "the driver refuses the binary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(cacheFile, std::ios::binary | std::ios::trunc) << c.bytes;
        LogCapture log;
        StrongPtr<ShaderMain> shader(new ShaderMain(cachePath));
        EXPECT_TRUE(shader->isUsable());
        EXPECT_TRUE(compiled(log));
        EXPECT_FALSE(fromCache(log));
        EXPECT_TRUE(log.saw("startup", c.logged)) << c.logged;
        EXPECT_TRUE(log.lines("error").empty());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Written anew: the next build loads it.
        LogCapture again;
        StrongPtr<ShaderMain> next(new ShaderMain(cachePath));
        EXPECT_TRUE(next->isUsable());
        EXPECT_TRUE(fromCache(again));
    }
}

}  // namespace

TEST(DepthBias, HandsOutThenAdvances) {
    resetDepthBias();
    EXPECT_FLOAT_EQ(nextDepthBias(1), 0.0f);
    EXPECT_FLOAT_EQ(nextDepthBias(2), 0.0001f);
    EXPECT_FLOAT_EQ(nextDepthBias(0), 0.0003f);
    EXPECT_FLOAT_EQ(nextDepthBias(1), 0.0003f);
    resetDepthBias();
    EXPECT_FLOAT_EQ(nextDepthBias(5), 0.0f);
}
