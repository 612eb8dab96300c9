// The demo level's SWF art, as the game reads it: the windmill and its
// animation are found by name, every shape closes, and the spin plays
// through the source at 60 frames per second.

#include "LogCapture.h"
#include "render/AnimPlayParams.h"
#include "swf/CoSwfSource.h"
#include "swf/Swf.h"
#include "swf/SwfShape.h"
#include "swf/SwfSprite.h"
#include "swf/SwfTessellator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

TEST(SwfSampleArtTest, TheWindmillReadsWhole) {
    resetSwfRegistriesForTests();
    LogCapture log("swfLoad");
    std::ifstream in(std::string(TARNWING_SOURCE_DIR) + "/data/assets/swf/windmill.swf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    StrongPtr<Swf> swf(new Swf);
    swf->loadFromMemory("/swf/windmill.swf", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    SwfSprite* windmill = findSwfSprite("/windmill");
    ASSERT_NE(windmill, nullptr);
    ASSERT_EQ(windmill->anims.count("spin"), 1u);
    EXPECT_EQ(windmill->anims["spin"]->frames.size(), 24u);
    windmill->propagateScale();
    for (const StrongPtr<SwfChar>& c : swf->characters) {
        if (!c || c->kind != SwfChar::kShape) continue;
        auto* shape = static_cast<SwfShape*>(c.get());
        tessellateSwfShape(swf.get(), shape);
        EXPECT_FALSE(shape->failed) << "shape " << shape->id;
        for (const std::vector<unsigned>& t : shape->triangles) EXPECT_FALSE(t.empty()) << "shape " << shape->id;
    }
    EXPECT_TRUE(log.lines().empty());

    CoSwfSource source;
    source.setSprite(windmill);
    AnimPlayRequest spin("spin");
    source.playAnim(spin.params());
    for (int k = 0; k < 30; ++k) source.update(1.0f / 60.0f);
    EXPECT_EQ(source.frameIndex(), 6);
    resetSwfRegistriesForTests();
}

}  // namespace
