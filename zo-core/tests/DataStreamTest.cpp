/*
 * Checks io::DataOutputStream and io::DataInputStream over in-memory byte arrays. Values go out
 * most significant byte first and come back through the same layout, and strings written with
 * writeUTF carry a two-byte length prefix. The helper written() runs a write lambda against a
 * fresh output stream and returns the bytes it produced, which the read tests feed back through
 * ByteArrayInputStream. Two subclasses show that typed calls reach the stream through the virtual
 * write and readFully. bytesRead and bytesWritten are checked after short reads and refused
 * lengths.
 */
#include "IoTestUtil.h"

#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/DataInputStream.h>
#include <io/DataOutputStream.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// The output stream appends into target, so the returned vector holds exactly what the lambda
// wrote. The bytes are copied out before target leaves scope.
Bytes written(const std::function<void(io::DataOutputStream&)>& write) {
    lang::Array<unsigned char> target;
    io::ByteArrayOutputStream memory(&target);
    io::DataOutputStream out(&memory);
    write(out);
    return Bytes(target.begin(), target.end());
}

// Records the size of every write it passes on.
class RecordingDataOutput : public io::DataOutputStream {
public:
    using DataOutputStream::DataOutputStream;
    // Logs each size before passing the bytes on, so a test can see how a typed call splits its
    // output into writes.
    void write(const void* data, int size) override {
        sizes.push_back(size);
        DataOutputStream::write(data, size);
    }
    std::vector<int> sizes;
};

// Inverts every byte it reads, as a subclass that decodes its input would.
class InvertingDataInput : public io::DataInputStream {
public:
    using DataInputStream::DataInputStream;
    // The base call fills data first and each byte is flipped afterwards, so a typed read on this
    // class sees the inverted bytes.
    int readFully(void* data, int size) override {
        DataInputStream::readFully(data, size);
        for (int i = 0; i < size; ++i)
            static_cast<unsigned char*>(data)[i] ^= 0xFF;
        return size;
    }
};

} // namespace

