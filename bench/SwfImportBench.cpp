// The start-up SWF import over the sample movies (every ".swf" under the
// repository's data/assets, copied into a scratch tree with a "default" base
// template under "/swfBases", so that every exported sprite gets a template
// and all of its art is cached).
//   importColdCache: no cache files: every shape is tessellated and every
//     movie's cache written.
//   importWarmCache: fresh caches from an earlier run: the tessellations are
//     read back.
// The registries are emptied before every run, as a new program start has
// them. The warm import should be at least ten times faster than the cold one.
// Both parse every movie, which no cache saves; the two parts the cache trades
// are measured alone as well:
//   tessellateShapes: every shape of the movies tessellated at its display scale.
//   decodeCaches: the movies' cache files (already in memory) decoded and checked.

#include "core/Log.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "swf/Swf.h"
#include "swf/SwfCache.h"
#include "swf/SwfImport.h"
#include "swf/SwfShape.h"
#include "swf/SwfTessellator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

// Drops the log lines while it lives (the cold import logs one per shape),
// then puts the log back.
class QuietLog {
public:
    QuietLog() : m_previous(logImpl()) { setLogImpl(StrongPtr<LogImpl>(new Sink)); }
    ~QuietLog() { setLogImpl(m_previous); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    class Sink : public LogImpl {
        void write(const char*, const char*) override {}
    };
    StrongPtr<LogImpl> m_previous;
};

// A scratch data tree mounted as "/assets", "/objects", "/objects/swf" and
// "/swfCache"; removed with the object.
class ImportTree {
public:
    ImportTree() {
        std::string pattern = stdfs::temp_directory_path().string() + "/tarnwing-bench-XXXXXX";
        if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        const stdfs::path assets = stdfs::path(TARNWING_SOURCE_DIR) / "data" / "assets";
        for (const auto& e : stdfs::recursive_directory_iterator(assets)) {
            if (!e.is_regular_file() || e.path().extension() != ".swf") continue;
            const stdfs::path to = m_root / "assets" / stdfs::relative(e.path(), assets);
            stdfs::create_directories(to.parent_path());
            stdfs::copy_file(e.path(), to);
            ++m_movies;
        }
        stdfs::create_directories(m_root / "objects" / "swfBases");
        std::ofstream(m_root / "objects" / "swfBases" / "objects.xml")
            << "<gos><go name=\"default\" instance=\"false\"><swfRender><scale>0.05</scale></swfRender></go></gos>";
        for (const char* folder : {"swfTempls", "swfCache"}) stdfs::create_directories(m_root / folder);
        fs::resetForTests();
        fs::mount("/assets", new fs::MountImplFopen((m_root / "assets").string()));
        fs::mount("/objects", new fs::MountImplFopen((m_root / "objects").string()));
        fs::mount("/objects/swf", new fs::MountImplFopen((m_root / "swfTempls").string()));
        fs::mount("/swfCache", new fs::MountImplFopen((m_root / "swfCache").string()));
    }
    ~ImportTree() {
        resetSwfRegistriesForTests();
        fs::resetForTests();
        std::error_code ec;
        stdfs::remove_all(m_root, ec);
    }
    void removeCaches() const {
        stdfs::remove_all(m_root / "swfCache");
        stdfs::create_directories(m_root / "swfCache");
    }
    int movies() const { return m_movies; }
    /// The movies' paths below "/assets".
    std::vector<std::string> moviePaths() const {
        std::vector<fs::GlobRet> files;
        fs::glob("/assets", ".swf", files);
        std::vector<std::string> out;
        for (const fs::GlobRet& f : files) out.push_back(f.folder + f.name);
        return out;
    }
    /// The bytes of a movie's cache file.
    std::vector<uint8_t> cacheBytes(const std::string& moviePath) const {
        std::ifstream in(m_root / ("swfCache" + moviePath), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    stdfs::path m_root;
    int m_movies = 0;
};

void runImport(benchmark::State& state, bool warm) {
    QuietLog quiet;
    ImportTree tree;
    if (tree.movies() == 0) state.SkipWithError("no .swf files under data/assets");
    resetSwfRegistriesForTests();
    importSwfAssets();  // leaves fresh caches for the warm runs
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm) tree.removeCaches();
        resetSwfRegistriesForTests();
        state.ResumeTiming();
        importSwfAssets();
    }
    state.counters["movies"] = tree.movies();
}

void importColdCache(benchmark::State& state) { runImport(state, false); }
void importWarmCache(benchmark::State& state) { runImport(state, true); }

void tessellateShapes(benchmark::State& state) {
    QuietLog quiet;
    ImportTree tree;
    resetSwfRegistriesForTests();
    importSwfAssets();  // the display scales the templates ask for
    std::vector<StrongPtr<Swf>> movies;
    for (const std::string& path : tree.moviePaths()) movies.push_back(Swf::get(path));
    long shapes = 0;
    for (auto _ : state) {
        shapes = 0;
        for (const StrongPtr<Swf>& swf : movies)
            for (const StrongPtr<SwfChar>& c : swf->characters) {
                if (!c || c->kind != SwfChar::kShape) continue;
                tessellateSwfShape(swf.get(), static_cast<SwfShape*>(c.get()));
                ++shapes;
            }
    }
    state.counters["shapes"] = double(shapes);
}

void decodeCaches(benchmark::State& state) {
    QuietLog quiet;
    ImportTree tree;
    resetSwfRegistriesForTests();
    importSwfAssets();  // writes the caches
    std::vector<std::vector<uint8_t>> files;
    for (const std::string& path : tree.moviePaths()) files.push_back(tree.cacheBytes(path));
    for (auto _ : state) {
        for (const std::vector<uint8_t>& bytes : files) {
            SwfCacheData data;
            std::string why;
            if (!decodeSwfCache(bytes.data(), bytes.size(), data, why)) state.SkipWithError(why.c_str());
            benchmark::DoNotOptimize(data);
        }
    }
    state.counters["files"] = double(files.size());
}

}  // namespace

BENCHMARK(importColdCache)->Unit(benchmark::kMillisecond);
BENCHMARK(importWarmCache)->Unit(benchmark::kMillisecond);
BENCHMARK(tessellateShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeCaches)->Unit(benchmark::kMillisecond);
