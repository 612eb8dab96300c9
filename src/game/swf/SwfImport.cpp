#include "swf/SwfImport.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"
#include "object/CoTempl.h"
#include "object/GoTempl.h"
#include "object/PropertyCodec.h"
#include "swf/Swf.h"
#include "swf/SwfShape.h"
#include "swf/SwfSprite.h"
#include "swf/SwfTemplContext.h"
#include "swf/SwfTessellator.h"

#include <tinyxml.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

const char kOutputFolder[] = "/objects/swf";

// The sprites' base templates belong to the import's template tree: it is
// kept until the next import so that they stay whole.
StrongPtr<TemplDir>& baseTemplTree() {
    static StrongPtr<TemplDir> tree;
    return tree;
}

// The value of a "swfRender" property as the template and then its ancestors
// set it, the template's own first; `fallback` when none sets it.
template <class T>
T renderSetting(GoTempl& templ, const std::string& property, T fallback) {
    CoTempl* own = templ.getComponentTempl("swfRender");
    if (!own || !own->hasProperty(property)) return fallback;
    std::vector<CoTempl*> chain;
    templ.findCoTempls("swfRender", chain);
    for (const CoTempl* t : chain) {
        if (!t->hasOwnProperty(property)) continue;
        if (const T* value = t->get<T>(property)) return *value;
    }
    return fallback;
}

TiXmlElement* appendChild(TiXmlElement& parent, const char* name) {
    return parent.InsertEndChild(TiXmlElement(name))->ToElement();
}

// Writes the template of an exported sprite that has a base template.
void generateTempl(const SwfTemplContext& context, SwfSprite& sprite) {
    GoTempl& base = *sprite.templ;
    TiXmlElement* go = appendChild(context.folderNode(sprite).gos(), "go");
    go->SetAttribute("name", sprite.shortName);
    go->SetAttribute("templs", base.getPath());

    const float scale = renderSetting(base, "scale", 1.0f);
    const bool instanceable = renderSetting(base, "instanceable", false);

    appendChild(*go, "placement");
    appendChild(*appendChild(*go, "swfSource"), "sprite")->InsertEndChild(TiXmlText(sprite.name));

    // The art is tessellated finely enough for the largest scale any template shows it at.
    sprite.displayScale = std::max(sprite.displayScale, scale);
    sprite.propagateScale();
    sprite.instanceable = instanceable;

    if (sprite.frames.empty()) return;
    int autoNames = 0;
    for (const SwfFrameAction& place : sprite.frames[0]) {
        if (place.remove) continue;
        SwfSprite* child = asSwfSprite(sprite.swf->character(place.characterId));
        if (!child || !child->templ) continue;
        const std::string name =
            place.instanceName.empty() ? formatString("auto%05d", autoNames++) : place.instanceName;
        TiXmlElement* nested = appendChild(*go, "go");
        nested->SetAttribute("name", name);
        nested->SetAttribute("templs", "/swf" + child->name);
        TiXmlElement* offset = appendChild(*appendChild(*nested, "placement"), "childOffset");
        // SWF space is twips; the template's scale takes the offset to the object's units.
        Mat3 m = place.hasMatrix ? place.matrix : Mat3::identity();
        m(0, 2) *= scale;
        m(1, 2) *= scale;
        PropertyCodec<Mat3>::write(*offset, m);
    }
}

// Tessellates every shape of a movie that had no fresh cache and writes its cache.
void tessellateAndCache(Swf& swf) {
    // Shapes take the scale of the sprites that show them, whether or not a
    // template shows those sprites: a shape tessellated here is never redone
    // when drawn.
    for (const StrongPtr<SwfChar>& c : swf.characters)
        if (c && c->kind == SwfChar::kSprite) c->propagateScale();
    for (const StrongPtr<SwfChar>& c : swf.characters) {
        if (!c || c->kind != SwfChar::kShape) continue;
        SwfShape* shape = static_cast<SwfShape*>(c.get());
        logText("tesing", formatString("scale %f", shape->displayScale * 1000.0f).c_str());
        tessellateSwfShape(&swf, shape);
        shape->tessellated = true;
    }
    for (const StrongPtr<SwfChar>& c : swf.characters) {
        SwfSprite* sprite = asSwfSprite(c.get());
        if (!sprite || !sprite->templ) continue;
        sprite->referenced = true;
        sprite->markReferenced();
    }
    // A read-only data tree costs the next start a tessellation, nothing more.
    fs::ReportToLog toLog;
    if (!swf.writeCache())
        logText("error", formatString("The tessellation cache of %s could not be written", swf.name).c_str());
}

void importMovie(const SwfTemplContext& context, const std::string& path) {
    StrongPtr<Swf> swf = Swf::get(path);
    std::vector<SwfSprite*> exported;
    for (const auto& e : swf->exports)
        if (SwfSprite* sprite = asSwfSprite(swf->character(e.second))) exported.push_back(sprite);
    // Every base template first: a parent nests only children that have one.
    for (SwfSprite* sprite : exported) sprite->templ = context.findBaseTempl(*sprite);
    for (SwfSprite* sprite : exported)
        if (sprite->templ) generateTempl(context, *sprite);
    if (swf->cacheMissing) tessellateAndCache(*swf);
}

// Lists the ".xml" files below the output folder.
fs::WalkInfo outputWalk(const std::string& folder, std::vector<std::string>* found) {
    return fs::WalkInfo(
        [folder, found](const std::string& name) {
            if (endsWith(name, ".xml")) found->push_back(kOutputFolder + folder + name);
        },
        [folder, found](const std::string& name) { return outputWalk(folder + name + "/", found); });
}

fs::WalkInfo movieWalk(const SwfTemplContext& context, const std::string& folder) {
    return fs::WalkInfo(
        [context, folder](const std::string& name) {
            if (endsWith(name, ".swf")) importMovie(context, folder + name);
        },
        [context, folder](const std::string& name) { return movieWalk(context, folder + name + "/"); });
}

}  // namespace

void importSwfAssets() {
    std::vector<std::string> oldOutput;
    fs::walk(kOutputFolder, outputWalk("/", &oldOutput));
    std::set<std::string> written;
    {
        SwfTemplContext context;
        baseTemplTree() = context.templTree;
        fs::walk("/assets/", movieWalk(context, "/"));
        context.root->collectFileNames(written);
        // The nodes write their files as the last copy of the context goes.
    }
    // Old output is cleared after the new is in place, so that files that
    // come out the same need not be written again.
    for (const std::string& path : oldOutput)
        if (!written.count(path)) fs::remove(path);
}
