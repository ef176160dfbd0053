/*
 * Checks hgr::SceneInputStream and hgr::SceneOutputStream record by record and as whole files.
 * Bytes builds input by hand in the writer's big-endian order, with a header for any version, so
 * the reader can be fed each older layout. Writing holds the writer's output with the header
 * included, and body() gives the bytes after the header; Reading parses a byte string, header
 * first. Most record tests append SENTINEL and read it back, which proves the reader consumed
 * exactly the record's bytes. SampleScene writes one scene holding every record kind and loads it
 * through hgr::Scene from a temporary file, and MalformedFiles patches that file byte by byte and
 * expects the exact refusal text.
 */
#include "../../../zo-core/tests/TempFolder.h"
#include "../ImageTestUtil.h"
#include "FakeContext.h"
#include "MemoryResourceManager.h"
#include "SceneFileTestUtil.h"
#include "SceneFileWriter.h"
#include "SceneGraphTestUtil.h"

#include <gr/ContextObject.h>
#include <hgr/Camera.h>
#include <hgr/Dummy.h>
#include <hgr/Light.h>
#include <hgr/Lines.h>
#include <hgr/Mesh.h>
#include <hgr/Scene.h>
#include <hgr/UserPropertySet.h>
#include <io/DataCorruptedException.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using gr::VertexFormat;
using hgr::KeyframeSequence;
using hgr::TransformAnimation;
using imgtest::thrownMessage;
using scenetest::Bytes;
using scenetest::Reading;
using scenetest::Writing;

namespace {

// Written after a record under test; reading it back intact shows the reader stopped exactly at
// the record's end, neither short of it nor past it.
const int SENTINEL = 0x55AA55AA;

// Reads four bytes at offset, first byte most significant (the writer's order), then copies the
// bit pattern into a float. There is no range check, so offset + 4 must not exceed bytes.size().
float floatOf(const std::string& bytes, size_t offset) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = bits << 8 | uint8_t(bytes[offset + i]);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Big-endian unsigned 16-bit value at offset, 0 to 65535; for example bytes 0x7F 0xFF give 32767,
// the quantised midpoint checked in QuantisedArrays.
int uint16Of(const std::string& bytes, size_t offset) {
    return uint8_t(bytes[offset]) << 8 | uint8_t(bytes[offset + 1]);
}

// Runs read on a fresh Reading of data and returns the DataCorruptedException message. Because
// Reading is built inside the lambda, a refused header is caught as well as a refused record.
std::string corruption(const std::string& data, void (*read)(hgr::SceneInputStream&)) {
    return thrownMessage<io::DataCorruptedException>([&] {
        Reading reading(data);
        read(reading.in);
    });
}

// Builds a sequence with one key per element of keys, in order and in the given data format, ready
// for the writer.
lang::Ptr<KeyframeSequence> sequence(VertexFormat::DataFormat format, const std::vector<math::float4>& keys) {
    lang::Ptr<KeyframeSequence> s = new KeyframeSequence(int(keys.size()), format);
    for (size_t i = 0; i < keys.size(); ++i)
        s->setKeyframe(int(i), keys[i]);
    return s;
}

// Unpacks a float4 so whole vectors compare with EXPECT_EQ and print readably on failure.
std::vector<float> floatsOf(const math::float4& v) {
    return {v.x, v.y, v.z, v.w};
}

/** The keys, component after component. */
std::vector<float> keysOf(const KeyframeSequence* s) {
    std::vector<float> out;
    // A null sequence yields an empty vector, so two missing tracks compare equal; each key adds
    // four floats whatever the sequence's format.
    for (int i = 0; s && i < s->keys(); ++i) {
        for (float v : floatsOf(s->getKeyframe(i)))
            out.push_back(v);
    }
    return out;
}

} // namespace

// For each accepted version the row gives where the body starts: 14 bytes for 191 to 193, 10 for
// 180 and 190, 8 for 179 and 170. The reader must report that version, the header word and
// platform expected for it, and then SENTINEL as the first body int.
TEST(HgrSceneFile, HeaderOfEachVersion) {
    struct Row {
        int version;
        size_t bodyStart;
    };
    for (Row row : {Row{193, 14}, Row{192, 14}, Row{191, 14}, Row{190, 10}, Row{180, 10}, Row{179, 8}, Row{170, 8}}) {
        SCOPED_TRACE(row.version);
        Bytes file;
        file.header(row.version);
        EXPECT_EQ(row.bodyStart, file.s.size());
        Reading reading(file.i32(SENTINEL).s);
        EXPECT_EQ(row.version, reading.in.version());
        EXPECT_EQ(row.version >= 191 ? 0x12345 : 133379, reading.in.headerWord());
        EXPECT_EQ(row.version >= 180 ? gr::Context::PLATFORM_GL2 : gr::Context::PLATFORM_DX, reading.in.platform());
        // hasData(4) holds and hasData(2) does not while exactly four bytes remain, so hasData
        // tests something other than the remaining length, and the answer is the same for every
        // version.
        EXPECT_TRUE(reading.in.hasData(4));
        EXPECT_FALSE(reading.in.hasData(2));
        EXPECT_EQ(SENTINEL, reading.in.readInt());
    }
    // The writer's header: "hgrf", 193, the header word, the flags, the platform.
    Writing writing;
    // The header is 4 + 2 + 4 + 2 + 2 = 14 bytes, the body start the reader expects at version
    // 193; 0x00C1 is 193 as a big-endian 16-bit value.
    EXPECT_EQ(std::string("hgrf\x00\xc1\x00\x01\x23\x45\x00\x05\x00\x07", 14), writing.data());
    EXPECT_TRUE(writing.out.hasData(1));
    EXPECT_FALSE(writing.out.hasData(2));
}

// The reader refuses 169 and anything above 193, while HeaderOfEachVersion shows 170 to 193
// accepted. A wrong tag and a file too short to hold the tag give the same message.
TEST(HgrSceneFile, HeaderRefusals) {
    struct Row {
        std::string bytes;
        std::string message;
    };
    // Every message quotes the stream's name, which for the in-memory Reading is
    // ByteArrayInputStream.
    const std::string tag = "Scene file \"ByteArrayInputStream\" does not start with 'hgrf' tag";
    // The version prints as hundreds, a dot, then the remainder: 169 gives 1.69 and 194 gives
    // 1.94, while 200 gives 2.0 because a remainder of 0 prints as one digit.
    const Row rows[] = {
        {"hgrx" + Bytes().header(193).s.substr(4), tag},
        {"hg", tag},
        {Bytes().header(169).s, "Scene file \"ByteArrayInputStream\" is version 1.69, should be 1.93"},
        {Bytes().header(194).s, "Scene file \"ByteArrayInputStream\" is version 1.94, should be 1.93"},
        {Bytes().header(200).s, "Scene file \"ByteArrayInputStream\" is version 2.0, should be 1.93"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.message, thrownMessage<io::DataCorruptedException>([&] { Reading reading(row.bytes); }));
    }
}

