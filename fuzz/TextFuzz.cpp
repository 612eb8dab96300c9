// libFuzzer target for text: any bytes, taken as UTF-8 text, must decode
// step by step without reading past their end, measure to finite sizes in a
// real font, and word-wrap in a spooling text into a text that reveals
// whole code points. Needs the DejaVu fonts under /usr/share/fonts.

#include "core/Log.h"
#include "core/Utf8.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/WoThinker.h"
#include "platform/MessageBox.h"
#include "render/CoSpoolingText.h"
#include "render/CoTextRender.h"
#include "render/Font.h"
#include "render/FontFace.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Log lines would pile up in the start-up buffer without a sink.
struct DropLog : LogImpl {
    void write(const char*, const char*) override {}
};

Font* font() {
    static Font* f = [] {
        setBoxAnswerForTest(BoxAnswer::Retry);
        setLogImpl(StrongPtr<LogImpl>(new DropLog));
        fs::mount("/assets/fonts", new fs::MountImplFopen("/usr/share/fonts/truetype/dejavu/"));
        return FontFace::findFont("/fonts/DejaVuSans.ttf", 16, true, false, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), 0);
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t i = 0; i < text.size();) {
        const size_t before = i;
        utf8NextCodePoint(text, i);
        if (i <= before || i > text.size()) std::abort();
    }
    Font* f = font();
    if (!f) std::abort();  // the fonts are part of the set-up
    const Vec2 ink = f->measure(text, false), all = f->measure(text, true);
    if (!std::isfinite(ink.x()) || ink.x() < 0 || all.x() < ink.x()) std::abort();

    // The spooling text's wrap, on an object of its own.
    static StrongPtr<Env> env(new Env());
    StrongPtr<GameObject> o(new GameObject());
    o->m_envDir = env->m_rootDir.get();
    StrongPtr<CoTextRender> render(new CoTextRender());
    render->setFont(f);
    o->setComponent(CoTextRender::typeName(), render.get());
    StrongPtr<CoSpoolingText> spool(new CoSpoolingText());
    o->setComponent(CoSpoolingText::typeName(), spool.get());
    o->start();
    spool->setText(text);
    spool->m_textSpeed = 1000;
    for (int step = 0; step < 4 && !spool->m_finished; ++step) spool->update(float(size % 7 + 1) / 60);
    const std::string& shown = render->getText();
    if (shown.size() > spool->wrappedText().size() || spool->wrappedText().compare(0, shown.size(), shown) != 0) {
        std::abort();
    }
    o->kill();
    // As a frame's think does: the dead object leaves the environment and its
    // thinker list, so a long run measures the text code, not a growing heap.
    env->think(0);
    if (!env->m_objects.empty() || env->getThinker()->size() != 0) std::abort();
    return 0;
}
