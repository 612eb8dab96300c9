#pragma once
/// How deep the XML parser (TinyXML 2.6) would nest on a text, found without
/// recursing through it. The parser recurses once per element level, so a
/// document nested tens of thousands deep overflows the stack inside it; such
/// a document must be refused before the parser sees it.
///
/// The scan follows the parser's own reading of the bytes (comments, CDATA,
/// declarations, quoted attribute values, entities, UTF-8 sequences), so that
/// no text can hide an element level from it: every element the parser would
/// enter, the scan counts.

#include <cstddef>

namespace fs {

/// Documents nested deeper than this are refused as malformed.
constexpr size_t kMaxXmlDepth = 256;

/// The deepest element nesting the parser would reach on `text` (zero
/// terminated, line ends already normalised to "\n"; followed by at least
/// three more zero bytes, as the parser may step that far past the end),
/// counting no further than limit + 1. A root element alone is depth 1.
size_t xmlElementDepth(const char* text, size_t limit);

}  // namespace fs