// readFloat3x4 and writeFloat3x4 both pull elements lying close to 0, 1 or -1 onto those values.
// Offsets of 5e-5 and 9e-5 snap; an offset of 1e-4 (0.9999, 0.0001) is kept. Element i of the
// twelve sits at m[i / 4][i % 4], row by row.
TEST(HgrSceneFile, MatrixElementsSnapBothWays) {
    struct Row {
        float stored;
        float snapped;
    };
    const Row rows[] = {{0.99995f, 1.f}, {-0.00005f, 0.f}, {0.9999f, 0.9999f}, {-0.99995f, -1.f},
                        {1.00009f, 1.f}, {0.0001f, 0.0001f}, {0.5f, 0.5f},    {-1.f, -1.f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        Bytes file;
        file.header(193);
        for (int i = 0; i < 12; ++i)
            file.f32(row.stored);
        Reading reading(file.s);
        // The file holds twelve copies of the stored value, filling the 3x4 matrix row by row.
        const math::float3x4 read = reading.in.readFloat3x4();
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(row.snapped, read.m[i / 4][i % 4]);

        math::float3x4 tm;
        for (int i = 0; i < 12; ++i)
            tm.m[i / 4][i % 4] = row.stored;
        Writing writing;
        // On the way out the same snapping applies, so each of the twelve 4-byte slots in the body
        // carries the snapped value.
        writing.out.writeFloat3x4(tm);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(row.snapped, floatOf(writing.body(), size_t(i) * 4));
    }
}

// The array writers keep one or two vectors as plain 32-bit floats. Three or more are quantised to
// 16 bits per component against that component's minimum and maximum.
TEST(HgrSceneFile, QuantisedArrays) {
    // Up to two vectors stay plain floats, exactly.
    const math::float3 two[] = {{0.1f, -2.f, 3e30f}, {7.f, 8.f, 9.f}};
    struct Row {
        int n;
        size_t bytes;
    };
    // A count of 0 or below writes and reads nothing. Counts of 1 and 2 take 12 bytes per float3,
    // and even 3e30 survives exactly.
    for (Row row : {Row{0, 0}, Row{-3, 0}, Row{1, 12}, Row{2, 24}}) {
        Writing writing;
        writing.out.writeFloat3Array16(two, row.n);
        ASSERT_EQ(row.bytes, writing.body().size()) << row.n;
        // Zeroed so the array is defined even when row.n leaves it untouched.
        math::float3 read[2] = {};
        Reading reading(writing.data());
        reading.in.readFloat3Array16(read, row.n);
        for (int i = 0; i < row.n; ++i)
            EXPECT_TRUE(read[i].x == two[i].x && read[i].y == two[i].y && read[i].z == two[i].z);
    }

    // Three or more: minima, maxima, then n x N uint16.
    const math::float4 keys[] = {{0.f, 7.3f, -2.f, 0.f}, {0.5f, 7.3f, 2.f, 0.f}, {1.f, 7.3f, 0.f, 0.f}};
    Writing writing;
    writing.out.writeFloat4Array16(keys, 3);
    const std::string body = writing.body();
    // 16 bytes of minima, 16 of maxima, then 3 keys of 4 uint16 each: 32 + 24 = 56 bytes.
    ASSERT_EQ(16u + 16u + 3u * 4u * 2u, body.size());
    EXPECT_EQ(0.f, floatOf(body, 0));
    EXPECT_EQ(7.3f, floatOf(body, 4));
    EXPECT_EQ(1.f, floatOf(body, 16));
    // In float arithmetic 7.3f + 1e-10f rounds back to 7.3f, since 1e-10 is far below the spacing
    // of floats near 7.3, so the stored maximum of y equals its minimum. For w the range 0 to 0
    // becomes exactly 0 to 1e-10.
    EXPECT_EQ(7.3f + 1e-10f, floatOf(body, 20)); // a constant range is widened by 1e-10
    EXPECT_EQ(1e-10f, floatOf(body, 28));
    // Codes are (value - min) / (max - min) scaled to 65535. x values 0, 0.5, 1 over [0, 1] give
    // 0, 32767, 65535; z values -2, 2, 0 over [-2, 2] give 0, 65535, 32767; the constant y and w
    // give 0.
    const int expected[3][4] = {{0, 0, 0, 0}, {32767, 0, 65535, 0}, {65535, 0, 32767, 0}};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(expected[i][k], uint16Of(body, 32 + size_t(i * 4 + k) * 2)) << i << "," << k;
    }
    math::float4 read[3];
    Reading reading(writing.data());
    reading.in.readFloat4Array16(read, 3);
    // The tolerances follow from the step size. A range of 1 over 65535 steps is about 1.5e-5 for
    // x, under 2e-5; a range of 4 is about 6.1e-5 for z, under 8e-5. Code 0 decodes to the
    // minimum, so y comes back exactly 7.3.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(7.3f, read[i].y); // a constant component decodes exactly
        EXPECT_EQ(0.f, read[i].w);
        EXPECT_NEAR(keys[i].x, read[i].x, 2e-5f);
        EXPECT_NEAR(keys[i].z, read[i].z, 8e-5f);
    }
    // Code 65535 decodes to the maximum, so the top of the range is exact.
    EXPECT_EQ(1.f, read[2].x);
}

// Writes a filled primitive and reads it back through FakeContext. Each vertex stream is compared
// byte for byte, along with the indices, the used bones and both scale-bias vectors.
TEST(HgrSceneFile, PrimitiveRoundTrip) {
    FakeContext context;
    lang::Ptr<FakeShader> first = new FakeShader("first");
    lang::Ptr<FakeShader> second = new FakeShader("second");
    VertexFormat format;
    format.addPosition(VertexFormat::V3_32).addDiffuse(VertexFormat::V4_8).addTextureCoordinate(VertexFormat::V2_32);
    lang::Ptr<FakePrimitive> primitive = new FakePrimitive(gr::Primitive::PRIM_TRIANGLESTRIP, format, 4, 6);
    {
        // Vertex data is set inside a write lock, which is released at the closing brace, before
        // the writer reads the primitive.
        gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
        const math::float4 positions[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 2, 0, 1}, {1, 2, 3, 1}};
        const math::float4 colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
        const math::float4 uv[] = {{0.25f, 0.5f, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}};
        primitive->setVertexPositions(0, positions, 4);
        primitive->setVertexDiffuseColors(0, colors, 4);
        primitive->setVertexTextureCoordinates(0, 0, uv, 4);
        const int indices[] = {0, 1, 2, 2, 1, 3};
        primitive->setIndices(0, indices, 6);
        const unsigned char bones[] = {2, 0};
        primitive->setUsedBones(bones, 2);
        primitive->setVertexPositionScaleBias(math::float4(2, 1, 0, 0));
        primitive->setVertexTextureCoordinateScaleBias(math::float4(0.5f, 0, 0.25f, 0));
    }
    // second is at position 1 in the shaders list given to the writer, so the record carries
    // material index 1, which the reader returns through material.
    primitive->setShader(second);
    lang::Array<gr::Shader*> shaders;
    shaders.add(first);
    shaders.add(second);
    Writing writing;
    writing.out.writePrimitive(primitive, shaders);
    writing.out.writeInt(SENTINEL);

    Reading reading(writing.data());
    int material = -1;
    lang::Ptr<gr::Primitive> read = reading.in.readPrimitive(&context, &material);
    EXPECT_EQ(SENTINEL, reading.in.readInt());
    EXPECT_EQ(1, material);
    // The reader asked the context for a primitive with usage flags 2.
    EXPECT_EQ(2, context.primitiveUsages.back());
    EXPECT_EQ(gr::Primitive::PRIM_TRIANGLESTRIP, read->type());
    EXPECT_TRUE(read->vertexFormat() == format);
    ASSERT_EQ(4, read->vertices());
    ASSERT_EQ(6, read->indices());
    // Each stream is compared vertex by vertex using each primitive's own pitch. Only the data
    // bytes must match, not how the two primitives lay out vertices.
    for (auto type : {VertexFormat::DT_POSITION, VertexFormat::DT_DIFFUSE, VertexFormat::DT_TEX0}) {
        unsigned char* a;
        unsigned char* b;
        int pitchA, pitchB;
        primitive->getVertexDataPtr(type, &a, &pitchA);
        read->getVertexDataPtr(type, &b, &pitchB);
        const int size = VertexFormat::getDataSize(format.getDataFormat(type));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(0, std::memcmp(a + i * pitchA, b + i * pitchB, size_t(size))) << type << " " << i;
    }
    int indices[6];
    read->getIndices(0, indices, 6);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 2, 1, 3}), std::vector<int>(indices, indices + 6));
    ASSERT_EQ(2, read->usedBones());
    EXPECT_EQ(2, read->usedBoneArray()[0]);
    EXPECT_EQ((std::vector<float>{2, 1, 0, 0}), floatsOf(read->vertexPositionScaleBias()));
    EXPECT_EQ((std::vector<float>{0.5f, 0, 0.25f, 0}), floatsOf(read->vertexTextureCoordinateScaleBias()));
    // The bound of the decoded positions: scale 2, bias (1, 0, 0).
    EXPECT_TRUE(read->boundMin().x == 1 && read->boundMin().y == 0 && read->boundMin().z == 0);
    // Per axis the decoded value is stored times scale plus bias. x 0..1 gives 1..3, y 0..2 gives
    // 0..4, and z 0..3 gives 0..6, which matches the minimum checked above.
    EXPECT_TRUE(read->boundMax().x == 3 && read->boundMax().y == 4 && read->boundMax().z == 6);
}

