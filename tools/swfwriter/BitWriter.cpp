/*
 * Packs bit fields and little-endian integers into one growing byte string. Bits collect in a
 * partial byte that ub appends once it holds eight; the byte-level writes flush it through align
 * first, so fields and whole bytes can be mixed in call order. Values that do not fit throw.
 */
#include "BitWriter.h"

#include <stdexcept>

namespace swfw {

void BitWriter::ub(int nbits, uint32_t value) {
    if (nbits < 0 || nbits > 32) throw std::invalid_argument("bit field wider than 32 bits");
    // The 32-bit case skips the shift, which would be undefined at full width.
    if (nbits < 32 && (value >> nbits) != 0) throw std::invalid_argument("value does not fit its bit field");
    for (int bit = nbits - 1; bit >= 0; --bit) {
        m_bitValue = (m_bitValue << 1) | ((value >> bit) & 1u);
        if (++m_bitCount == 8) {
            m_out.push_back(static_cast<char>(m_bitValue));
            m_bitValue = 0;
            m_bitCount = 0;
        }
    }
}

void BitWriter::sb(int nbits, int32_t value) {
    if (signedBits(value) > nbits) throw std::invalid_argument("value does not fit its signed bit field");
    // Clears the sign extension, which ub would reject as too wide: -3 in 4 bits becomes 13
    // (1101).
    const uint32_t mask = nbits == 32 ? 0xffffffffu : ((1u << nbits) - 1u);
    ub(nbits, static_cast<uint32_t>(value) & mask);
}

void BitWriter::align() {
    if (m_bitCount > 0) ub(8 - m_bitCount, 0);
}

void BitWriter::ui8(uint32_t value) {
    if (value > 0xff) throw std::invalid_argument("UI8 out of range");
    align();
    m_out.push_back(static_cast<char>(value));
}

void BitWriter::ui16(uint32_t value) {
    if (value > 0xffff) throw std::invalid_argument("UI16 out of range");
    ui8(value & 0xff);
    ui8(value >> 8);
}

void BitWriter::ui32(uint32_t value) {
    ui16(value & 0xffff);
    ui16(value >> 16);
}

void BitWriter::string(const std::string& text) {
    if (text.find('\0') != std::string::npos) throw std::invalid_argument("string holds a zero byte");
    align();
    m_out += text;
    m_out.push_back('\0');
}

void BitWriter::encodedU32(uint32_t value) {
    align();
    // The body runs at least once, so 0 still writes one byte; 300 gives 0xAC, 0x02.
    do {
        uint32_t byte = value & 0x7f;
        value >>= 7;
        if (value != 0) byte |= 0x80;
        m_out.push_back(static_cast<char>(byte));
    } while (value != 0);
}

void BitWriter::bytes(const std::string& raw) {
    align();
    m_out += raw;
}

const std::string& BitWriter::data() {
    // Padding here means a later bit field starts on a new byte.
    align();
    return m_out;
}

int BitWriter::unsignedBits(uint32_t value) {
    int n = 0;
    while (value != 0) {
        ++n;
        value >>= 1;
    }
    return n;
}

int BitWriter::signedBits(int32_t value) {
    if (value == 0) return 0;
    // One sign bit above the magnitude bits of the value (or of its complement).
    const uint32_t magnitude = value < 0 ? ~static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // So 4 needs 4 bits, -4 needs 3 and -1 just one.
    return unsignedBits(magnitude) + 1;
}

}  // namespace swfw
