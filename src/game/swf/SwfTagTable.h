#pragma once
/// The tag dispatch tables: for each of the 1024 tag codes, the handler that
/// reads it (null: the tag is skipped by its length) and its name. Both are
/// filled on first use with every handler of the SWF code.

#include <array>
#include <initializer_list>
#include <string>

class SwfReader;

using SwfTagHandler = void (*)(SwfReader&);

const std::array<SwfTagHandler, 1024>& swfTagHandlers();
const std::array<std::string, 1024>& swfTagNames();

/// Stores the handler and the name at each of the codes.
void registerSwfTagHandler(std::initializer_list<int> codes, const char* name, SwfTagHandler handler);
