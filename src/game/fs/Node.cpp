/*
 * Keeps the tree of named nodes that virtual paths are walked through and finds the mount that
 * serves a node. resolve turns a path into the deepest node reached and a leftover; findMount
 * climbs from a node to the nearest mount.
 */
#include "fs/Node.h"

#include "fs/MountImpl.h"

namespace fs {

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

// "/a//b\c/" gives a, b and c: repeated, leading and trailing separators add nothing. ".." is kept
// as an ordinary name.
std::vector<std::string> splitFsPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = pos;
        while (end < path.size() && !isPathSeparator(path[end])) ++end;
        if (end > pos) parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

Node::Node(Node* parent, const std::string& name) : m_parent(parent), m_name(name) {}

Node::~Node() = default;

// Without `create` the walk stops at the first missing child: if only a exists, "a/b/c.txt" gives
// node a and "b/c.txt". With it, missing nodes are made and the leftover is empty.
std::pair<Node*, std::string> Node::resolve(const std::string& path, bool create) {
    Node* node = this;
    size_t pos = 0;
    for (;;) {
        while (pos < path.size() && isPathSeparator(path[pos])) ++pos;
        if (pos == path.size()) return {node, std::string()};
        size_t end = pos;
        while (end < path.size() && !isPathSeparator(path[end])) ++end;
        std::string part = path.substr(pos, end - pos);
        auto it = node->m_children.find(part);
        if (it == node->m_children.end()) {
            if (!create) return {node, path.substr(pos)};
            StrongPtr<Node> child(new Node(node, part));
            it = node->m_children.emplace(part, child).first;
        }
        node = it->second.get();
        pos = end;
    }
}

// If `ancestor` is not above this node the climb never meets it, and the result is the path from
// the root.
std::string Node::relativePath(const Node* ancestor) const {
    std::string out;
    // The tree's root has no parent and no name of its own.
    for (const Node* n = this; n && n != ancestor && n->m_parent; n = n->m_parent.get()) {
        out = out.empty() ? n->m_name : n->m_name + "/" + out;
    }
    return out;
}

static StrongPtr<Node>& rootSlot() {
    static StrongPtr<Node> s_root;
    return s_root;
}

Node* rootNode() {
    StrongPtr<Node>& root = rootSlot();
    if (!root) {
        root = new Node(nullptr, std::string());
        root->m_mount = new MountImplError();
        root->m_mount->m_node = root.get();
    }
    return root.get();
}

void resetRootForTests() { rootSlot().reset(); }

// The climb ends at the root's error mount at the latest; a null node gets that one too.
MountImpl* findMount(Node* node) {
    for (Node* n = node; n; n = n->m_parent.get()) {
        if (n->m_mount) return n->m_mount.get();
    }
    return rootNode()->m_mount.get();
}

}  // namespace fs
