#pragma once
// Shared by the SWF pixel tests: an object that shows a sprite through the
// game's own components, and one frame of a graphical world read back.

#include "object/Env.h"
#include "object/EnvDir.h"
#include "render/CoAnimator.h"
#include "render/RenderManager.h"
#include "render/RenderTestSupport.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "swf/SwfSprite.h"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

/// A started object of the env at world `pos` showing the sprite at `scale`,
/// with an animator to play its animations.
inline StrongPtr<GameObject> makeSwfObject(Env& env, SwfSprite* sprite, const Vec2& pos, float scale) {
    StrongPtr<GameObject> o = makeLayered(nullptr, 0, pos);
    o->m_envDir = env.m_rootDir.get();
    StrongPtr<CoSwfSource> source(new CoSwfSource());
    source->setSprite(sprite);
    o->setComponent(CoSwfSource::typeName(), source.get());
    StrongPtr<CoAnimator> animator(new CoAnimator());
    animator->setSource(source.get());
    o->setComponent(CoAnimator::typeName(), animator.get());
    StrongPtr<CoSwfRender> render(new CoSwfRender());
    render->setScale(scale);
    o->setComponent(CoSwfRender::typeName(), render.get());
    o->start();
    return o;
}

/// Clears the window to grey 0.3, draws the space and returns the back
/// buffer's RGBA pixels, bottom row first.
inline std::vector<uint8_t> drawSwfFrame(WoGraphical& space, int width, int height) {
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    resetDepthBias();
    space.render(false);
    g_renderManager->flush();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