// From version 190 the vertex and index counts are 32-bit, and two scale-bias float4s come before
// the data. Before 190 the counts are 16-bit and an ignored float and float4 stand there instead.
// Both layouts must give the same positions.
TEST(HgrSceneFile, PrimitiveLayoutOfEachVersion) {
    const float positions[] = {1, 2, 3, 4, 5, 6, -1, -2, -3};
    for (int version : {189, 190}) {
        SCOPED_TRACE(version);
        Bytes file;
        file.header(version);
        if (version >= 190)
            file.i32(3).i32(0);
        else
            file.i16(3).i16(0);
        // Two streams are named, but DT_NORMAL with format NONE takes no space, so only the nine
        // position floats follow.
        file.i8(2).str("DT_POSITION").str("V3_32").str("DT_NORMAL").str("NONE");
        // Material index 0, then the primitive type.
        file.i16(0).i16(gr::Primitive::PRIM_TRIANGLES);
        if (version >= 190)
            file.f4(1, 0, 0, 0).f4(1, 0, 0, 0);
        else
            file.f32(99).f4(9, 9, 9, 9); // read and ignored before each stream
        file.raw(positions, sizeof positions); // raw: the device's own byte order
        file.i8(0).i32(SENTINEL);             // no index block, no used bones

        FakeContext context;
        Reading reading(file.s);
        int material = -1;
        lang::Ptr<gr::Primitive> read = reading.in.readPrimitive(&context, &material);
        EXPECT_EQ(SENTINEL, reading.in.readInt());
        math::float4 p[3];
        read->getVertexPositions(0, p, 3);
        // The third vertex reads back as (-1, -2, -3) with w 0. Scale 1 and bias 0 leave it
        // unchanged, so the bound's maximum z is the stored 6.
        EXPECT_EQ((std::vector<float>{-1, -2, -3, 0}), floatsOf(p[2]));
        EXPECT_EQ(6.f, read->boundMax().z);
        EXPECT_EQ(0, read->usedBones());
    }
}

// A node record is the name, the 48-byte 3x4 transform, an int of flags, from version 191 an int
// id, and then the parent's index.
TEST(HgrSceneFile, NodeRecords) {
    // Of the flags only 0xFE0F comes from the file: the class stays a light's.
    for (int version : {190, 191}) {
        SCOPED_TRACE(version);
        Bytes file;
        file.header(version).str("lamp");
        for (int i = 0; i < 12; ++i)
            file.f32(i % 5 == 0 ? 1.f : 0.25f);
        file.i32(0x7FFFF1F1);
        if (version >= 191)
            file.i32(42);
        file.i32(-7);
        lang::Ptr<hgr::Light> light = new hgr::Light;
        Reading reading(file.s);
        int parent = 0;
        reading.in.readNode(light, &parent);
        EXPECT_EQ("lamp", std::string(light->name().c_str()));
        // 0x7FFFF1F1 & 0xFE0F = 0xF001, and the 0x0040 the new Light already held joins it to give
        // 0xF041. Bits outside the mask, including the class bits, keep the node's own value.
        EXPECT_EQ(0xF041, light->flags());
        EXPECT_EQ(hgr::Node::NODE_LIGHT, light->classId());
        // Before 191 there is no id field, and the id stays 0.
        EXPECT_EQ(version >= 191 ? 42 : 0, light->id());
        EXPECT_EQ(-7, parent);
        // Element 7 of the twelve is m[1][3]; it is off the diagonal, so it holds 0.25.
        EXPECT_EQ(0.25f, light->transform().m[1][3]);
    }

    // The writer: the id, the parent's list position or -1, and flags
    // sign-extended (bit 15 only comes from a file).
    Bytes file;
    file.header(193).str("lamp");
    for (int i = 0; i < 12; ++i)
        file.f32(0.5f);
    // 0x8009 passes the 0xFE0F mask whole, and with the Light's 0x0040 the node holds 0x8049. Bit
    // 15 is set, so the writer's int is 0xFFFF8049. The id is 9 and the parent is -1.
    file.i32(0x8009).i32(9).i32(-1);
    lang::Ptr<hgr::Node> root = new hgr::Node;
    lang::Ptr<hgr::Light> lamp = new hgr::Light;
    Reading reading(file.s);
    int parent = 0;
    reading.in.readNode(lamp, &parent);
    lamp->linkTo(root);
    lang::Array<hgr::Node*> nodes;
    nodes.add(root);
    nodes.add(lamp);
    Writing writing;
    // The writer names the parent by its position in nodes: the lamp's parent, root, is at 0, and
    // root itself, having no parent, gets -1.
    writing.out.writeNode(lamp, nodes);
    writing.out.writeNode(root, nodes);
    const std::string body = writing.body();
    // The name is a 2-byte length plus 4 chars, then 48 bytes of transform, then flags, id and
    // parent at 4 bytes each: 66 bytes.
    const size_t record = 2 + 4 + 48 + 12;
    Bytes expected;
    // In file the 14 header bytes and the 6-byte name come before the transform. The writer must
    // reproduce those 48 bytes unchanged, since 0.5 lies near no snapping value.
    expected.str("lamp").s += file.s.substr(14 + 6, 48);
    expected.i32(0xFFFF8049).i32(9).i32(0);
    EXPECT_EQ(expected.s, body.substr(0, record));
    // The record for root ends with parent -1, which is four 0xFF bytes.
    EXPECT_EQ(std::string(4, '\xff'), body.substr(body.size() - 4));
}

// Four V3_32 keys are quantised and two V4_32 keys stay exact. A null sequence is written so that
// it reads back as a sequence with no keys, not as null.
TEST(HgrSceneFile, KeyframeSequencesRoundTrip) {
    const std::vector<math::float4> three = {{0.25f, 1, 2, 0}, {0.5f, 1, 2, 0}, {1, 1, -2, 0}, {0, 1, 0, 0}};
    const std::vector<math::float4> four = {{0.1f, 0.2f, 0.3f, 0.4f}, {-1, -2, -3, -4}};
    Writing writing;
    writing.out.writeKeyframeSequence(sequence(VertexFormat::V3_32, three));
    writing.out.writeKeyframeSequence(sequence(VertexFormat::V4_32, four));
    writing.out.writeKeyframeSequence(nullptr);
    Reading reading(writing.data());
    lang::Ptr<KeyframeSequence> a = reading.in.readKeyframeSequence();
    lang::Ptr<KeyframeSequence> b = reading.in.readKeyframeSequence();
    lang::Ptr<KeyframeSequence> none = reading.in.readKeyframeSequence();
    EXPECT_EQ(VertexFormat::V3_32, a->format());
    EXPECT_EQ(VertexFormat::V4_32, b->format());
    EXPECT_EQ(1.f, a->scale());
    ASSERT_EQ(4, a->keys());
    EXPECT_EQ((std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, -1, -2, -3, -4}), keysOf(b)); // two keys stay exact
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(three[i].x, a->getKeyframe(i).x, 2e-5f);
        // y is 1 in every key, a constant component, so it decodes exactly; x and z carry the
        // error bounds worked out in QuantisedArrays.
        EXPECT_EQ(1.f, a->getKeyframe(i).y);
        EXPECT_NEAR(three[i].z, a->getKeyframe(i).z, 8e-5f);
    }
    EXPECT_EQ(0, none->keys());
}

