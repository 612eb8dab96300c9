/*
 * Builds render blocks on demand; a null result is retried next call.
 */
#include "swf/SwfChar.h"

SwfChar::~SwfChar() = default;

StrongPtr<SwfRenderBlockChain> SwfChar::ensureRenderBlocks() {
    if (!renderBlocks) renderBlocks = buildRenderBlocks();
    return renderBlocks;
}
