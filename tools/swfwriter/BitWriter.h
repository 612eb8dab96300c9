#pragma once
/// Little-endian byte and bit writer for SWF records. Bit fields go most
/// significant bit first into the current byte; every byte-aligned write first
/// pads the partly written byte with zero bits, as the format lays records out.

#include <cstdint>
#include <string>

namespace swfw {

class BitWriter {
public:
    /// n unsigned bits (0 to 32); the value must fit.
    void ub(int nbits, uint32_t value);
    /// n signed bits, two's complement; the value must fit.
    void sb(int nbits, int32_t value);
    /// Pads the current byte with zero bits.
    void align();

    void ui8(uint32_t value);
    void ui16(uint32_t value);
    void ui32(uint32_t value);
    /// The text and its terminating zero byte.
    void string(const std::string& text);
    /// One to five bytes, seven bits each, low bits first.
    void encodedU32(uint32_t value);
    void bytes(const std::string& raw);

    /// The bytes written so far, padded to a whole byte.
    const std::string& data();

    /// Fewest bits that hold the unsigned value (0 for 0).
    static int unsignedBits(uint32_t value);
    /// Fewest bits that hold the signed value in two's complement (0 for 0).
    static int signedBits(int32_t value);

private:
    std::string m_out;
    uint32_t m_bitValue = 0;
    int m_bitCount = 0;
};

}  // namespace swfw
