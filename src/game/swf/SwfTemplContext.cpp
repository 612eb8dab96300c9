/*
 * Keeps two trees that are searched by sprite name: nodes that hold an XML document of generated
 * templates for one folder, and the template directories in which a sprite's base template is
 * looked up. The node tree reaches the disk when it is torn down: a node saves its own
 * `objects.xml` as it is destroyed, then lets go of its children.
 */
#include "swf/SwfTemplContext.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "engine/TextLines.h"
#include "fs/FileSystem.h"
#include "swf/SwfSprite.h"

#include <tinyxml.h>

#include <vector>

namespace {

// The folder parts of a sprite name: every part but the last.
std::vector<std::string> folderParts(const std::string& spriteName) {
    std::vector<std::string> parts;
    splitPath(spriteName, parts);
    if (!parts.empty()) parts.pop_back();
    return parts;
}

}  // namespace

SwfTemplContext::Node::Node(const std::string& folderPath) : document(new TiXmlDocument), path(folderPath) {
    // `gos` dereferences the root element, so the document must have one from the start.
    document->InsertEndChild(TiXmlElement("gos"));
}

SwfTemplContext::Node::~Node() {
    save();
    document.reset();
    // Name order: the map's own teardown order is not defined.
    for (auto& entry : children) entry.second = nullptr;
}

void SwfTemplContext::Node::save() const {
    TiXmlPrinter printer;
    document->Accept(&printer);
    const std::string text = printer.Str();
    // Most starts generate what the last one wrote: leaving the file alone
    // saves a synced write per folder.
    std::string old;
    if (readWholeFile(fileName(), old) && old == text) return;
    // A read-only or full data tree must not stop the game: the old file stays.
    fs::ReportToLog toLog;
    fs::OpenOpts opts(fileName());
    opts.read = false;
    StrongPtr<fs::File> file = fs::open(opts);
    const bool wrote = file && file->writeAll(text.data(), static_cast<int>(text.size()));
    // The file is closed even after a failed write, and the result counts as well, since an error
    // may surface only here.
    const bool closed = file && file->close();
    if (!wrote || !closed)
        logText("error", formatString("The generated templates %s could not be written", fileName()).c_str());
}

std::string SwfTemplContext::Node::fileName() const { return path + "/objects.xml"; }

void SwfTemplContext::Node::collectFileNames(std::set<std::string>& out) const {
    out.insert(fileName());
    for (const auto& entry : children) entry.second->collectFileNames(out);
}

SwfTemplContext::Node* SwfTemplContext::Node::child(const std::string& name) {
    // Asking for a name creates its node, and with it a file to be saved on teardown, even if
    // nothing is added to the document.
    StrongPtr<Node>& node = children[name];
    if (!node) node = new Node(path + "/" + name);
    return node.get();
}

TiXmlElement& SwfTemplContext::Node::gos() { return *document->RootElement(); }

SwfTemplContext::SwfTemplContext() : root(new Node("/objects/swf")), templTree(new TemplDir) {
    templTree->open("/objects/");
}

GoTempl* SwfTemplContext::findBaseTempl(const SwfSprite& sprite) const {
    TemplDir* dir = templTree.get();
    // Goes down as far as folders exist, then climbs back to the top. Within a folder the sprite's
    // short name wins over `default`, but a `default` close by beats the exact name further up.
    for (const std::string& part : folderParts("/swfBases" + sprite.name)) {
        TemplDir* next = dir->childDir(part);
        if (!next) break;
        dir = next;
    }
    for (; dir; dir = dir->m_parentDir) {
        const auto& templates = dir->templates();
        auto found = templates.find(sprite.shortName);
        if (found == templates.end()) found = templates.find("default");
        if (found != templates.end()) return found->second.get();
    }
    return nullptr;
}

SwfTemplContext::Node& SwfTemplContext::folderNode(const SwfSprite& sprite) const {
    Node* node = root.get();
    // Missing folders are added on the way; a sprite with an empty name gets the root node.
    for (const std::string& part : folderParts(sprite.name)) node = node->child(part);
    return *node;
}
