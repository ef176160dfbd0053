#ifndef ZO_TESTS_HGR_SCENEFILETESTUTIL_H
#define ZO_TESTS_HGR_SCENEFILETESTUTIL_H

// Byte building and reading shared by the scene file and scene tests.

#include <hgr/SceneInputStream.h>
#include <hgr/SceneOutputStream.h>
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace scenetest {

/** Big-endian typed values as a scene file lays them out; raw() appends bytes as they are. */
class Bytes {
public:
    std::string s;

    Bytes& i8(int v) {
        s += char(v);
        return *this;
    }
    Bytes& i16(int v) { return i8(v >> 8).i8(v); }
    Bytes& i32(int64_t v) { return i16(int(v >> 16)).i16(int(v)); }
    Bytes& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return i32(bits);
    }
    Bytes& f4(float x, float y, float z, float w) { return f32(x).f32(y).f32(z).f32(w); }
    Bytes& str(const std::string& text) {
        i16(int(text.size()));
        s += text;
        return *this;
    }
    Bytes& raw(const void* data, size_t size) {
        s.append(static_cast<const char*>(data), size);
        return *this;
    }
    /** The header of a file of that version: the fields it has, header word 0x12345, data flags 5. */
    Bytes& header(int version, int platform = 7) {
        s += "hgrf";
        i16(version);
        if (version >= 191)
            i32(0x12345);
        i16(5);
        if (version >= 180)
            i16(platform);
        return *this;
    }
};

/** A scene input stream over bytes, as the loader wraps its unnamed byte-array stream. */
struct Reading {
    io::ByteArrayInputStream bytes;
    hgr::SceneInputStream in;

    explicit Reading(const std::string& data) : bytes(data.data(), int(data.size())), in(&bytes) {}
};

/** A scene output stream (data flags 5, "gl2", header word 0x12345) into memory. */
struct Writing {
    io::ByteArrayOutputStream bytes{1024};
    hgr::SceneOutputStream out{&bytes, 5, gr::Context::PLATFORM_GL2, 0x12345};

    std::string data() const { return std::string(bytes.toByteArray().begin(), bytes.toByteArray().end()); }
    /** What follows the 14-byte header. */
    std::string body() const { return data().substr(14); }
};

} // namespace scenetest

#endif
