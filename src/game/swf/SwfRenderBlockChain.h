#pragma once
/// The drawable blocks of a character or of a sprite's frame. Built by the
/// drawing code on first use; here only its ownership is fixed.

#include "core/RefCounted.h"

class SwfRenderBlockChain : public RefCounted {
public:
    ~SwfRenderBlockChain() override = default;
};
