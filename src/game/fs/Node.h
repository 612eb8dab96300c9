#pragma once
/// One named node of the virtual file system's tree. Mounts hang on nodes and
/// serve everything below them; an alias makes a node the child of a second
/// parent. Nodes are only ever created, never removed.

#include "core/RefCounted.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs {

/// Virtual paths separate their parts with "/" or "\".
bool isPathSeparator(char c);
/// The parts of a virtual path between separators, in order; empty parts dropped.
std::vector<std::string> splitFsPath(const std::string& path);

class MountImpl;

class Node : public RefCounted {
public:
    Node(Node* parent, const std::string& name);
    ~Node() override;

    /// Walks `path` ("/" and "\" both separate) from this node. Returns the
    /// deepest node reached and the rest of the path below it, unchanged from
    /// the first unmatched component on. With `create` every component becomes
    /// a node, so the rest is empty.
    std::pair<Node*, std::string> resolve(const std::string& path, bool create);

    /// Names on the parent links from just below `ancestor` down to this node,
    /// joined by "/"; empty when this is the ancestor. From the root it is the
    /// canonical path.
    std::string relativePath(const Node* ancestor) const;

    std::map<std::string, StrongPtr<Node>> m_children;  ///< ascending byte order
    StrongPtr<MountImpl> m_mount;                       ///< mount placed here, or null
    WeakPtr<Node> m_parent;                             ///< creating parent; empty at the root
    std::string m_name;                                 ///< creating name; empty at the root
};

/// The one root of the tree, made on first use with the error mount.
Node* rootNode();

/// Drops the root and with it every node and mount (fs::resetForTests).
void resetRootForTests();

/// The node's own mount, else that of the nearest node on its parent links.
MountImpl* findMount(Node* node);

}  // namespace fs
