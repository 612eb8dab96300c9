// libFuzzer target for the pack reader: any bytes given as a pack file must
// give either a readable pack or a clean report, never a crash. A pack that
// reads must also take a new file and read back sound after its update.

#include "core/Log.h"
#include "fs/FileSystem.h"
#include "fs/MountImplPack.h"
#include "platform/MessageBox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string g_path;

void removeTemp() { unlink(g_path.c_str()); }

void readEverything(const std::string& root) {
    std::vector<std::string> files;
    std::function<fs::WalkInfo(std::string)> info = [&](std::string prefix) {
        return fs::WalkInfo([&files, prefix](const std::string& n) { files.push_back(prefix + n); },
                            [&info, prefix](const std::string& n) { return info(prefix + n + "/"); });
    };
    fs::walk(root, info(root + "/"));
    std::vector<char> buf(4096);
    for (const std::string& f : files) {
        fs::modTime(f);
        StrongPtr<fs::File> file = fs::open(fs::OpenOpts(f));
        if (!file) __builtin_trap();  // listed but not readable
        int size = file->size();
        int total = 0;
        while (int n = file->read(buf.data(), static_cast<int>(buf.size()))) total += n;
        if (total != size) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Reports are expected by the thousand; a sink that drops them keeps them
    // from piling up and the fuzzer's own output readable.
    setLogImpl(StrongPtr<LogImpl>(new LogImpl()));
    // A damaged pack is reported; answering Retry lets the run go on, as a player would.
    setBoxAnswerForTest(BoxAnswer::Retry);
    // Packs sync to the disk on every update; memory-backed files keep runs fast.
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    setenv("TMPDIR", folder.c_str(), 1);
    std::string name = folder + "/tarnwing-fuzz-XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd >= 0) close(fd);
    g_path = name;
    std::atexit(removeTemp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    fs::resetForTests();
    StrongPtr<fs::MountImplPack> pack(new fs::MountImplPack(g_path));
    fs::mount("/p", pack.get());
    readEverything("/p");
    if (!pack->damage().empty()) return 0;

    if (!pack->setFrozen(false)) return 0;
    fs::OpenOpts w("/p/added/file.bin");
    w.read = false;
    if (StrongPtr<fs::File> out = fs::open(w)) {
        out->writeAll("added", 5);
        out->close();
    }
    if (!pack->writeToc()) return 0;
    pack = nullptr;
    fs::resetForTests();
    StrongPtr<fs::MountImplPack> again(new fs::MountImplPack(g_path));
    if (!again->damage().empty()) __builtin_trap();  // our own update must read back
    fs::mount("/q", again.get());
    readEverything("/q");
    fs::resetForTests();
    return 0;
}
