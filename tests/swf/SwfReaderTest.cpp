// The reader's primitive reads: bit fields across bytes, the bit buffer rules,
// fixed point, RECT, MATRIX, CXFORMWITHALPHA, EncodedU32 and strings, and that
// no read passes the end of what it may read.

#include "SwfTestSupport.h"
#include "swf/SwfReader.h"

#include <climits>

namespace {

// Each test lays a SwfReader over a few bytes and checks the values it returns, and often where it
// stands afterwards. Bytes are either spelled out as literals or made by the test writer through
// bits(). over() keeps bytes, Swf and reader in the fixture and replaces all three at each call,
// so a test must finish with one reader before asking for the next.
class SwfReaderTest : public SwfTest {
protected:
    SwfReader& over(const std::string& bytes) {
        // The reader gets a pointer into the string, so the bytes are copied to a member first;
        // the argument is often a temporary that dies with the calling statement.
        m_bytes = bytes;
        m_swf = new Swf;
        m_swf->name = "/primitives.swf";
        m_reader.reset(new SwfReader(m_swf.get(), reinterpret_cast<const uint8_t*>(m_bytes.data()), m_bytes.size()));
        return *m_reader;
    }
    // A plain function pointer takes only lambdas without captures. The result is whole bytes, so
    // more bytes can be appended behind it.
    static std::string bits(void (*write)(swfw::BitWriter&)) {
        swfw::BitWriter w;
        write(w);
        return w.data();
    }

