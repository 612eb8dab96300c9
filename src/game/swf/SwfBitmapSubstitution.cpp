#include "swf/SwfBitmapSubstitution.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "fs/FileSystem.h"
#include "object/CoTempl.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "render/CoSpriteRender.h"
#include "render/CoSpriteSource.h"
#include "render/Sprite.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "swf/Swf.h"
#include "swf/SwfSprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The templates that decide the object's values, the one applied last first.
// Every template of the object's chain calls the hook while it is applied;
// they all look at the whole chain, so that they agree.
std::vector<GoTempl*> decidingTempls(GoTempl& templ, GameObject& object) {
    GoTempl* root = &templ;
    if (GoTempl* own = object.getTempl(); own && own != &templ) {
        std::vector<GoTempl*> chain;
        own->collectParentTempls(chain);
        if (std::find(chain.begin(), chain.end(), &templ) != chain.end()) root = own;
    }
    std::vector<GoTempl*> out{root};
    root->collectParentTempls(out);
    return out;
}

// The value of the first template along the chain that sets the property, and that template.
template <class Kept>
const Kept* firstSet(const std::vector<GoTempl*>& chain, const std::string& tag, const std::string& property,
                     GoTempl** setBy = nullptr) {
    for (GoTempl* t : chain) {
        CoTempl* own = t->ownComponentTempl(tag);
        if (!own) continue;
        if (const Kept* value = own->get<Kept>(property)) {
            if (setBy) *setBy = t;
            return value;
        }
    }
    return nullptr;
}

// The "swfRender" values the object ends up with: the component's as it is
// now, then what the chain sets over it ("scaleV" over "scale" within one
// template, as the template applies them in that order).
struct RenderScale {
    float extra = 1.0f;
    float scaleX = 1.0f;
};

RenderScale renderScaleOf(const std::vector<GoTempl*>& chain, GameObject& object) {
    RenderScale out;
    if (auto* render = object.find<CoSwfRender>()) {
        out.extra = render->m_overrideExtraScale;
        out.scaleX = render->m_scale.x();
    }
    const std::string& tag = CoSwfRender::typeName();
    if (const float* extra = firstSet<float>(chain, tag, "swfOverrideExtraScale")) out.extra = *extra;
    for (GoTempl* t : chain) {
        CoTempl* own = t->ownComponentTempl(tag);
        if (!own) continue;
        if (const Vec2* scaleV = own->get<Vec2>("scaleV")) {
            out.scaleX = scaleV->x();
            break;
        }
        if (const float* scale = own->get<float>("scale")) {
            out.scaleX = *scale;
            break;
        }
    }
    return out;
}

// The component of class C on the object, made (with its install hooks run) when missing.
template <class C>
C* takeOrMake(GameObject& object) {
    if (auto* existing = object.find<C>()) return existing;
    StrongPtr<Component> made = C::MyDef::instance()->createComponent();
    object.setComponent(C::typeKey(), made.get());
    C::MyDef::instance()->runInstallHooks(object, *made);
    return static_cast<C*>(made.get());
}

// The bitmap at the sprite path, or null. No bitmap is the normal case, so a
// path not loaded yet is first tried without a report; a file that is there
// but cannot be used is reported by the loader (once: it remembers), and the
// SWF art then stands.
Sprite* findBitmap(const std::string& path) {
    auto cached = g_spriteCache.find(path);
    if (cached != g_spriteCache.end()) return cached->second.get();
    fs::OpenOpts opts("/assets" + path);
    opts.errorIfMissing = false;
    if (!fs::open(opts)) return nullptr;
    return Sprite::find(path);
}

}  // namespace

std::string swfBitmapPath(const std::string& spriteName) {
    // Every part between slashes must be a plain name, as for the names the loader takes.
    if (spriteName.empty() || spriteName[0] != '/' || !isSafeSwfExportName(spriteName)) return "";
    return kSwfBitmapFolder + spriteName + ".png";
}

float swfBitmapScale(float extraScale, float scaleX, const SwfSprite* sprite, std::string& problem) {
    problem.clear();
    float displayScale = SwfSprite::kDefaultDisplayScale;
    if (!sprite) {
        problem = formatString("the SWF sprite is not loaded; its bitmap is drawn at the default display scale %f",
                               displayScale);
    } else if (!(std::isfinite(sprite->displayScale) && sprite->displayScale > 0)) {
        problem = formatString(
            "the SWF sprite has the display scale %f; its bitmap is drawn at the default display "
            "scale %f",
            sprite->displayScale, displayScale);
    } else {
        displayScale = sprite->displayScale;
    }
    const float scale = extraScale * scaleX / displayScale;
    if (std::isfinite(scale)) return scale;
    problem = formatString("the bitmap would be drawn at the scale %f; it is drawn at 1", scale);
    return 1.0f;
}

bool substituteSwfBitmap(GoTempl& templ, GameObject& object) {
    const std::vector<GoTempl*> chain = decidingTempls(templ, object);
    GoTempl* namedBy = nullptr;
    const std::string* name = firstSet<std::string>(chain, CoSwfSource::typeName(), "sprite", &namedBy);
    if (!name || name->empty()) return false;
    // Each template of the chain with a "swfSource" asks; the one that names
    // the sprite speaks for all, so that a fault is reported once per object.
    const bool reports = namedBy == &templ;
    const std::string path = swfBitmapPath(*name);
    if (path.empty()) {
        if (reports)
            logLine("error", formatString("%s: the SWF sprite name %s cannot name a bitmap below /assets%s; the SWF "
                                          "art is kept",
                                          namedBy->sourceLocation(), *name, kSwfBitmapFolder)
                                 .c_str());
        return false;
    }
    Sprite* bitmap = findBitmap(path);
    if (!bitmap) return false;

    const RenderScale render = renderScaleOf(chain, object);
    std::string problem;
    const float scale = swfBitmapScale(render.extra, render.scaleX, findSwfSprite(*name), problem);
    if (reports && !problem.empty())
        logLine("error", formatString("%s: %s: %s", namedBy->sourceLocation(), *name, problem).c_str());
    takeOrMake<CoSpriteSource>(object)->setSprite(bitmap);
    takeOrMake<CoSpriteRender>(object)->setScale(scale);
    return true;
}