// At version 191 a sequence is a count, a format name, the scale, the bias, and the keys as the
// format's raw bytes padded to a multiple of 4. A count of 0 stops after the bias and reads as
// null, unlike the current form.
TEST(HgrSceneFile, OldKeyframeSequencesAreRawBlocks) {
    // Version 191: format name, scale, bias and the keys padded to 4 bytes.
    const uint16_t keys[] = {1, 2, 3, 4, 5, 65535, 7, 8, 9};
    Bytes file;
    // Three V3_16 keys are nine uint16 values in 18 bytes, so i16(0) pads them to 20.
    file.header(191).i32(3).str("V3_16").f32(0.5f).f4(1, 2, 3, 4).raw(keys, sizeof keys).i16(0);
    file.i32(0).str("V3_32").f32(1).f4(0, 0, 0, 0); // no keys: ends after the bias
    file.i32(SENTINEL);
    Reading reading(file.s);
    lang::Ptr<KeyframeSequence> read = reading.in.readKeyframeSequence();
    EXPECT_EQ(VertexFormat::V3_16, read->format());
    EXPECT_EQ(0.5f, read->scale());
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), floatsOf(read->bias()));
    ASSERT_EQ(3, read->keys());
    // The raw key bytes are kept as they are, with scale and bias held apart, so the V3_16 data
    // comes back bit for bit.
    EXPECT_EQ(0, std::memcmp(keys, read->data(), sizeof keys));
    EXPECT_EQ(nullptr, reading.in.readKeyframeSequence().ptr());
    EXPECT_EQ(SENTINEL, reading.in.readInt());

    struct Row {
        std::string record;
        std::string message;
    };
    // An unknown format name and NONE are both refused. At 192 a dimension int follows the count,
    // and 5 is refused. At 193 a negative count is refused.
    const Row rows[] = {
        {Bytes().header(191).i32(2).str("V9_99").f32(1).f4(0, 0, 0, 0).i32(0).i32(0).s,
         "Invalid vertex data format in \"ByteArrayInputStream\": V9_99"},
        {Bytes().header(191).i32(2).str("NONE").f32(1).f4(0, 0, 0, 0).s,
         "Invalid vertex data format in \"ByteArrayInputStream\": NONE"},
        {Bytes().header(192).i32(2).i32(5).s, "Keyframe sequence in ByteArrayInputStream dimension invalid (5)"},
        {Bytes().header(193).i32(-1).s, "Failed to load scene \"ByteArrayInputStream\". Invalid key count (-1)."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.message, corruption(row.record, [](hgr::SceneInputStream& in) { in.readKeyframeSequence(); }));
    // A count the bytes left cannot hold fails before anything is allocated.
    EXPECT_EQ("Unexpected end of file in ByteArrayInputStream.", thrownMessage<io::IOException>([] {
                  // 400000000 keys passes the count check, but the bytes that follow are far too
                  // few, so the stream's end-of-file IOException is what surfaces.
                  Reading reading(Bytes().header(193).i32(400000000).i32(3).s);
                  reading.in.readKeyframeSequence();
              }));
}

// Each TransformAnimation track is either a Float3Anim of keys, read via the Anim accessors, or a
// KeyframeSequence, read via the Track accessors, and the writer must keep each form. vector mixes
// both forms, while keyframes uses sequences only.
TEST(HgrSceneFile, TransformAnimationsOfEachForm) {
    lang::Ptr<TransformAnimation::Float3Anim> positions = new TransformAnimation::Float3Anim;
    positions->keys.add(math::float4(1, 2, 3, 0));
    positions->keys.add(math::float4(4, 5, 6, 0));
    lang::Ptr<TransformAnimation::Float3Anim> scales = new TransformAnimation::Float3Anim;
    scales->keys.add(math::float4(1, 1, 1, 0));
    lang::Ptr<KeyframeSequence> rotations = sequence(VertexFormat::V4_32, {{0, 0, 0, 1}, {0, 0.6f, 0, 0.8f}});
    lang::Ptr<TransformAnimation> vector =
        new TransformAnimation(TransformAnimation::OSCILLATE, positions, rotations, scales, 10, 20, 30, 2.5f);
    lang::Ptr<TransformAnimation> keyframes = new TransformAnimation(
        TransformAnimation::STOP, sequence(VertexFormat::V3_32, {{1, 2, 3, 0}}), rotations,
        sequence(VertexFormat::V3_32, {{1, 1, 1, 0}, {2, 2, 2, 0}}), 5, 6, 7);
    Writing writing;
    writing.out.writeTransformAnimation(vector);
    writing.out.writeTransformAnimation(keyframes);
    Reading reading(writing.data());
    lang::Ptr<TransformAnimation> v = reading.in.readTransformAnimation();
    lang::Ptr<TransformAnimation> k = reading.in.readTransformAnimation();
    // The position track reads back as a Float3Anim, not a sequence, so the form survives the
    // round trip.
    EXPECT_EQ(nullptr, v->positionTrack());
    ASSERT_NE(nullptr, v->positionAnim());
    EXPECT_EQ((std::vector<float>{4, 5, 6, 0}), floatsOf(v->positionAnim()->keys[1]));
    EXPECT_EQ(1, v->scaleAnim()->keys.size());
    EXPECT_EQ(keysOf(rotations), keysOf(v->rotationTrack()));
    EXPECT_EQ(2.5f, v->endTime());
    EXPECT_EQ(TransformAnimation::OSCILLATE, v->endBehaviour());
    EXPECT_EQ(20, v->rotationKeyRate());
    EXPECT_EQ(nullptr, k->positionAnim());
    EXPECT_EQ(keysOf(keyframes->scaleTrack()), keysOf(k->scaleTrack()));
    EXPECT_EQ(TransformAnimation::STOP, k->endBehaviour());
    EXPECT_EQ(7, k->scaleKeyRate());

    // Version 192 has no end time: the rotation keys over the rotation rate, 0 without a rate.
    for (int rate : {15, 0}) {
        Bytes file;
        // Position, rotation and scale key rates, then end behaviour 0, then a form flag of 1
        // choosing keyframe sequences.
        file.header(192).i8(1).i8(rate).i8(1).i8(0).i8(1);
        file.i32(0);                          // no positions
        // Rotation track: 30 keys of dimension 4, the minimum and maximum float4s, then 30 x 4
        // quantised uint16 values.
        file.i32(30).i32(4).f4(0, 0, 0, 0).f4(1, 1, 1, 1);
        for (int i = 0; i < 30 * 4; ++i)
            file.i16(i);
        file.i32(0);                          // no scales
        Reading old(file.s);
        // With no end time in the file it becomes keys over rate: 30 / 15 = 2. A rate of 0 gives 0
        // rather than a division by zero.
        EXPECT_EQ(rate ? 2.f : 0.f, old.in.readTransformAnimation()->endTime()) << rate;
    }
    // Before 192 there is no form flag: three keyframe records follow the rates.
    Bytes file;
    // Rates of 1 for position, rotation and scale, then end behaviour 3, which reads back as STOP.
    file.header(191).i8(1).i8(1).i8(1).i8(3);
    const float key[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i)
        file.i32(1).str("V3_32").f32(1).f4(0, 0, 0, 0).raw(key, sizeof key);
    file.i32(SENTINEL);
    Reading old(file.s);
    lang::Ptr<TransformAnimation> read = old.in.readTransformAnimation();
    EXPECT_EQ(TransformAnimation::STOP, read->endBehaviour());
    EXPECT_EQ((std::vector<float>{1, 2, 3, 0}), floatsOf(read->positionTrack()->getKeyframe(0)));
    EXPECT_EQ(SENTINEL, old.in.readInt());

    // End behaviour 4 lies outside the accepted values and is refused.
    EXPECT_EQ("Failed to load scene \"ByteArrayInputStream\". Invalid transform animation end behaviour (4).",
              corruption(Bytes().header(193).i8(1).i8(1).i8(1).i8(4).s,
                         [](hgr::SceneInputStream& in) { in.readTransformAnimation(); }));
}

