#include "core/Utf8.h"

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

uint32_t utf8NextCodePoint(const std::string& text, size_t& index) {
    const size_t size = text.size();
    if (index >= size) return 0;
    const unsigned char lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    int trailing;
    uint32_t value;
    // The second byte's range rules out overlong forms, surrogates and values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        ++index;  // a stray continuation byte or a lead byte no sequence starts with
        return kReplacementChar;
    }
    ++index;
    for (int i = 0; i < trailing; ++i) {
        if (index >= size) return kReplacementChar;  // cut off by the end of the text
        const unsigned char b = static_cast<unsigned char>(text[index]);
        const bool fits = i == 0 ? (b >= low && b <= high) : isContinuation(b);
        if (!fits) return kReplacementChar;  // the byte starts the next character
        value = (value << 6) | (b & 0x3F);
        ++index;
    }
    return value;
}

int utf8Length(const std::string& text) {
    int count = 0;
    size_t index = 0;
    while (index < text.size() && text[index] != '\0') {
        utf8NextCodePoint(text, index);
        ++count;
    }
    return count;
}
