/*
 * Walks a virtual folder by handing its entries to callbacks for files and folders. A path
 * resolves to a node and a remainder; the node's mount lists its entries there, then the child
 * nodes are walked in turn. The helpers that gather names are callbacks over this walk.
 */
#include "fs/FileSystem.h"

#include "fs/MountImpl.h"
#include "fs/Node.h"

namespace fs {

namespace {

void walkNode(Node* node, const std::string& rest, const WalkInfo& info) {
    if (info.skip) return;
    findMount(node)->list(node, info, rest.empty() ? std::string("/") : "/" + rest + "/");
    // A remainder such as "a/b" lies below the deepest node, so no child nodes belong to it.
    if (!rest.empty()) return;
    // Copy the children first: a callback may add nodes (an alias) while we walk.
    std::vector<std::pair<std::string, StrongPtr<Node>>> children(node->m_children.begin(), node->m_children.end());
    for (auto& [name, child] : children) {
        WalkInfo sub = info.folderFn(name);
        walkNode(child.get(), std::string(), sub);
    }
}

void globFile(const std::string& prefix, const std::string& extensions, std::vector<GlobRet>* results,
              const std::string& name) {
    if (extensions.empty()) {
        results->push_back(GlobRet{prefix, name});
        return;
    }
    size_t start = 0;
    while (start < extensions.size()) {
        // Searching from start + 1 steps over the piece's own dot: ".png.jpg" gives ".png", then
        // ".jpg". From start itself the loop would never advance.
        size_t end = extensions.find('.', start + 1);
        if (end == std::string::npos) end = extensions.size();
        size_t len = end - start;
        if (len <= name.size() && name.compare(name.size() - len, len, extensions, start, len) == 0) {
            results->push_back(GlobRet{prefix, name});
            return;
        }
        start = end;
    }
}

// Entering a folder builds new callbacks with a longer prefix, "/" then "/a/"; `results` must
// outlive the walk.
WalkInfo globInfo(const std::string& prefix, const std::string& extensions, std::vector<GlobRet>* results) {
    return WalkInfo([=](const std::string& name) { globFile(prefix, extensions, results, name); },
                    [=](const std::string& name) { return globInfo(prefix + name + "/", extensions, results); });
}

}  // namespace

void walk(const std::string& path, const WalkInfo& info) {
    if (!checkPath(path)) return;
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    auto [node, rest] = rootNode()->resolve(trimmed, false);
    walkNode(node, rest, info);
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    // Subfolders get a skipping WalkInfo, so their files are not listed.
    WalkInfo info([&names](const std::string& name) { names.push_back(name); },
                  [](const std::string&) { return WalkInfo(true); });
    walk(folder, info);
    return names;
}

// Appends to `results` without clearing it; prefixes are relative to `folder`.
void glob(const std::string& folder, const std::string& extensions, std::vector<GlobRet>& results) {
    walk(folder, globInfo("/", extensions, &results));
}

}  // namespace fs