// A set of name-and-text pairs round-trips, and a null set is written so that it reads back as
// null.
TEST(HgrSceneFile, UserPropertySets) {
    lang::Ptr<hgr::UserPropertySet> set = new hgr::UserPropertySet;
    set->put("box", "billboard=1");
    set->put("lamp", "time = 2.5\nparticle=smoke");
    Writing writing;
    writing.out.writeUserPropertySet(set);
    writing.out.writeUserPropertySet(nullptr);
    Reading reading(writing.data());
    lang::Ptr<hgr::UserPropertySet> read = reading.in.readUserPropertySet();
    ASSERT_EQ(2, read->size());
    EXPECT_EQ("time = 2.5\nparticle=smoke", std::string(read->get("lamp").c_str()));
    EXPECT_EQ(nullptr, reading.in.readUserPropertySet().ptr()); // no pairs, no set

    // Numbers print as %g does.
    for (auto row : {std::make_pair(-1, "-1"), std::make_pair(1000001, "1e+06")}) {
        // The size check refuses -1 and 1000001. The count 1000000 passes it, as the next check
        // shows, and fails only when the stream runs out.
        const int count = row.first;
        EXPECT_EQ(std::string("Failed to load scene \"ByteArrayInputStream\". Invalid user property set size (") +
                      row.second + ").",
                  corruption(Bytes().header(193).i32(count).s,
                             [](hgr::SceneInputStream& in) { in.readUserPropertySet(); }));
    }
    EXPECT_EQ("Unexpected end of file in ByteArrayInputStream.", thrownMessage<io::IOException>([] {
                  Reading reading(Bytes().header(193).i32(1000000).s);
                  reading.in.readUserPropertySet();
              }));
}

namespace {

/** A context whose primitives differ from what was asked: no normals, or 4-byte indices. */
class OddContext : public FakeContext {
public:
    // When set, each created primitive lacks the normal stream the reader asked for.
    bool dropNormals = false;
    // When set, each created primitive reports 4-byte indices.
    bool wideIndices = false;

    // Copies the requested format and drops DT_NORMAL if asked. It then returns either a
    // WidePrimitive, which does not receive the usage flags, or FakeContext's own primitive.
    gr::Primitive* createPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format, int vertices,
                                   int indices, UsageFlags usage) override {
        gr::VertexFormat made = format;
        if (dropNormals)
            made.setDataFormat(VertexFormat::DT_NORMAL, VertexFormat::NONE);
        if (wideIndices)
            return new WidePrimitive(type, made, vertices, indices);
        return FakeContext::createPrimitive(type, made, vertices, indices, usage);
    }

private:
    // A FakePrimitive whose index data pointer comes from the base class but whose reported index
    // size is 4.
    class WidePrimitive : public FakePrimitive {
    public:
        using FakePrimitive::FakePrimitive;
        void getIndexDataPtr(unsigned short** data, int* indexSize) override {
            FakePrimitive::getIndexDataPtr(data, indexSize);
            *indexSize = 4;
        }
    };
};

// A version-193 primitive record with one vertex and one index. It has a position stream alone, or
// position and normal streams. Every value is zero apart from the counts and the two (1, 0, 0, 0)
// float4s.
std::string primitiveRecord(bool normals) {
    Bytes file;
    file.header(193).i32(1).i32(1).i8(normals ? 2 : 1).str("DT_POSITION").str("V3_32");
    if (normals)
        file.str("DT_NORMAL").str("V3_32");
    file.i16(0).i16(0).f4(1, 0, 0, 0).f4(1, 0, 0, 0).f4(0, 0, 0, 0).f4(0, 0, 0, 0).f4(0, 0, 0, 0);
    return file.i16(0).i8(0).s;
}

} // namespace

// The reader checks the primitive the context returns. A vertex format that differs from the
// file's is refused, with the file's format named first and the created one second. An index size
// other than 2 is also refused.
TEST(HgrSceneFile, PrimitivesTheContextCannotMake) {
    OddContext context;
    // Each call parses a fresh record, so both checks see the same input.
    auto read = [&] {
        Reading reading(primitiveRecord(true));
        int material;
        reading.in.readPrimitive(&context, &material);
    };
    context.dropNormals = true;
    // toString() brings its own parentheses.
    EXPECT_EQ("Failed to load scene \"ByteArrayInputStream\". Primitive vertex format ((DT_POSITION=V3_32, "
              "DT_NORMAL=V3_32)) should be ((DT_POSITION=V3_32))",
              thrownMessage<io::DataCorruptedException>(read));
    context.dropNormals = false;
    context.wideIndices = true;
    EXPECT_EQ("Failed to load scene \"ByteArrayInputStream\". Invalid face index size (4).",
              thrownMessage<io::DataCorruptedException>(read));
}

