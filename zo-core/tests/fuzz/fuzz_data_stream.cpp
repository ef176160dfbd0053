// Typed reads chosen by the input's own bytes, over a memory stream of the input.
#include <io/ByteArrayInputStream.h>
#include <io/DataInputStream.h>
#include <io/IOException.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The low four bits of op pick the read; bits 4 to 7 give a length or seek mode, e.g. op 0x38 is
// case 8 with length 1 + 3 = 4.
void readOne(io::DataInputStream& in, int op) {
    char buffer[16];
    lang::Array<char> raw;
    switch (op % 16) {
    case 0: in.readBoolean(); break;
    case 1: in.readByte(); break;
    case 2: in.readChar(); break;
    case 3: in.readShort(); break;
    case 4: in.readInt(); break;
    case 5: in.readFloat(); break;
    case 6: in.readDouble(); break;
    case 7: in.readUTF(); break;
    case 8: in.readUTF(buffer, 1 + op / 16 % 16); break;
    case 9: in.readUTF(raw); break;
    // The count comes from the stream and can be negative: byte 0 gives -20.
    case 10: in.readChars(in.readByte() * 3 - 20); break;
    case 11: in.skip(in.readShort()); break;
    case 12: in.seek(in.readShort(), static_cast<io::InputStream::SeekMode>(op / 16 % 4)); break;
    // op / 16 % 16 stays within 0 to 15, inside the 16-byte buffer.
    case 13: in.readFully(buffer, op / 16 % 16); break;
    // op / 16 % 17 - 1 ranges from -1 to 15, so negative lengths reach read.
    case 14: in.read(buffer, op / 16 % 17 - 1); break;
    default: in.available(); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    io::ByteArrayInputStream memory(data, static_cast<int>(size));
    io::DataInputStream in(&memory);
    try {
        // Each operation code is itself read from the stream; at most 1000 steps bound the run.
        for (int steps = 0; steps < 1000 && in.available() > 0; ++steps)
            readOne(in, in.readByte());
    } catch (const io::IOException&) {
    }
    // Even after seeks, the stream may never report more bytes left than the input holds.
    if (memory.available() > static_cast<int>(size))
        std::abort();
    return 0;
}
