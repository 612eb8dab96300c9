// libFuzzer target for the SWF tessellation cache reader: whatever the bytes,
// decoding either refuses them or gives shapes whose every index names one of
// their vertices, and which encode to bytes that decode to the same again.

#include "swf/SwfCache.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SwfCacheData cache;
    std::string why;
    if (!decodeSwfCache(data, size, cache, why)) {
        if (!cache.scales.empty() || !cache.shapes.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& s : cache.shapes) {
        for (const auto& list : s.second.triangles) {
            if (list.size() % 3 != 0) __builtin_trap();
            for (unsigned i : list)
                if (i >= s.second.vertices.size()) __builtin_trap();
        }
    }
    const std::vector<uint8_t> bytes = encodeSwfCache(cache);
    SwfCacheData again;
    if (!decodeSwfCache(bytes.data(), bytes.size(), again, why)) __builtin_trap();
    if (again.shapes.size() != cache.shapes.size() || encodeSwfCache(again) != bytes) __builtin_trap();
    return 0;
}