// Each row gives the writer something the file cannot express and expects its IOException. The
// cases are a parent, primitive, bone or shader missing from the list passed in, 4-byte indices,
// an index at or past the vertex count, and a sequence format other than V3_32 or V4_32.
TEST(HgrSceneFile, WriterRefusals) {
    FakeContext context;
    lang::Ptr<FakeShader> shader = new FakeShader;
    lang::Array<gr::Shader*> shaders;
    shaders.add(shader);
    lang::Ptr<hgr::Node> root = new hgr::Node;
    lang::Ptr<hgr::Mesh> mesh = new hgr::Mesh;
    mesh->setName("box");
    mesh->linkTo(root);
    lang::Ptr<gr::Primitive> primitive = scenefile::triangles(&context, shader, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    mesh->addPrimitive(primitive);
    lang::Array<gr::Primitive*> primitives;
    primitives.add(primitive);
    lang::Array<hgr::Node*> nodes;
    nodes.add(root);
    nodes.add(mesh);
    lang::Array<hgr::Node*> onlyMesh;
    onlyMesh.add(mesh);

    // Two vertices but an index of 2, one past the last vertex.
    lang::Ptr<gr::Primitive> outOfRange = scenefile::triangles(&context, shader, {{0, 0, 0}, {1, 0, 0}}, {0, 1, 2});
    lang::Ptr<OddContext> odd = new OddContext;
    odd->wideIndices = true;
    // Built on OddContext, so it reports 4-byte indices.
    lang::Ptr<gr::Primitive> wide = scenefile::triangles(odd, shader, {{0, 0, 0}}, {0});
    lang::Ptr<hgr::Mesh> boned = new hgr::Mesh;
    boned->setName("skin");
    lang::Ptr<hgr::Node> stray = new hgr::Node;
    // stray is a bone of boned but appears in no node list.
    boned->addBone(stray, math::float3x4(1));
    lang::Ptr<KeyframeSequence> packed = new KeyframeSequence(2, VertexFormat::V3_16);

    struct Row {
        std::function<void(hgr::SceneOutputStream&)> write;
        std::string message;
    };
    const Row rows[] = {
        {[&](hgr::SceneOutputStream& out) { out.writeNode(mesh, onlyMesh); },
         "Parent node of box not in global node list in scene file \"ByteArrayInputStream\""},
        {[&](hgr::SceneOutputStream& out) { out.writeMesh(mesh, lang::Array<gr::Primitive*>(), nodes); },
         "Primitive of box not in global primitive list in scene file \"ByteArrayInputStream\""},
        {[&](hgr::SceneOutputStream& out) { out.writeMesh(boned, primitives, nodes); },
         "Bone of skin not in global node list in scene file \"ByteArrayInputStream\""},
        {[&](hgr::SceneOutputStream& out) { out.writePrimitive(primitive, lang::Array<gr::Shader*>()); },
         "Shader which was used in primitive is not listed in global shader list of scene file "
         "\"ByteArrayInputStream\""},
        {[&](hgr::SceneOutputStream& out) { out.writePrimitive(wide, shaders); },
         "Index size not 2 in scene file \"ByteArrayInputStream\""},
        {[&](hgr::SceneOutputStream& out) { out.writePrimitive(outOfRange, shaders); },
         "Wrote out-of-bounds index data in scene file \"ByteArrayInputStream\""},
        {[&](hgr::SceneOutputStream& out) { out.writeKeyframeSequence(packed); },
         "writeKeyframeSequence supports only V3_32 and V4_32 (tried to write V3_16)"},
    };
    for (const Row& row : rows) {
        Writing writing;
        EXPECT_EQ(row.message, thrownMessage<io::IOException>([&] { row.write(writing.out); }));
    }

    // Names are read with a signed 16-bit count: a longer one is refused and nothing is written.
    mesh->setName(std::string(32768, 'n').c_str());
    Writing writing;
    EXPECT_EQ("Too long UTF-8 string to write to ByteArrayInputStream",
              thrownMessage<io::IOException>([&] { writing.out.writeNode(mesh, nodes); }));
    // Only the 14-byte header is present, so the refusal came before any part of the node record
    // was written.
    EXPECT_EQ(14u, writing.data().size());
}

namespace {

// be32, be16 and f32 encode a value exactly as Bytes, and so the writer, does. They are used to
// find markers in a written file and to patch over its bytes.
std::string be32(int64_t v) {
    return Bytes().i32(v).s;
}
std::string be16(int v) {
    return Bytes().i16(v).s;
}
std::string f32(float v) {
    return Bytes().f32(v).s;
}

/**
 * One of each record: textures "wood.png" (2D) and "sky" (cube), material
 * "mat", a triangle, and the roots box (mesh, with the plain child bone),
 * cam, lamp, dummy (with the line set wire) and root2; an animation per node
 * and a property text for box. Nodes in file order: box, cam, lamp, dummy,
 * wire, bone, root2.
 */
struct SampleScene {
    // Supplies the primitives for the reader and records shader requests, such as the one for the
    // line set.
    FakeContext context;
    // Records texture and shader requests, so tests can check which paths the loader asked for.
    MemoryResourceManager resources;
    // The file is written here as sample.hgr, and texture and shader names resolve relative to
    // this folder.
    TempFolder folder;
    scenefile::Content content;
    // Full path of sample.hgr, fixed at construction and reused by every load.
    std::string path;

    // path is built in the initialiser; folder is declared first, so it already exists by then.
    SampleScene() : path(folder.path("sample.hgr")) {
        lang::Ptr<FakeShader> shader = new FakeShader("mat");
        // The second value marks the kind: wood.png is 0 and loads as a 2D texture, while sky is 1
        // and loads as a cube.
        content.textures = {{"wood.png", 0}, {"sky", 1}};
        scenefile::Material material;
        material.name = "mat";
        material.file = "mesh-test";
        material.shader = shader.ptr();
        material.flags = 3;
        // Texture slots refer to content.textures by index: BASEMAP to 0, wood.png, and ENVMAP to
        // 1, sky.
        material.textures = {{"BASEMAP", 0}, {"ENVMAP", 1}};
        material.vectors = {{"DIFFUSE", math::float4(1, 0.5f, 0.25f, 1)}};
        material.floats = {{"SHININESS", 8}};
        content.materials.push_back(material);
        lang::Ptr<gr::Primitive> triangle =
            scenefile::triangles(&context, shader, {{0.125f, 0, 0}, {1, 0, 0}, {0, 1.5f, 0}}, {0, 1, 2});
        // The triangle's used-bone list holds 0, an index into box's bone list, which has exactly
        // one bone.
        const unsigned char used[] = {0};
        triangle->setUsedBones(used, 1);
        content.primitives.push_back(triangle);

        lang::Ptr<hgr::Mesh> box = scenetest::named<hgr::Mesh>("box");
        box->addPrimitive(triangle);
        box->setPosition(math::float3(10, 0, 0));
        hgr::Node* bone = scenetest::named("bone", box);
        // The bone's inverse rest transform is float3x4(2); after loading, its m[1][1] is checked
        // to be 2.
        box->addBone(bone, math::float3x4(2));
        lang::Ptr<hgr::Camera> cam = scenetest::named<hgr::Camera>("cam");
        cam->setFront(1);
        cam->setBack(100);
        cam->setHorizontalFov(1.25f);
        lang::Ptr<hgr::Light> lamp = scenetest::named<hgr::Light>("lamp");
        lamp->setColor(math::float3(1, 0.5f, 0));
        lamp->setType(hgr::Light::TYPE_SPOT);
        lamp->setInnerCone(0.5f);
        lamp->setOuterCone(1.f);
        lamp->setFarAttenStart(10);
        lamp->setFarAttenEnd(20);
        lang::Ptr<hgr::Dummy> dummy = scenetest::named<hgr::Dummy>("dummy");
        dummy->setBox(math::float3(-1, -2, -3), math::float3(1, 2, 3));
        lang::Ptr<hgr::Lines> wire = new hgr::Lines(&context, "lines-alpha");
        wire->setName("wire");
        wire->addLine(math::float3(0, 0, 0), math::float3(1, 1, 1), math::float4(1, 0, 0, 1));
        wire->addLine(math::float3(1, 1, 1), math::float3(2, 0, 0), math::float4(0, 1, 0, 1));
        wire->addPath(0, 1);
        wire->linkTo(dummy);
        // There are five roots. bone and wire enter the file as children, and fileOrder places the
        // nodes as box, cam, lamp, dummy, wire, bone, root2.
        content.roots = {box.ptr(), cam.ptr(), lamp.ptr(), dummy.ptr(), scenetest::named("root2")};

        lang::Ptr<KeyframeSequence> rotations = new KeyframeSequence(1, VertexFormat::V4_32);
        rotations->setKeyframe(0, math::float4(0, 0, 0, 1));
        // One animation per node in file order, named after the node. Its single position key has
        // x equal to the node's place in that order, from box 0 to root2 6. All share one rotation
        // sequence and have no scale track.
        for (hgr::Node* node : scenefile::fileOrder(content)) {
            lang::Ptr<KeyframeSequence> positions = new KeyframeSequence(1, VertexFormat::V3_32);
            positions->setKeyframe(0, math::float4(float(content.animations.size()), 0, 0, 0));
            content.animations.push_back(
                {node->name().c_str(), new TransformAnimation(TransformAnimation::REPEAT, positions, rotations,
                                                              nullptr, 1, 1, 1)});
        }
        content.properties = new hgr::UserPropertySet;
        content.properties->put("box", "billboard=1");
    }

    // Serialises the whole content into one file image, header included.
    std::string bytes() const { return scenefile::write(content); }

    lang::Ptr<hgr::Scene> load(const std::string& data) {
        // Overwrites the same file each time, so every load sees only the bytes given.
        folder.write("sample.hgr", data);
        return new hgr::Scene(&context, path.c_str(), &resources, "", "", "");
    }
};

} // namespace

// Loads the sample file and checks that each record kind survives: roots, and texture and shader
// requests resolved against the file's folder. It also checks material values, the mesh's
// primitive, bones and transform, the camera, light, dummy and line set, the animations, and the
// property text.
TEST(HgrSceneFile, WholeFileRoundTrip) {
    SampleScene sample;
    lang::Ptr<hgr::Scene> scene = sample.load(sample.bytes());
    const std::string folder = sample.folder.path();
    // The roots come back in the reverse of the order they were given in content.roots.
    EXPECT_EQ((std::vector<std::string>{"root2", "dummy", "lamp", "cam", "box"}), scenetest::names(scene));
    EXPECT_EQ((std::vector<std::string>{folder + "/wood.png"}), sample.resources.textureRequests);
    EXPECT_EQ(1u, sample.resources.cubeTextures.count(folder + "/sky"));
    ASSERT_EQ(1u, sample.resources.shaders.size());
    FakeShader* material = sample.resources.shaders[0];
    EXPECT_EQ(folder + "/mesh-test", std::string(sample.resources.shaderRequests[0]));
    EXPECT_EQ("mat", std::string(material->name().c_str()));
    // BASEMAP points at the very texture object the resource manager handed out for wood.png.
    EXPECT_EQ(sample.resources.textures[folder + "/wood.png"].ptr(), material->values().at("BASEMAP").texture);
    EXPECT_EQ((std::vector<float>{1, 0.5f, 0.25f, 1}), material->values().at("DIFFUSE").floats);
    EXPECT_EQ((std::vector<float>{8}), material->values().at("SHININESS").floats);

    auto* box = static_cast<hgr::Mesh*>(scene->getNodeByName("box"));
    ASSERT_EQ(1, box->primitives());
    gr::Primitive* triangle = box->getPrimitive(0);
    EXPECT_EQ(material, triangle->shader());
    // The vertices span x from 0 to 1 and y up to 1.5. 0.125 is not the minimum, because the third
    // vertex has x 0.
    EXPECT_EQ(0.f, triangle->boundMin().x);
    EXPECT_EQ(1.f, triangle->boundMax().x);
    EXPECT_EQ(1.5f, triangle->boundMax().y);
    ASSERT_EQ(1, box->bones());
    EXPECT_EQ(scene->getNodeByName("bone"), box->getBone(0));
    EXPECT_EQ(2.f, box->getBoneInverseRestTransform(0).m[1][1]);
    EXPECT_EQ(10.f, box->transform().m[0][3]);
    EXPECT_EQ(box, scene->getNodeByName("bone")->parent());
    ASSERT_EQ(1, box->lights());
    EXPECT_EQ(scene->getNodeByName("lamp"), box->getLight(0));
    // The property text billboard=1 stored under box sets the mesh's billboard flag on load.
    EXPECT_TRUE(box->billBoard());

    auto* cam = static_cast<hgr::Camera*>(scene->getNodeByName("cam"));
    EXPECT_EQ(1.f, cam->front());
    EXPECT_EQ(100.f, cam->back());
    EXPECT_FLOAT_EQ(1.25f, cam->horizontalFov());
    auto* lamp = static_cast<hgr::Light*>(scene->getNodeByName("lamp"));
    EXPECT_EQ(hgr::Light::TYPE_SPOT, lamp->type());
    EXPECT_EQ(0.5f, lamp->color().y);
    EXPECT_EQ(1.f, lamp->outerCone());
    EXPECT_EQ(20.f, lamp->farAttenEnd());
    auto* dummy = static_cast<hgr::Dummy*>(scene->getNodeByName("dummy"));
    EXPECT_EQ(-3.f, dummy->boxMin().z);
    auto* wire = static_cast<hgr::Lines*>(scene->getNodeByName("wire"));
    EXPECT_EQ(dummy, wire->parent());
    ASSERT_EQ(2, wire->lines());
    EXPECT_EQ(1, wire->paths());
    EXPECT_EQ(2.f, wire->getLine(1).end.x);
    EXPECT_EQ(1.f, wire->getLine(0).startColor.y); // colours are not stored: white
    EXPECT_EQ(folder + "/lines-alpha", sample.context.shaderRequests.back());

    ASSERT_NE(nullptr, scene->transformAnimations());
    // Seven animations, one per node in file order, and root2's position key x is 6 as assigned in
    // SampleScene.
    EXPECT_EQ(7, scene->transformAnimations()->size());
    EXPECT_EQ(6.f, scene->transformAnimations()->get("root2")->positionTrack()->getKeyframe(0).x);
    EXPECT_EQ("billboard=1", std::string(scene->userProperties()->get("box").c_str()));
}

// Each row patches or truncates the good file at an offset and expects the loader's exact message.
// The offsets come from names and check ids found in the written bytes, so they follow the layout
// rather than fixed numbers.
TEST(HgrSceneFile, MalformedFiles) {
    SampleScene sample;
    const std::string good = sample.bytes();
    const std::string file = "Failed to load scene \"" + sample.path + "\". ";
    const std::string stream = "Failed to load scene \"ByteArrayInputStream\". ";
    const std::string eof = "Unexpected end of file in ByteArrayInputStream.";
    // Start of the triangle's vertex positions: after the format name V3_32 (5 chars), the 2-byte
    // material index, the 2-byte primitive type, and two 16-byte scale-bias float4s.
    const size_t positions = good.find("V3_32") + 5 + 2 + 2 + 16 + 16;
    const size_t box = good.find("box") + 3 + 48 + 12; // after the parent index
    // cam's front plane, after 60 bytes of transform and node ints; the back plane and field of
    // view follow at +4 and +8.
    const size_t cam = good.find("cam") + 3 + 60;
    // lamp's inner cone, past the node record and 28 further bytes of light data; the outer cone
    // and the one-byte type follow at +4 and +8.
    const size_t lamp = good.find("lamp") + 4 + 60 + 12 + 8 + 8;
    // wire's line count, with its path count right after.
    const size_t wire = good.find("wire") + 4 + 60;
    // root2's parent index, which follows the name, the transform, then the flags and id.
    const size_t root2 = good.find("root2") + 5 + 48 + 8;
    const size_t animations = good.find(be32(0x12345608)) + 4;
    // offset and bytes give where to patch. An empty bytes string instead cuts the file at offset.
    struct Row {
        size_t offset;
        std::string bytes;
        std::string message;
        bool corrupt = true; // else the stream's end-of-file IOException
    };
    // A negative count is refused outright. A large count that passes its range check fails with
    // end of file, because the bytes run out. A material, texture, primitive or bone index outside
    // its list is refused. Parent 6 is root2's own place, and parent 5 would make box and bone
    // each other's parent.
    const Row rows[] = {
        {0, "x", "Scene file \"ByteArrayInputStream\" does not start with 'hgrf' tag"},
        {12, be16(6), "Cannot load scene file " + sample.path + ", invalid platform (file:gl1, current:gl2)"},
        {35, be32(0x1234560a),
         "Failed to load scene file \"ByteArrayInputStream\", check id was 1234560a but should be 12345600"},
        {good.find(be32(0x12345605)), be32(0x12345606),
         "Failed to load scene file \"ByteArrayInputStream\", check id was 12345606 but should be 12345605"},
        {39, be32(-1), file + "Invalid texture count (-1)."},
        {39, be32(100000000), eof, false},
        {good.find("wood.png") + 8, be32(2),
         file + "Invalid texture type (\"" + sample.folder.path("wood.png") + "\" type was 2)"},
        {good.find("BASEMAP") + 7, be16(2), file + "Invalid texture index (2) in material \"mat\""},
        {good.find("BASEMAP") + 7, be16(-1), file + "Invalid texture index (-1) in material \"mat\""},
        {good.find(be32(0x12345601)) + 4, be32(-2), file + "Invalid primitive count (-2)."},
        {good.find(be32(0x12345601)) + 4, be32(50000000), eof, false},
        {good.find(be32(0x12345601)) + 8, be32(65536), stream + "Invalid vertex count (65536)."},
        {good.find(be32(0x12345601)) + 8, be32(-1), stream + "Invalid vertex count (-1)."},
        {good.find(be32(0x12345601)) + 12, be32(-1), stream + "Invalid face index count (-1)."},
        {good.find(be32(0x12345601)) + 12, be32(65536), stream + "Invalid face index count (65536)."},
        {good.find(be32(0x12345601)) + 12, be32(60000), eof, false},
        {good.find("DT_POSITION"), "DT_POSITIOX", "Invalid vertex data type in \"ByteArrayInputStream\": DT_POSITIOX"},
        {good.find("V3_32"), "V3_3X", "Invalid vertex data format in \"ByteArrayInputStream\": V3_3X"},
        {good.find("V3_32") + 5, be16(-1), file + "Invalid material index (-1), maximum is 1."},
        {good.find("V3_32") + 5, be16(1), file + "Invalid material index (1), maximum is 1."},
        {good.find("V3_32") + 7, be16(6), stream + "Primitive type (6) invalid"},
        {positions + 36 + 4, std::string("\x03\x00", 2), stream + "Invalid face vertex index (face 2)."},
        {positions + 36 + 6 + 1, std::string(1, '\x01'), file + "Invalid bone index (1) in \"box\"."},
        {good.find(be32(0x12345602)) + 4, be32(-1), file + "Invalid mesh count (-1)."},
        {box, be32(-1), file + "Invalid primitive index count (-1)."},
        {box + 4, be32(1), file + "Invalid primitive index (1) in primitive 0."},
        {box + 8, be32(-3), file + "Invalid bone count (-3)."},
        {box + 8, be32(200000), eof, false},
        {box + 12, be32(99), file + "Invalid bone index (99) in \"box\"."},
        {box + 12, be32(-1), file + "Invalid bone index (-1) in \"box\"."},
        {good.find(be32(0x12345603)) + 4, be32(-1), file + "Invalid camera count (-1)."},
        {cam, f32(0.00009f), file + "Invalid front/back plane (9e-05/100) in \"cam\"."},
        {cam + 4, f32(0.5f), file + "Invalid front/back plane (1/0.5) in \"cam\"."},
        {cam + 4, f32(2e9f), file + "Invalid front/back plane (1/2e+09) in \"cam\"."},
        {cam + 8, f32(3.2f), file + "Invalid horizontal field-of-view (3.2) in \"cam\"."},
        {cam + 8, f32(0.02f), file + "Invalid horizontal field-of-view (0.02) in \"cam\"."},
        {cam + 8, be32(0x7FC00000), file + "Invalid horizontal field-of-view (nan) in \"cam\"."},
        {good.find(be32(0x12345604)) + 4, be32(-1), file + "Invalid light count (-1)."},
        {lamp, f32(4), file + "Light inner cone (4) invalid in object \"lamp\"."},
        {lamp + 4, f32(-1), file + "Light outer cone (-1) invalid in object \"lamp\"."},
        {lamp + 8, std::string(1, '\0'), file + "Light type (0) invalid in object \"lamp\"."},
        {lamp + 8, std::string(1, '\4'), file + "Light type (4) invalid in object \"lamp\"."},
        {good.find(be32(0x12345605)) + 4, be32(-1), file + "Invalid dummy count (-1)."},
        {good.find(be32(0x12345606)) + 4, be32(-1), file + "Invalid line set count (-1)."},
        {wire, be32(3) + be32(4), file + "Invalid line/path count (3/4)"},
        {wire, be32(100001) + be32(0), file + "Invalid line/path count (100001/0)"},
        {wire, be32(-1) + be32(0), file + "Invalid line/path count (-1/0)"},
        {wire, be32(2) + be32(-1), file + "Invalid line/path count (2/-1)"},
        {wire, be32(100000) + be32(0), eof, false},
        {good.find(be32(0x12345607)) + 4, be32(-1), file + "Invalid node count (-1)."},
        {root2, be32(7), file + "Invalid node parent index (7) in \"root2\"."},
        {root2, be32(6), file + "Invalid node parent index (6) in \"root2\"."}, // its own index
        {box - 4, be32(5), file + "Invalid node parent index (5) in \"box\"."}, // box -> bone -> box
        {animations, be32(-1), file + "Invalid transform animation count (-1)."},
        {animations, be32(3), file + "Transform animation count (3) does not match node count (7)."},
        {animations + 6, "x", file + "Transform animation (xox) does not match node name (box)."},
        {good.find(be32(0x12345609)) + 4, be32(-1), stream + "Invalid user property set size (-1)."},
        {good.size() - 3, "", eof, false}, // cut short
        {good.find("root2") + 20, "", eof, false}, // inside a plain node
    };
    // Each row starts from an intact copy of good. replace overwrites in place, since the patch
    // and the span it covers are the same length.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        // Every found offset must lie inside the file before it is patched or cut.
        ASSERT_LT(row.offset, good.size());
        std::string bad = good;
        if (row.bytes.empty())
            bad.resize(row.offset);
        else
            bad.replace(row.offset, row.bytes.size(), row.bytes);
        // Structural refusals throw DataCorruptedException, while running out of bytes throws the
        // plain IOException.
        if (row.corrupt)
            EXPECT_EQ(row.message, thrownMessage<io::DataCorruptedException>([&] { sample.load(bad); }));
        else
            EXPECT_EQ(row.message, thrownMessage<io::IOException>([&] { sample.load(bad); }));
    }
}

