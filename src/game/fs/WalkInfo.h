#pragma once
/// The descriptor of a directory walk: what to call for each file met, and
/// for each folder the callback that says how that folder is walked.

#include <functional>
#include <string>

namespace fs {

struct WalkInfo {
    using FileFn = std::function<void(const std::string& name)>;
    using FolderFn = std::function<WalkInfo(const std::string& name)>;

    WalkInfo(FileFn file, FolderFn folder) : fileFn(std::move(file)), folderFn(std::move(folder)) {}
    /// Information with no callbacks: only useful with skip set.
    explicit WalkInfo(bool skipIt) : skip(skipIt) {}

    FileFn fileFn;      ///< called once per file, with its bare name
    FolderFn folderFn;  ///< called once per folder; its result governs that folder's walk
    bool skip = false;  ///< true: the folder this belongs to is not walked at all
};

/// One glob result: the folder relative to the globbed one, beginning and
/// ending with "/", and the file name.
struct GlobRet {
    std::string folder;
    std::string name;
};

}  // namespace fs