TEST(DataStreamTest, WritesBigEndianBytes) {
    struct Case {
        const char* what;
        std::function<void(io::DataOutputStream&)> write;
        Bytes bytes;
    } cases[] = {
        {"boolean", [](io::DataOutputStream& o) { o.writeBoolean(true); o.writeBoolean(false); }, {1, 0}},
        {"byte", [](io::DataOutputStream& o) { o.writeByte(254); o.writeByte(0x1FF); }, {0xFE, 0xFF}},
        {"char", [](io::DataOutputStream& o) { o.writeChar(-2); }, {0xFE}},
        {"short", [](io::DataOutputStream& o) { o.writeShort(70000); o.writeShort(-2); }, {0x11, 0x70, 0xFF, 0xFE}},
        {"int", [](io::DataOutputStream& o) { o.writeInt(-5); o.writeInt(0x01020304); }, {0xFF, 0xFF, 0xFF, 0xFB, 1, 2, 3, 4}},
        {"float", [](io::DataOutputStream& o) { o.writeFloat(1.0f); }, {0x3F, 0x80, 0, 0}},
        {"double", [](io::DataOutputStream& o) { o.writeDouble(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"utf", [](io::DataOutputStream& o) { o.writeUTF("abc"); }, {0, 3, 0x61, 0x62, 0x63}},
        {"empty utf", [](io::DataOutputStream& o) { o.writeUTF(""); }, {0, 0}},
        {"chars", [](io::DataOutputStream& o) { o.writeChars("ab"); }, {0x61, 0x62}},
    };
    // Worked values: writeShort(70000) keeps the low 16 bits, 70000 = 0x11170, giving 0x11 0x70.
    // writeByte(0x1FF) and writeChar(-2) each keep one low byte. writeUTF puts the length in two
    // bytes before the text, and writeChars writes one byte per character with no prefix.
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, written(c.write)) << c.what;
}

TEST(DataStreamTest, ReadsBigEndianValues) {
    // The reads below take these in order. FF FE as a short is -2, FE as a byte is 254 and as a
    // char -2. 07 and 00 as booleans are true and false, FF FF FF FB is -5, and the trailing 80 00
    // as a short is -32768.
    const Bytes data = {0xFF, 0xFE, 0xFE, 0xFE, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFB, 0x3F, 0x80, 0, 0,
                        0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x80, 0x00};
    io::ByteArrayInputStream memory(data.data(), static_cast<int>(data.size()));
    io::DataInputStream in(&memory);
    EXPECT_EQ(-2, in.readShort());
    EXPECT_EQ(254, in.readByte());
    EXPECT_EQ(-2, in.readChar());
    EXPECT_TRUE(in.readBoolean());
    EXPECT_FALSE(in.readBoolean());
    EXPECT_EQ(-5, in.readInt());
    EXPECT_EQ(1.0f, in.readFloat());
    EXPECT_EQ(1.0, in.readDouble());
    EXPECT_EQ(-32768, in.readShort());
    // Every byte was consumed: 2+1+1+1+1+4+4+8+2 = 24.
    EXPECT_EQ(static_cast<int>(data.size()), in.bytesRead());
}

TEST(DataStreamTest, RoundTripThroughTheInterfaces) {
    const Bytes data = written([](io::DataOutputStream& out) {
        // Writing through the DataOutput reference, and reading below through DataInput, checks
        // that the base interfaces dispatch to the stream classes.
        io::DataOutput& o = out;
        o.writeBoolean(true);
        o.writeByte(200);
        o.writeChar('z');
        o.writeShort(-12345);
        o.writeInt(-2000000000);
        o.writeFloat(-0.15625f);
        o.writeDouble(6.02214076e23);
        o.writeUTF("h\xC3\xA9llo \xE2\x82\xAC");
        o.writeChars("tail");
    });
    io::ByteArrayInputStream memory(data.data(), static_cast<int>(data.size()));
    io::DataInputStream in(&memory);
    io::DataInput& i = in;
    EXPECT_TRUE(i.readBoolean());
    EXPECT_EQ(200, i.readByte());
    EXPECT_EQ('z', i.readChar());
    EXPECT_EQ(-12345, i.readShort());
    EXPECT_EQ(-2000000000, i.readInt());
    EXPECT_EQ(-0.15625f, i.readFloat());
    EXPECT_EQ(6.02214076e23, i.readDouble());
    EXPECT_EQ(lang::String("h\xC3\xA9llo \xE2\x82\xAC"), i.readUTF());
    EXPECT_EQ(lang::String("tail"), i.readChars(4));
    // Nothing is left, so readChars(4) took exactly the four bytes writeChars wrote, with no
    // length prefix before them.
    EXPECT_EQ(0, in.available());
}

TEST(DataStreamTest, ShortReadThrowsAndStaysCounted) {
    const unsigned char three[3] = {1, 2, 3};
    io::ByteArrayInputStream memory(three, 3);
    io::DataInputStream in(&memory);
    // readInt needs four bytes and finds three. It throws, yet the three bytes it took stay in
    // bytesRead and are gone from available.
    EXPECT_EQ("Unexpected end of file in ByteArrayInputStream.", thrownMessage([&] { in.readInt(); }));
    EXPECT_EQ(3, in.bytesRead());
    EXPECT_EQ(0, in.available());
}

TEST(DataStreamTest, ReadUTFLengths) {
    struct Case {
        Bytes bytes;
        std::string text; // or the message
        int consumed;
    } cases[] = {
        {{0, 0, 'x'}, "", 2},
        {{0, 3, 'a', 'b', 'c'}, "abc", 5},
        {{0, 3, 'A', 0xFF, 'B'}, "AB", 5}, // the undecodable byte is dropped
        {{0, 2, 0xC3, 0xA9}, "\xC3\xA9", 4},
        {{0x80, 0x00, 'a'}, "Invalid UTF-8 data in ByteArrayInputStream.", 2},
        {{0xFF, 0xFE}, "Invalid UTF-8 data in ByteArrayInputStream.", 2},
        {{0, 4, 'a'}, "Unexpected end of file in ByteArrayInputStream.", 3},
    };
    // Each case reads one string from its own stream, and a throw is turned into its message so
    // text holds either. A length prefix with the top bit set, 0x8000 or 0xFFFE, is refused after
    // only the two length bytes are taken. {0, 4, 'a'} throws at end of file after taking three.
    for (const Case& c : cases) {
        io::ByteArrayInputStream memory(c.bytes.data(), static_cast<int>(c.bytes.size()));
        io::DataInputStream in(&memory);
        std::string got;
        try {
            got = in.readUTF().c_str();
        } catch (const io::IOException& e) {
            got = e.getMessage().format().c_str();
        }
        EXPECT_EQ(c.text, got);
        EXPECT_EQ(c.consumed, in.bytesRead()) << c.text;
    }
}

TEST(DataStreamTest, ReadUTFIntoBuffers) {
    const Bytes data = {0, 3, 'a', 'b', 'c', 0, 4, 'w', 'x', 'y', 'z', 0, 2, 'A', 0xFF};
    io::ByteArrayInputStream memory(data.data(), static_cast<int>(data.size()));
    io::DataInputStream in(&memory);
    char buffer[4] = {1, 1, 1, 1};
    // Three text bytes and the terminating zero fill the four-byte buffer exactly; the result is
    // the text length without the terminator.
    EXPECT_EQ(3, in.readUTF(buffer, 4));
    EXPECT_STREQ("abc", buffer);
    // The next length is 4, which with its terminator needs five bytes. The call throws once the
    // two length bytes are read and leaves the text in the stream.
    EXPECT_EQ("Too small buffer (4) for UTF-8 data in ByteArrayInputStream.", thrownMessage([&] { in.readUTF(buffer, 4); }));
    EXPECT_EQ(4 + 4, in.available()); // only the length was taken
    char wxyz[5] = {0};
    // The four text bytes left by the refused call are read raw, showing the stream stayed just
    // past that length.
    EXPECT_EQ(4, in.readFully(wxyz, 4));
    EXPECT_STREQ("wxyz", wxyz);
    lang::Array<char> raw;
    // The Array overload returns the text length, 2, and sizes the array one larger for a
    // terminating zero. It keeps the 0xFF byte that readUTF() drops.
    EXPECT_EQ(2, in.readUTF(raw));
    ASSERT_EQ(3, raw.size());
    EXPECT_EQ(static_cast<char>(0xFF), raw[1]); // not decoded
    EXPECT_EQ(0, raw[2]);
}

TEST(DataStreamTest, ReadCharsInChunksOf249) {
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += static_cast<char>('a' + i % 26);
    io::ByteArrayInputStream memory(text.data(), 600);
    io::DataInputStream in(&memory);
    // 600 bytes take three chunks of at most 249: 249, 249 and 102.
    EXPECT_EQ(lang::String(text.c_str()), in.readChars(600));
    EXPECT_EQ(600, in.bytesRead());

    // A zero byte ends the text its chunk contributes; the next chunk starts afresh.
    std::string zeros = text.substr(0, 300);
    zeros[10] = 0;
    io::ByteArrayInputStream zeroMemory(zeros.data(), 300);
    io::DataInputStream zeroIn(&zeroMemory);
    // The zero at index 10 cuts the first chunk's text to its first 10 bytes. The second chunk
    // starts at 249 and holds the remaining 51 of the 300, while bytesRead still counts all 300.
    EXPECT_EQ(lang::String((text.substr(0, 10) + text.substr(249, 51)).c_str()), zeroIn.readChars(300));
    EXPECT_EQ(300, zeroIn.bytesRead());

    // A count of zero or below gives an empty string and consumes nothing, as the unchanged 300
    // shows.
    EXPECT_EQ(lang::String(), zeroIn.readChars(0));
    EXPECT_EQ(lang::String(), zeroIn.readChars(-4));
    EXPECT_EQ(300, zeroIn.bytesRead());
}

TEST(DataStreamTest, WriteUTFLimits) {
    // The longest text writeUTF takes is MAX_UTF_LENGTH bytes. The 32769 bytes out are two length
    // bytes, 0x7F 0xFF (that is 32767), followed by the text.
    const std::string longest(io::DataOutputStream::MAX_UTF_LENGTH, 'q');
    const Bytes data = written([&](io::DataOutputStream& o) { o.writeUTF(longest.c_str()); });
    ASSERT_EQ(32769u, data.size());
    EXPECT_EQ(0x7F, data[0]);
    EXPECT_EQ(0xFF, data[1]);
    io::ByteArrayInputStream memory(data.data(), static_cast<int>(data.size()));
    io::DataInputStream in(&memory);
    EXPECT_EQ(lang::String(longest.c_str()), in.readUTF());

    // One byte over the limit is refused, and so are lengths up to 65535 that would still fit a
    // two-byte prefix. The empty target and zero bytesWritten show the refusal comes before any
    // byte is written.
    for (int n : {32768, 65534, 65535}) {
        const std::string tooLong(n, 'q');
        lang::Array<unsigned char> target;
        io::ByteArrayOutputStream memory(&target);
        io::DataOutputStream out(&memory);
        EXPECT_EQ("Too long UTF-8 string to write to ByteArrayInputStream", thrownMessage([&] { out.writeUTF(tooLong.c_str()); }));
        EXPECT_EQ(0, target.size()) << n;
        EXPECT_EQ(0, out.bytesWritten()) << n;
    }
}

TEST(DataStreamTest, TypedOperationsGoThroughVirtualCalls) {
    lang::Array<unsigned char> target;
    io::ByteArrayOutputStream memory(&target);
    RecordingDataOutput out(&memory);
    out.writeUTF(std::string(2500, 'u').c_str());
    out.writeInt(1);
    out.writeChars("ab");
    // writeUTF sends its two length bytes, then the 2500 text bytes in pieces of 1024, 1024 and
    // 452. writeInt sends one 4-byte write, and writeChars one write per character.
    EXPECT_EQ(std::vector<int>({2, 1024, 1024, 452, 4, 1, 1}), out.sizes);
    EXPECT_EQ(2 + 2500 + 4 + 2, out.bytesWritten());

    const unsigned char inverted[4] = {0xFF, 0xFF, 0xFF, 0xFE};
    io::ByteArrayInputStream source(inverted, 4);
    InvertingDataInput in(&source);
    // The source holds FF FF FF FE, which the subclass flips to 00 00 00 01. readInt getting 1
    // shows it reads through the overridden readFully.
    EXPECT_EQ(1, in.readInt());
}
