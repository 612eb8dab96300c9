// libFuzzer target for the XML depth scan: whatever the bytes, the parser
// must never build an element deeper than the scan counted, or a document the
// scan lets through could still nest the parser past the stack.

#include "fs/XmlDepth.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

size_t treeDepth(const TiXmlNode* node) {
    size_t deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToElement()) deepest = std::max(deepest, 1 + treeDepth(child));
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As the file system hands documents over: up to the first zero byte,
    // followed by zero bytes.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::min(text.size(), text.find('\0')));
    text.append(4, '\0');
    const size_t depth = fs::xmlElementDepth(text.c_str(), fs::kMaxXmlDepth);
    if (depth > fs::kMaxXmlDepth) return 0;  // refused: never parsed
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    if (treeDepth(&doc) > depth) __builtin_trap();
    return 0;
}
