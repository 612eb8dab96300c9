// The save's printing of a TinyXML document into memory. TinyXML prints
// through fprintf, one call per tag, attribute and indent; a ship's save
// prints thousands of them each drop. This printer writes the same bytes
// straight into one string: same indentation, line breaks, entity encoding,
// quoting and byte-order mark as `TiXmlDocument::SaveFile`.

#include "fs/FileSystem.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace fs {

namespace {

// TinyXML keeps whether a document was read with a UTF-8 byte-order mark
// (and so writes one) private. The names in an explicit instantiation are
// not access-checked, which lets this one hand out the member's address.
bool TiXmlDocument::*xmlBomFlag();
template <bool TiXmlDocument::*Member>
struct XmlBomFlagAccess {
    friend bool TiXmlDocument::*xmlBomFlag() { return Member; }
};
template struct XmlBomFlagAccess<&TiXmlDocument::useMicrosoftBOM>;

// Printed with "%s" by TinyXML: up to the first NUL.
void xmlAppendCString(std::string& out, const std::string& text) { out.append(text.c_str()); }

void xmlAppendIndent(std::string& out, int depth) {
    for (int i = 0; i < depth; ++i) out.append("    ", 4);
}

// TinyXML's entity encoding: the five XML entities, bytes below 32 as "&#xNN;".
void xmlAppendEncoded(std::string& out, const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out.append("&amp;", 5); break;
        case '<': out.append("&lt;", 4); break;
        case '>': out.append("&gt;", 4); break;
        case '"': out.append("&quot;", 6); break;
        case '\'': out.append("&apos;", 6); break;
        default:
            if (c < 32) {
                const char escaped[6] = {'&', '#', 'x', kHex[c >> 4], kHex[c & 15], ';'};
                out.append(escaped, 6);
            } else {
                out.push_back(ch);
            }
        }
    }
}

void xmlAppendNode(std::string& out, const TiXmlNode& node, int depth);

void xmlAppendAttribute(std::string& out, const TiXmlAttribute& attribute) {
    xmlAppendEncoded(out, attribute.NameTStr());
    const std::string& value = attribute.ValueStr();
    const char quote = value.find('"') == std::string::npos ? '"' : '\'';
    out.push_back('=');
    out.push_back(quote);
    xmlAppendEncoded(out, value);
    out.push_back(quote);
}

void xmlAppendElement(std::string& out, const TiXmlElement& element, int depth) {
    xmlAppendIndent(out, depth);
    out.push_back('<');
    xmlAppendCString(out, element.ValueStr());
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
        out.push_back(' ');
        xmlAppendAttribute(out, *a);
    }
    const TiXmlNode* first = element.FirstChild();
    if (!first) {
        out.append(" />", 3);
        return;
    }
    out.push_back('>');
    if (first == element.LastChild() && first->ToText()) {
        xmlAppendNode(out, *first, depth + 1);
    } else {
        for (const TiXmlNode* child = first; child; child = child->NextSibling()) {
            if (!child->ToText()) out.push_back('\n');
            xmlAppendNode(out, *child, depth + 1);
        }
        out.push_back('\n');
        xmlAppendIndent(out, depth);
    }
    out.append("</", 2);
    xmlAppendCString(out, element.ValueStr());
    out.push_back('>');
}

void xmlAppendText(std::string& out, const TiXmlText& text, int depth) {
    if (!text.CDATA()) {
        xmlAppendEncoded(out, text.ValueStr());
        return;
    }
    out.push_back('\n');
    xmlAppendIndent(out, depth);
    out.append("<![CDATA[", 9);
    xmlAppendCString(out, text.ValueStr());
    out.append("]]>\n", 4);
}

void xmlAppendDeclarationPart(std::string& out, const char* name, const char* value) {
    if (!*value) return;
    out.append(name);
    out.append("=\"", 2);
    out.append(value);
    out.append("\" ", 2);
}

void xmlAppendNode(std::string& out, const TiXmlNode& node, int depth) {
    switch (node.Type()) {
    case TiXmlNode::TINYXML_ELEMENT: xmlAppendElement(out, *node.ToElement(), depth); break;
    case TiXmlNode::TINYXML_TEXT: xmlAppendText(out, *node.ToText(), depth); break;
    case TiXmlNode::TINYXML_COMMENT:
        xmlAppendIndent(out, depth);
        out.append("<!--", 4);
        xmlAppendCString(out, node.ValueStr());
        out.append("-->", 3);
        break;
    case TiXmlNode::TINYXML_UNKNOWN:
        xmlAppendIndent(out, depth);
        out.push_back('<');
        xmlAppendCString(out, node.ValueStr());
        out.push_back('>');
        break;
    case TiXmlNode::TINYXML_DECLARATION: {
        const TiXmlDeclaration& declaration = *node.ToDeclaration();
        out.append("<?xml ", 6);
        xmlAppendDeclarationPart(out, "version", declaration.Version());
        xmlAppendDeclarationPart(out, "encoding", declaration.Encoding());
        xmlAppendDeclarationPart(out, "standalone", declaration.Standalone());
        out.append("?>", 2);
        break;
    }
    default:
        // A document nested in a document is not something TinyXML builds.
        break;
    }
}

}  // namespace

bool printXml(const TiXmlDocument& doc, std::string& bytes) {
    // The last print's length: the next one of the same document is about as long.
    thread_local size_t lastLength = 0;
    bytes.clear();
    try {
        bytes.reserve(lastLength + lastLength / 8 + 256);
        if (doc.*xmlBomFlag()) bytes.append("\xef\xbb\xbf", 3);
        for (const TiXmlNode* node = doc.FirstChild(); node; node = node->NextSibling()) {
            xmlAppendNode(bytes, *node, 0);
            bytes.push_back('\n');
        }
    } catch (const std::bad_alloc&) {
        bytes.clear();
        bytes.shrink_to_fit();
        return false;
    }
    lastLength = bytes.size();
    return true;
}

}  // namespace fs
