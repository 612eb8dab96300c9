// libFuzzer target for the SWF reader: any bytes given as a SWF file must give
// a movie (perhaps empty) and a clean report, never a crash, a hang or a read
// outside the file. What does load must then be sound to use: display lists,
// layers, scales and referenced marks of every sprite.

#include "core/Log.h"
#include "platform/MessageBox.h"
#include "swf/Swf.h"
#include "swf/SwfShape.h"
#include "swf/SwfSprite.h"

#include <cstdint>
#include <cstdlib>

namespace {

void useSprite(SwfSprite& sprite) {
    sprite.countLayers();
    sprite.propagateScale();
    sprite.markReferenced();
    for (const auto& list : sprite.displayLists)
        for (const auto& entry : list)
            if (entry.first != entry.second->depth) __builtin_trap();  // an entry shows its own depth
}

void checkShape(const SwfShape& shape) {
    for (const SwfEdgePath& path : shape.paths) {
        if ((path.fill0 != 0) != (path.fill0Style != nullptr)) __builtin_trap();
        if ((path.fill1 != 0) != (path.fill1Style != nullptr)) __builtin_trap();
        if ((path.line != 0) != (path.lineStyle != nullptr)) __builtin_trap();
        if (path.points.size() < 2) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Reports are expected by the thousand; a sink that drops them keeps them
    // from piling up and the fuzzer's own output readable.
    setLogImpl(StrongPtr<LogImpl>(new LogImpl()));
    // An animation without its owner is reported; Retry goes on, as a player would.
    setBoxAnswerForTest(BoxAnswer::Retry);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        StrongPtr<Swf> swf(new Swf);
        swf->loadFromMemory("/fuzz.swf", data, size);
        for (const StrongPtr<SwfChar>& c : swf->characters) {
            if (!c) continue;
            if (c->kind == SwfChar::kSprite)
                useSprite(*static_cast<SwfSprite*>(c.get()));
            else
                checkShape(*static_cast<SwfShape*>(c.get()));
        }
    }
    resetSwfRegistriesForTests();
    return 0;
}