// A version-179 file: the 8-byte header, fog type 1, and four fog floats including the end
// distance 110. After them, every section follows its check id with a zero count.
TEST(HgrSceneFile, OldFilesLoadOnlyOnPlatformZero) {
    // Version 179: no header word, no platform (so "dx"), two-byte counts.
    Bytes file;
    file.header(179).i8(1).f32(10).f32(110).f32(0.5f).f32(0.5f).f32(0.5f);
    file.i32(0x12345600).i32(0).i32(0);
    for (int section = 1; section <= 9; ++section)
        file.i32(0x12345600 + section).i32(0);
    SampleScene sample;
    // With no platform field the file counts as dx, which the gl2 FakeContext refuses.
    EXPECT_EQ("Cannot load scene file " + sample.path + ", invalid platform (file:dx, current:gl2)",
              thrownMessage<io::DataCorruptedException>([&] { sample.load(file.s); }));
    // Once the context reports PLATFORM_DX, the same bytes load.
    sample.context.platformType = gr::Context::PLATFORM_DX;
    lang::Ptr<hgr::Scene> scene = sample.load(file.s);
    // Fog type byte 1 reads as FOG_LINEAR.
    EXPECT_EQ(hgr::Scene::FOG_LINEAR, scene->fogType());
    EXPECT_EQ(110.f, scene->fogEnd());
    // All sections are empty, so there are no nodes and no animations, and the property set is
    // null rather than empty.
    EXPECT_EQ(nullptr, scene->firstChild());
    EXPECT_EQ(0, scene->transformAnimations()->size());
    EXPECT_EQ(nullptr, scene->userProperties());
}
