/*
 * Runs the game without its own frame loop, for fuzz targets, and changes XML inputs while keeping
 * them well formed. startGame comes first: it sets the scratch and object folders that the path
 * helpers return and mounts them for the game. The play functions then work on whatever
 * g_currentEnv holds, advancing it through frame. The save check reads back through the same mount
 * the game writes to. Mutation stands apart from all this: it parses the input, changes one thing
 * in the tree and prints it back, or hands the raw bytes to libFuzzer.
 */
#include "GameFuzzSupport.h"

#include "app/ComponentRegistration.h"
#include "app/GameServices.h"
#include "app/Startup.h"
#include "core/Log.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "fs/FileSystem.h"
#include "fs/FileWriter.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "ship/contracts/BattlePhase.h"
#include "swf/SwfImport.h"

#include <tinyxml.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// libFuzzer's own mutation of a byte buffer.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace gamefuzz {

namespace fsys = std::filesystem;

namespace {

const float kDt = 1.0f / 60.0f;
// Up to this many frames for the battle's intro to hand over to the battle.
const int kIntroFrames = 300;

fsys::path g_scratch;
fsys::path g_objects;

// Only what would end the game is worth a line: the rest of the log is the
// game reporting bad input, as it should, on every run.
struct QuietSink : LogImpl {
    // Text on channels other than engError is dropped here.
    void write(const char* channel, const char* text) override {
        if (std::string(channel) == "engError") std::fprintf(stderr, "[engError] %s\n", text);
    }
};

}  // namespace