    std::string m_bytes;
    StrongPtr<Swf> m_swf;
    // Declared last so that it is destroyed first, before the bytes and the Swf it was given.
    std::unique_ptr<SwfReader> m_reader;
};

TEST_F(SwfReaderTest, BitFieldsRunAcrossBytesAndByteReadsStartAfterAPartlyReadByte) {
    SwfReader& r = over(std::string("\xB3\x40\x7E", 3));  // 1011 0011, 0100 0000, 0111 1110
    EXPECT_EQ(r.readUB(3), 5u);                           // 101
    // The top bit is set, so the value is 9 - 16 = -7.
    EXPECT_EQ(r.readSB(4), -7);                           // 1001
    EXPECT_EQ(r.readUB(3), 5u);                           // 1 | 01
    EXPECT_EQ(r.readUI8(), 0x7Eu);                        // the rest of the second byte is dropped
    EXPECT_TRUE(r.ok());
}

TEST_F(SwfReaderTest, SignedFieldsExtendTheirTopBit) {
    struct Case {
        std::string bytes;
        int bits;
        int32_t expected;
    };
    // Widths 0 and 32 are the edges: shifting a 32-bit value by 32 is undefined in C++, so sign
    // extension must handle them apart. In the last case the top 31 bits are all ones, giving -1,
    // and the final 0 bit stays unread.
    const Case cases[] = {
        {std::string("\x00", 1), 0, 0},
        {std::string("\x80", 1), 1, -1},
        {std::string("\x40", 1), 2, 1},
        {std::string("\xC0", 1), 2, -1},
        {std::string("\x7F\xFF\xFF\xFF", 4), 32, INT_MAX},
        {std::string("\x80\x00\x00\x00", 4), 32, INT_MIN},
        {std::string("\xFF\xFF\xFF\xFE", 4), 31, -1},
    };
    for (const Case& c : cases) {
        SwfReader& r = over(c.bytes);
        EXPECT_EQ(r.readSB(c.bits), c.expected) << c.bits << " bits";
    }
    EXPECT_EQ(over(std::string("\xFF\xFF\xFF\xFF", 4)).readUB(32), 0xFFFFFFFFu);
}

TEST_F(SwfReaderTest, FixedPointIsSixteenSixteen) {
    SwfReader& r = over(std::string("\x60\x00\x00", 3));  // 01 1000 0000 0000 0000 = 98304
    EXPECT_FLOAT_EQ(r.readFB(18), 1.5f);
    // -32768 / 65536 is -0.5; the sign has to be extended from bit 17 before the division.
    SwfReader& negative = over(bits([](swfw::BitWriter& w) { w.sb(17, -32768); }));
    EXPECT_FLOAT_EQ(negative.readFB(17), -0.5f);
}

TEST_F(SwfReaderTest, RectIsStoredAsMinimaThenMaxima) {
    // The writer's Rect lists x min, x max, y min, y max, while the reader fills x min, y min, x
    // max, y max, so the two middle values change places.
    SwfReader& r = over(bits([](swfw::BitWriter& w) { swfw::writeRect(w, swfw::Rect{-20, 11000, 5, 8000}); }));
    int rect[4];
    r.readRect(rect);
    EXPECT_EQ(rect[0], -20);
    EXPECT_EQ(rect[1], 5);
    EXPECT_EQ(rect[2], 11000);
    EXPECT_EQ(rect[3], 8000);
}

TEST_F(SwfReaderTest, MatrixFillsColumnVectorsAndDiscardsItsLastBits) {
    SwfReader& r = over(bits([](swfw::BitWriter& w) {
                            swfw::Matrix2D m;
                            m.scaleX = 2;
                            m.scaleY = -0.5;
                            m.rotateSkew0 = 0.25;
                            m.rotateSkew1 = -1.75;
                            m.translateX = 300;
                            m.translateY = -40;
                            swfw::writeMatrix(w, m);
                        }) +
                        "\x80");
    const Mat3 read = r.readMatrix();
    // With x = 10 and y = 100 this is 20 - 175 + 300 = 145 and 2.5 - 50 - 40 = -87.5. Swapped skew
    // terms would change both results.
    const Vec2 p = read.transformPoint(Vec2(10, 100));  // x' = 2*10 - 1.75*100 + 300, y' = 0.25*10 - 0.5*100 - 40
    EXPECT_FLOAT_EQ(p.x(), 145.0f);
    EXPECT_FLOAT_EQ(p.y(), -87.5f);
    EXPECT_FLOAT_EQ(read(1, 0), 0.25f);
    EXPECT_FLOAT_EQ(read(0, 1), -1.75f);
    EXPECT_EQ(r.readUB(1), 1u) << "a bit read after the matrix starts at the next byte";

    // Two flags and a five-bit width take 7 bits, leaving a 0 in the first byte; the 1 read next
    // can only come from the second byte.
    SwfReader& identity = over(std::string("\x00\x80", 2));  // no scale, no rotate, no translate
    EXPECT_EQ(identity.readMatrix(), Mat3::identity());
    EXPECT_EQ(identity.readUB(1), 1u);
}

TEST_F(SwfReaderTest, ColorTransformKeepsMultiplyTermsItLacksAndZeroesMissingAddTerms) {
    SwfColorTransform both;
    SwfReader& r = over(bits([](swfw::BitWriter& w) {
        swfw::ColorTransform c;
        c.hasMult = c.hasAdd = true;
        c.mult[0] = 128;
        // Terms are signed, with 256 standing for 1. Green is left at the writer's 256 and is
        // still written, since the flag covers all four terms.
        c.mult[3] = -256;
        c.add[1] = -20;
        c.add[3] = 255;
        swfw::writeColorTransform(w, c);
    }));
    r.readColorTransform(both);
    EXPECT_EQ(both.multRed, 128);
    EXPECT_EQ(both.multGreen, 256);
    EXPECT_EQ(both.multAlpha, -256);
    EXPECT_EQ(both.addGreen, -20);
    EXPECT_EQ(both.addAlpha, 255);

    // Both fields start with values other than their defaults, so a kept term can be told from a
    // reset one.
    SwfColorTransform kept;
    kept.multRed = 100;
    kept.addRed = 5;
    // HasAdd 0, HasMult 0, Nbits 0: nothing but the flags; then one padding bit before the byte ends.
    SwfReader& empty = over(std::string("\x02", 1));  // 0 0 0000 1 0
    empty.readColorTransform(kept);
    EXPECT_EQ(kept.multRed, 100);
    EXPECT_EQ(kept.addRed, 0);
    EXPECT_EQ(empty.readUB(1), 1u) << "the bit buffer stays after a colour transform";
}

TEST_F(SwfReaderTest, EncodedU32ReadsAtMostFiveBytes) {
    struct Case {
        std::string bytes;
        uint32_t expected;
        long used;
    };
    // Each byte carries 7 bits, lowest group first: 80 01 is 0 + (1 << 7) = 128. In the last case
    // the fifth byte still asks for more, but reading stops there and the sixth byte is left.
    const Case cases[] = {
        {std::string("\x7F", 1), 127u, 1},
        {std::string("\x80\x01", 2), 128u, 2},
        {std::string("\xFF\xFF\xFF\xFF\x0F", 5), 0xFFFFFFFFu, 5},
        {std::string("\x81\x80\x80\x80\x80\x01", 6), 1u, 5},
    };
    for (const Case& c : cases) {
        SwfReader& r = over(c.bytes);
        EXPECT_EQ(r.readEncodedU32(), c.expected);
        EXPECT_EQ(r.offset(), c.used);
    }
}

TEST_F(SwfReaderTest, StringsEndAtTheirZeroByteAndFailWithoutOne) {
    // The explicit length keeps the embedded zero and the "d" behind it; a bare literal would end
    // at "abc".
    SwfReader& r = over(std::string("abc\0d", 5));
    EXPECT_EQ(r.readString(), "abc");
    EXPECT_EQ(r.offset(), 4);
    EXPECT_EQ(r.readString(), "");
    EXPECT_FALSE(r.ok()) << "\"d\" has no zero byte before the end";
}

TEST_F(SwfReaderTest, AReadPastTheEndFailsAndLaterReadsGiveZeroWithoutMoving) {
    SwfReader& r = over(std::string("\x01", 1));
    // A two-byte read over one byte takes nothing, so the offset stays 0. The byte 01 is still
    // there, yet readUI8() gives 0, which shows that the failure sticks.
    EXPECT_EQ(r.readUI16(), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.offset(), 0);
    EXPECT_EQ(r.readUI8(), 0u);
    EXPECT_EQ(r.readUB(3), 0u);
    EXPECT_EQ(r.offset(), 0);
}

}  // namespace
