#pragma once
/// `SwfTemplContext`: the state of one SWF import run. It holds the template
/// tree on "/objects/" in which base templates are looked up, and the output
/// tree of generated template files under "/objects/swf": one `Node` per
/// folder, each with an "objects.xml" document whose root element is "gos".
///
/// The context is a small value: copies share both members. When the last
/// copy goes, every node writes its document (replacing the file there): the
/// root first, then each child folder's subtree in name order. A node made on
/// the way to a template's folder writes its file too, holding an empty "gos"
/// when nothing went there. A file that cannot be written is logged on
/// "error" and the others are still written. Main thread only.

#include "core/RefCounted.h"
#include "object/TemplDir.h"

#include <map>
#include <memory>
#include <string>

class GoTempl;
class SwfSprite;
class TiXmlDocument;
class TiXmlElement;

class SwfTemplContext {
public:
    /// One output folder.
    class Node : public RefCounted {
    public:
        /// A node for the folder at the virtual path, holding an empty "gos".
        explicit Node(const std::string& folderPath);
        /// Saves the document to `path` + "/objects.xml", then releases the
        /// children in name order.
        ~Node() override;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        /// The child folder of that name, made when missing. The name must be
        /// one safe folder name (the loader refuses export names that are not).
        Node* child(const std::string& name);
        /// The document's "gos" element.
        TiXmlElement& gos();

        std::unique_ptr<TiXmlDocument> document;          ///< saved as `path` + "/objects.xml"
        std::map<std::string, StrongPtr<Node>> children;  ///< sub-folders by name
        std::string path;                                 ///< virtual folder path, no final "/"
    };

    /// Opens a template tree on "/objects/" and makes the root node for
    /// "/objects/swf".
    SwfTemplContext();

    /// The base template of the sprite: looked up from the template folder
    /// "/swfBases" followed by the folders of the sprite's name (as far down
    /// as they exist), then up through each parent to the root, taking the
    /// first template named like the sprite's short name, else "default".
    /// Null when no folder on the way holds either.
    GoTempl* findBaseTempl(const SwfSprite& sprite) const;
    /// The output node of the folder of the sprite's name (its name without
    /// the last part), made with the nodes on the way when missing.
    Node& folderNode(const SwfSprite& sprite) const;

    StrongPtr<Node> root;           ///< "/objects/swf"
    StrongPtr<TemplDir> templTree;  ///< opened on "/objects/" for this run only
};
