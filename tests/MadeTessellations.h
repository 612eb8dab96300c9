#pragma once
// The sample movies' tessellations a test process has made so far. A fixture
// that imports the sample art into a scratch cache of its own starts that
// cache as a copy of them and hands back what its import made: the import then
// reads them as the game's next start reads its cache, and only the first
// import of a run tessellates a movie. Tessellating every movie again for each
// test was most of such a test's time under the sanitizers.

#include "fs/FsTestSupport.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace madetessellations {

inline ScratchFolder& folder() {
    static ScratchFolder made;
    return made;
}

// Copies what `to` lacks of the files below `from`; a file left out costs a
// tessellation, nothing more.
inline void copyMissingFiles(const std::string& from, const std::string& to) {
    namespace stdfs = std::filesystem;
    std::error_code ignored;
    stdfs::copy(from, to, stdfs::copy_options::recursive | stdfs::copy_options::skip_existing, ignored);
}

}  // namespace madetessellations

/// Fills a scratch tessellation cache, before the import, with what earlier
/// imports of this process made.
inline void seedSwfCache(const std::string& cacheFolder) {
    madetessellations::copyMissingFiles(madetessellations::folder().path(), cacheFolder);
}

/// Keeps what an import made in a scratch tessellation cache for the later ones.
inline void keepSwfCache(const std::string& cacheFolder) {
    madetessellations::copyMissingFiles(cacheFolder, madetessellations::folder().path());
}
