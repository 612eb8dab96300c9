#pragma once
/// UTF-8 decoding for text that is drawn, measured and revealed one character
/// at a time. The decoder never reads past the end of the text: a sequence that
/// is cut off by the end, or that is not well-formed UTF-8 (a stray
/// continuation byte, an overlong form, a surrogate, a value above U+10FFFF),
/// decodes as `kReplacementChar`, consuming the lead byte and the continuation
/// bytes that belonged to it. Any thread; no state.

#include <cstddef>
#include <cstdint>
#include <string>

/// Stands for a malformed sequence.
constexpr uint32_t kReplacementChar = 0xFFFD;

/// The code point whose sequence starts at `index`; advances `index` past it.
/// At or beyond the end of the text: 0, and `index` is left as it is.
uint32_t utf8NextCodePoint(const std::string& text, size_t& index);

/// The number of code points before the first zero byte (or the end).
int utf8Length(const std::string& text);
