#pragma once
// Shared by the file-system tests: a scratch folder on disk and a fixture that
// gives each test an empty virtual tree and collects what the file system reports.

#include "fs/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

/// The whole file at a path on disk; empty when it cannot be read.
inline std::string readDiskFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tarnwing-test-XXXXXX";
        if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string at(const std::string& rel) const { return m_path + "/" + rel; }

    void write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(at(rel)).parent_path());
        std::ofstream(at(rel), std::ios::binary) << bytes;
    }
    std::string read(const std::string& rel) const { return readDiskFile(at(rel)); }
    bool exists(const std::string& rel) const { return std::filesystem::exists(at(rel)); }
    /// Makes the file `extra` bytes longer without writing them (a sparse
    /// tail of zeros, which costs no disk): a file past 4 GiB whose size cut
    /// to 32 bits is its true contents.
    void growSparse(const std::string& rel, int64_t extra) const {
        std::filesystem::resize_file(at(rel), std::filesystem::file_size(at(rel)) + uint64_t(extra));
    }
    /// Names in one folder, sorted.
    std::vector<std::string> list(const std::string& rel) const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(at(rel))) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string m_path;
};

class FsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::resetForTests();
        fs::setErrorObserverForTests([this](const std::string& m) { m_errors.push_back(m); });
    }
    void TearDown() override {
        fs::setErrorObserverForTests(nullptr);
        fs::resetForTests();
    }

    /// The whole file at a virtual path, or "<missing>".
    static std::string readVirtual(const std::string& path) {
        fs::OpenOpts opts(path);
        opts.errorIfMissing = false;
        StrongPtr<fs::File> f = fs::open(opts);
        if (!f) return "<missing>";
        std::string out(static_cast<size_t>(f->size()), '\0');
        out.resize(static_cast<size_t>(f->readAll(&out[0], static_cast<int>(out.size()))));
        return out;
    }
    static bool writeVirtual(const std::string& path, const std::string& bytes) {
        fs::OpenOpts opts(path);
        opts.read = false;
        StrongPtr<fs::File> f = fs::open(opts);
        if (!f) return false;
        bool ok = f->writeAll(bytes.data(), static_cast<int>(bytes.size()));
        return f->close() && ok;
    }
    std::string errors() const {
        std::string all;
        for (auto& e : m_errors) all += e + "\n";
        return all;
    }

    std::vector<std::string> m_errors;
};