bool startGame(bool copyObjects) {
    registerAllComponents();
    installServices(gameServicesForTests());
    setLogImpl(StrongPtr<LogImpl>(new QuietSink));

    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tarnwing-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_scratch = pattern;
    // Registered after g_scratch was constructed, so at exit it runs before that path is
    // destroyed. The error code overload keeps a failed removal from throwing during exit.
    std::atexit([] {
        std::error_code ignored;
        fsys::remove_all(g_scratch, ignored);
    });
    g_objects = fsys::path(TARNWING_SOURCE_DIR) / "data" / "objects";
    if (copyObjects) {
        std::error_code error;
        // A failed copy makes startGame return false; the scratch folder is still removed by the
        // exit handler.
        fsys::copy(g_objects, g_scratch / "objects", fsys::copy_options::recursive, error);
        if (error) return false;
        g_objects = g_scratch / "objects";
    }
    fs::mount("/objects", new fs::MountImplFopen(g_objects.string()));
    fs::mount("/assets/swf", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets/swf"));
    for (const char* folder : {"swfTempls", "swfCache", "save"}) fsys::create_directories(g_scratch / folder);
    // Though its path lies inside /objects, this mount has its own folder in scratch, apart from
    // the source tree.
    fs::mount("/objects/swf", new fs::MountImplFopen((g_scratch / "swfTempls").string()));
    fs::mount("/swfCache", new fs::MountImplFopen((g_scratch / "swfCache").string()));
    fs::mount("/save", new fs::MountImplFopen(saveFolder().string()));
    // A file at objects/playerData/objects.xml in the save folder is thereby also reached as
    // /objects/save/playerData/objects.xml.
    fs::alias("/objects/save", "/save/objects");
    mountFonts();
    importSwfAssets();
    return true;
}

fsys::path saveFolder() { return g_scratch / "save"; }

void clearSaveFolder() {
    fsys::remove_all(saveFolder());
    fsys::create_directories(saveFolder());
}

const fsys::path& objectsFolder() { return g_objects; }

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readBytes(const fsys::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fsys::path& path, const std::string& bytes) {
    fsys::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the function returns. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

void checkSavedXmlParses() {
    for (const auto& entry : fsys::recursive_directory_iterator(saveFolder())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        const std::string relative = fsys::relative(entry.path(), saveFolder()).string();
        // The search covers the whole relative path, so files inside a folder with .broken in its
        // name are skipped too.
        if (relative.find(".broken") != std::string::npos) continue;
        TiXmlDocument doc;
        if (!fs::loadXml(doc, "/save/" + relative)) {
            std::fprintf(stderr, "the game saved %s, which does not parse\n", relative.c_str());
            __builtin_trap();
        }
    }
}

void frame(void (*readInput)()) {
    fs::finishWrites();
    gameFrame();
    if (readInput) readInput();
    // Looked up only now, because the game's frame or the input may have changed the running
    // environment.
    if (Env* env = g_currentEnv.get()) {
        env->think(kDt);
        env->stepWorlds(kDt);
        // Time moves on after think and physics, so both see the time at which the frame began.
        env->m_time += kDt;
    }
    // Landing the writes here lets a caller inspect the save folder as soon as a frame returns.
    fs::drainWrites();
}

void enterLevel(int index, int frames, void (*readInput)()) {
    gameFrame();
    // Without a running game no level is loaded, yet the frames below still run.
    if (CoGame* game = g_currentEnv ? findCoGame(*g_currentEnv) : nullptr) game->loadLevel(index, true);
    for (int i = 0; i < frames; ++i) frame(readInput);
}

void playBattle(int frames, void (*readInput)()) {
    if (Env* env = g_currentEnv.get()) {
        if (!isBattleIntroStarted(env)) directorSetState(env, "battleIntro");
    }
    // Stops early once the battle begins or the environment goes; the battle frames that follow
    // run in either case.
    for (int i = 0; i < kIntroFrames && g_currentEnv && !isBattleStarted(g_currentEnv.get()); ++i) frame(readInput);
    for (int i = 0; i < frames; ++i) frame(readInput);
}

void leaveForLevelSelect(void (*readInput)()) {
    if (CoGame* game = g_currentEnv ? findCoGame(*g_currentEnv) : nullptr) game->showLevelSelect(true);
    frame(readInput);
    frame(readInput);
    endCurrentLevel();
}

namespace {

// Values that tend to find the edges of what a reader takes.
const char* const kValues[] = {"",
                               "0",
                               "-1",
                               "1e38",
                               "-1e38",
                               "nan",
                               "inf",
                               "1e-45",
                               "2147483648",
                               "-2147483649",
                               "abc",
                               "1, 2",
                               "0, 0, 0, 0",
                               "true",
                               "/",
                               "..",
                               "/no/such/thing",
                               "  7  ",
                               "1,",
                               ",,"};
const size_t kValueCount = sizeof(kValues) / sizeof(kValues[0]);

// Depth first, each parent before its children, so the first element collected is the document's
// root. The pointers belong to the tree and dangle once their node is removed.
void collect(TiXmlNode* node, std::vector<TiXmlElement*>& elements, std::vector<TiXmlText*>& texts) {
    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (TiXmlElement* element = child->ToElement()) {
            elements.push_back(element);
            collect(element, elements, texts);
        } else if (TiXmlText* text = child->ToText()) {
            texts.push_back(text);
        }
    }
}

// A node counts as inside itself.
bool contains(const TiXmlNode* outer, const TiXmlNode* inner) {
    for (const TiXmlNode* node = inner; node; node = node->Parent())
        if (node == outer) return true;
    return false;
}

// One change that keeps the document well formed; false when none was made.
bool mutateDocument(TiXmlDocument& doc, std::mt19937& rng) {
    std::vector<TiXmlElement*> elements;
    std::vector<TiXmlText*> texts;
    collect(&doc, elements, texts);
    // With the root alone there is nothing that may be removed, moved or renamed.
    if (elements.size() < 2) return false;
    const auto pick = [&rng](size_t n) { return size_t(rng() % n); };
    // With 5 elements, pick(4) gives 0 to 3, hence indices 1 to 4.
    TiXmlElement* element = elements[1 + pick(elements.size() - 1)];  // never the root
    switch (rng() % 7) {
    case 0:
    case 1: {  // a value becomes an edge case, or changes a few bytes
        if (texts.empty()) return false;
        TiXmlText* text = texts[pick(texts.size())];
        if (rng() % 2) {
            text->SetValue(kValues[pick(kValueCount)]);
        } else {
            std::string value = text->ValueStr();
            // Eight spare bytes let the value grow: "100" is passed with size 3 and limit 11, then
            // cut to the length returned. They also give an empty value a buffer to point into.
            value.resize(value.size() + 8);
            value.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(&value[0]), value.size() - 8, value.size()));
            text->SetValue(value);
        }
        return true;
    }
    case 2: {  // an attribute takes another attribute's value, or an edge case
        TiXmlAttribute* attribute = element->FirstAttribute();
        if (!attribute) return false;
        const TiXmlElement* other = elements[pick(elements.size())];
        const TiXmlAttribute* from = other->FirstAttribute();
        attribute->SetValue(from && rng() % 2 ? from->ValueStr() : std::string(kValues[pick(kValueCount)]));
        return true;
    }
    case 3:  // an element goes
        // RemoveChild deletes the node, so element must not be used afterwards.
        return element->Parent()->RemoveChild(element);
    case 4:  // an element is doubled
        return element->Parent()->InsertAfterChild(element, *element) != nullptr;
    case 5: {  // an element moves into another
        TiXmlElement* into = elements[pick(elements.size())];
        // Moving an element into itself or a descendant would put the copy inside the subtree that
        // is then deleted, losing both.
        if (contains(element, into)) return false;
        // InsertEndChild adds a copy with all its children, so the original has to be removed
        // after it, not before.
        into->InsertEndChild(*element);
        return element->Parent()->RemoveChild(element);
    }
    default:  // an element takes another's name
        element->SetValue(elements[pick(elements.size())]->ValueStr());
        return true;
    }
}

}  // namespace

size_t mutateXml(uint8_t* data, size_t size, size_t maxSize, unsigned seed, size_t offset) {
    std::mt19937 rng(seed);
    // About three in four inputs longer than offset try the tree mutation.
    if (size > offset && rng() % 4 != 0) {
        // The input has no terminating zero, which Parse needs, so it is copied into a string
        // first.
        std::string text(reinterpret_cast<const char*>(data) + offset, size - offset);
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        if (!doc.Error() && mutateDocument(doc, rng)) {
            TiXmlPrinter printer;
            doc.Accept(&printer);
            const std::string& out = printer.Str();
            // With offset 4 and maxSize 100, a printed document of 97 bytes does not fit. As data
            // is written only below, the fallback then still starts from the unchanged input.
            if (offset + out.size() <= maxSize) {
                std::memcpy(data + offset, out.data(), out.size());
                return offset + out.size();
            }
        }
    }
    // Covers the whole buffer, so the bytes before offset may change here as well.
    return LLVMFuzzerMutate(data, size, maxSize);
}

}  // namespace gamefuzz
