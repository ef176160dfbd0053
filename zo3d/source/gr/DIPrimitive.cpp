/*
 * Stores a primitive's vertices and 16-bit indices in one zero-filled allocation: a header, then
 * one stream per vertex data type present in the format, then the indices. setFormat checks sizes,
 * frees any earlier data and lays out the streams. The typed setters and getters convert between
 * float4 arrays and each stream's stored format through VertexFormat. Triangle sorting computes
 * each triangle's squared distance to a point and rewrites the index order. packBones compacts
 * bone indices into a palette held by setUsedBones, and findSplit picks triangles whose palette
 * bones fit a limit.
 */
#include <gr/DIPrimitive.h>

#include <gr/GraphicsException.h>
#include <lang/Format.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace gr {

namespace {

// Used to average the three corners of a triangle.
const float ONE_THIRD = 0.33333334f;
/** Bone numbers a palette can hold: 0..254. */
const int MAX_BONES = 255;

// Reports the caller's range and the stream size in a GraphicsException; both range checks and bad
// texture-coordinate sets use it.
[[noreturn]] void throwOutOfRange(int first, int count, int size) {
    lang::throwError(
        GraphicsException(lang::Format("Primitive data out of range: first {0}, count {1}, size {2}", first, count, size)));
}

void checkRange(int first, int count, int size) {
    // The sum is widened, so first near INT_MAX plus count cannot wrap to a small value and pass.
    // An empty range at the end (first == size, count 0) is allowed.
    if (first < 0 || count < 0 || static_cast<long long>(first) + count > size)
        throwOutOfRange(first, count, size);
}

/** True when the float names an entry of a table of n; NaN never does. */
bool inTable(float x, int n) { return x >= 0.f && x < float(n); }

/** The bone matrix b applied to p, with the matrix read transposed (as bone matrices are uploaded). */
math::float3 boneTransform(const math::float4x4& b, const math::float4& p) {
    const float* m = &b.m[0][0];
    return math::float3(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[12], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[13],
                        m[8] * p.x + m[9] * p.y + m[10] * p.z + m[14]);
}

math::float3 skinBone(const math::float4& p, float bone, const math::float4x4* bones, int boneCount) {
    // A bone index that is out of range or NaN leaves the position unskinned.
    return inTable(bone, boneCount) ? boneTransform(bones[int(bone)], p) : p.xyz();
}

} // namespace

// The scale-bias (1, 0, 0, 0) is the identity, matching m_texScaleBiasIdentity set to true.
DIPrimitive::DIPrimitive()
    : m_positionScaleBias(1, 0, 0, 0), m_texScaleBias(1, 0, 0, 0), m_boundMin(0, 0, 0), m_boundMax(0, 0, 0),
      m_boundRadius(0), m_data(nullptr), m_usedBoneArray(nullptr), m_vertices(0), m_indices(0), m_vertexRangeBegin(0),
      m_vertexRangeEnd(0), m_indexRangeBegin(0), m_indexRangeEnd(0), m_usedBones(0), m_texScaleBiasIdentity(true),
      m_streams(), m_indexData(nullptr) {}

DIPrimitive::~DIPrimitive() {
    // Virtual calls in a destructor stay in this class, as the base parts' own clean-up does.
    reset();
}

void DIPrimitive::setFormat(const VertexFormat& format, int vertices, int indices) {
    // Sizes are summed in 64 bits before the check; indices stop at 0xFFFF because they are stored
    // as 16-bit values. Example: 100 vertices of 32 bytes and 300 indices need 3200 + 600 bytes
    // plus the header.
    const long long bytes = static_cast<long long>(format.vertexSize()) * vertices + 2LL * indices + HEADER_SIZE;
    if (vertices < 0 || indices < 0 || indices > 0xFFFF || bytes > INT_MAX)
        lang::throwError(
            GraphicsException(lang::Format("Invalid primitive size: {0} vertices, {1} indices", vertices, indices)));
    // reset frees the earlier data and bone palette before the new counts are stored; the vertex
    // and index ranges then cover everything.
    reset();
    m_format = format;
    m_vertices = vertices;
    m_indices = indices;
    m_vertexRangeEnd = vertices;
    m_indexRangeEnd = indices;
    allocate(format, vertices, indices);
}

void DIPrimitive::allocate(const VertexFormat& format, int vertices, int indices) {
    // calloc zero-fills, so streams never written read back as zeros. Streams are not interleaved:
    // each type takes its aligned element size times the vertex count, in data type order, and the
    // indices follow the last stream.
    m_data = static_cast<unsigned char*>(std::calloc(size_t(memoryUsed()), 1));
    if (!m_data)
        lang::throw_OutOfMemoryException();
    unsigned char* p = m_data + HEADER_SIZE;
    for (int t = 0; t < VertexFormat::DATATYPE_COUNT; ++t) {
        const VertexFormat::DataFormat f = format.getDataFormat(VertexFormat::DataType(t));
        // Types the format lacks get a null stream; the setters skip it and the getters fill zeros
        // instead.
        m_streams[t] = f != VertexFormat::NONE ? p : nullptr;
        p += VertexFormat::getDataSizeAligned(f, format.alignEach()) * vertices;
    }
    m_indexData = indices > 0 ? reinterpret_cast<unsigned short*>(p) : nullptr;
}

void DIPrimitive::deallocate() {
    std::free(m_data);
    m_data = nullptr;
    std::fill(m_streams, m_streams + VertexFormat::DATATYPE_COUNT, nullptr);
    m_indexData = nullptr;
}

void DIPrimitive::reset() {
    setUsedBones(nullptr, 0);
    m_format = VertexFormat();
    m_vertices = m_indices = 0;
    m_vertexRangeBegin = m_vertexRangeEnd = m_indexRangeBegin = m_indexRangeEnd = 0;
    deallocate();
}

void DIPrimitive::checkVertexRange(int first, int count) const { checkRange(first, count, m_vertices); }

void DIPrimitive::checkIndexRange(int first, int count) const { checkRange(first, count, m_indices); }

VertexFormat::DataType DIPrimitive::textureCoordinateType(int set, int first, int count, int size) {
    // Only sets 0 to 3 exist; any other set is reported with the caller's range numbers.
    if (set < 0 || set > 3)
        throwOutOfRange(first, count, size);
    return VertexFormat::DataType(VertexFormat::DT_TEX0 + set);
}

void DIPrimitive::setVertexData(VertexFormat::DataType type, int first, const void* data,
                                VertexFormat::DataFormat dataFormat, int count) {
    // The range is checked even when the format lacks the type, so a bad range throws before the
    // write would be skipped.
    checkVertexRange(first, count);
    unsigned char* dst;
    int pitch;
    getVertexDataPtr(type, &dst, &pitch);
    if (dst)
        VertexFormat::copyData(dst + first * pitch, pitch, m_format.getDataFormat(type), data,
                               VertexFormat::getDataSize(dataFormat), dataFormat, count);
}

void DIPrimitive::setVertexData(VertexFormat::DataType type, int first, const math::float4* data, int count) {
    setVertexData(type, first, data, VertexFormat::V4_32, count);
}

void DIPrimitive::setVertexPositions(int first, const math::float4* v, int count) {
    setVertexData(VertexFormat::DT_POSITION, first, v, count);
}
void DIPrimitive::setVertexTransformedPositions(int first, const math::float4* v, int count) {
    setVertexData(VertexFormat::DT_POSITIONT, first, v, count);
}
void DIPrimitive::setVertexNormals(int first, const math::float4* v, int count) {
    setVertexData(VertexFormat::DT_NORMAL, first, v, count);
}
void DIPrimitive::setVertexDiffuseColors(int first, const math::float4* v, int count) {
    setVertexData(VertexFormat::DT_DIFFUSE, first, v, count);
}
void DIPrimitive::setVertexSpecularColors(int first, const math::float4* v, int count) {
    setVertexData(VertexFormat::DT_SPECULAR, first, v, count);
}
void DIPrimitive::setVertexTangents(int first, const math::float4* v, int count) {
    setVertexData(VertexFormat::DT_TANGENT, first, v, count);
}
void DIPrimitive::setVertexBoneWeights(int first, const math::float4* v, int count) {
    setVertexData(VertexFormat::DT_BONEWEIGHTS, first, v, count);
}
void DIPrimitive::setVertexBoneIndices(int first, const math::float4* v, int count) {
    setVertexData(VertexFormat::DT_BONEINDICES, first, v, count);
}
void DIPrimitive::setVertexTextureCoordinates(int first, int set, const math::float4* v, int count) {
    setVertexData(textureCoordinateType(set, first, count, m_vertices), first, v, count);
}

void DIPrimitive::getVertexData(VertexFormat::DataType type, int first, math::float4* out, int count) const {
    checkVertexRange(first, count);
    const Stream s = stream(type);
    // A missing stream reads as zeros.
    if (s.data)
        VertexFormat::copyData(out, sizeof(math::float4), VertexFormat::V4_32, s.data + first * s.pitch, s.pitch,
                               s.format, count);
    else
        std::fill(out, out + count, math::float4(0, 0, 0, 0));
}

void DIPrimitive::getVertexPositions(int first, math::float4* out, int count) const {
    getVertexData(VertexFormat::DT_POSITION, first, out, count);
}
void DIPrimitive::getVertexNormals(int first, math::float4* out, int count) const {
    getVertexData(VertexFormat::DT_NORMAL, first, out, count);
}
void DIPrimitive::getVertexDiffuseColors(int first, math::float4* out, int count) const {
    getVertexData(VertexFormat::DT_DIFFUSE, first, out, count);
}
void DIPrimitive::getVertexSpecularColors(int first, math::float4* out, int count) const {
    getVertexData(VertexFormat::DT_SPECULAR, first, out, count);
}
void DIPrimitive::getVertexTangents(int first, math::float4* out, int count) const {
    getVertexData(VertexFormat::DT_TANGENT, first, out, count);
}
void DIPrimitive::getVertexBoneWeights(int first, math::float4* out, int count) const {
    getVertexData(VertexFormat::DT_BONEWEIGHTS, first, out, count);
}
void DIPrimitive::getVertexBoneIndices(int first, math::float4* out, int count) const {
    getVertexData(VertexFormat::DT_BONEINDICES, first, out, count);
}
void DIPrimitive::getVertexTextureCoordinates(int first, int set, math::float4* out, int count) const {
    getVertexData(textureCoordinateType(set, first, count, m_vertices), first, out, count);
}

void DIPrimitive::getVertexDataPtr(VertexFormat::DataType type, unsigned char** data, int* pitch) {
    // Types outside the enum yield a null pointer and a pitch of 0.
    const bool known = type >= 0 && type < VertexFormat::DATATYPE_COUNT;
    *data = known ? m_streams[type] : nullptr;
    *pitch = *data ? VertexFormat::getDataSizeAligned(m_format.getDataFormat(type), m_format.alignEach()) : 0;
}

void DIPrimitive::getIndexDataPtr(unsigned short** data, int* indexSize) {
    *data = m_indexData;
    *indexSize = 2;
}

const unsigned short* DIPrimitive::indexData() const {
    unsigned short* data;
    int size;
    // Reuses the non-const accessor, which only reads members into its outputs.
    const_cast<DIPrimitive*>(this)->getIndexDataPtr(&data, &size);
    return data;
}

void DIPrimitive::setIndexData(int first, const void* data, int indexSize, int count) {
    checkIndexRange(first, count);
    unsigned short* dst;
    int size;
    getIndexDataPtr(&dst, &size);
    dst += first;
    // 1-byte indices are widened, 2-byte indices are copied, and 4-byte indices are cut to their
    // low 16 bits, so 70000 becomes 4464. Any other size writes nothing.
    switch (indexSize) {
    case 1:
        for (int i = 0; i < count; ++i)
            dst[i] = static_cast<const uint8_t*>(data)[i];
        break;
    case 2:
        std::memcpy(dst, data, 2 * size_t(count));
        break;
    case 4:
        for (int i = 0; i < count; ++i) {
            uint32_t v;
            std::memcpy(&v, static_cast<const unsigned char*>(data) + 4 * i, 4);
            dst[i] = uint16_t(v);
        }
        break;
    default:
        break;
    }
}

void DIPrimitive::setIndices(int first, const int* data, int count) { setIndexData(first, data, 4, count); }

void DIPrimitive::getIndices(int first, int* out, int count) const {
    checkIndexRange(first, count);
    const unsigned short* src = indexData() + first;
    for (int i = 0; i < count; ++i)
        out[i] = src[i];
}

void DIPrimitive::setVertexTextureCoordinateScaleBias(const math::float4& v) {
    m_texScaleBias = v;
    // The comparison is exact: only (1, 0, 0, 0) sets the flag.
    m_texScaleBiasIdentity = v.x == 1 && v.y == 0 && v.z == 0 && v.w == 0;
}

void DIPrimitive::setBound(const math::float3& min, const math::float3& max, float radius) {
    m_boundMin = min;
    m_boundMax = max;
    m_boundRadius = radius;
}

void DIPrimitive::setUsedBones(const unsigned char* bones, int count) {
    std::free(m_usedBoneArray);
    m_usedBoneArray = nullptr;
    // The count is stored in 8 bits; packBones never passes more than 255.
    m_usedBones = uint8_t(count);
    if (count > 0) {
        m_usedBoneArray = static_cast<unsigned char*>(std::malloc(size_t(count)));
        if (!m_usedBoneArray)
            lang::throw_OutOfMemoryException();
        // The palette is copied, so the caller keeps ownership of its array.
        std::memcpy(m_usedBoneArray, bones, size_t(count));
    }
}

int DIPrimitive::vertexSize() const {
    // Sums unaligned sizes, so the result can be smaller than the aligned bytes per vertex used by
    // the stream layout.
    int size = 0;
    for (int t = 0; t < VertexFormat::DATATYPE_COUNT; ++t)
        size += VertexFormat::getDataSize(m_format.getDataFormat(VertexFormat::DataType(t)));
    return size;
}

DIPrimitive::Stream DIPrimitive::stream(VertexFormat::DataType type) const {
    // Bundles pointer, pitch, stored format and vertex count, so operator[] can bounds-check each
    // element.
    Stream s;
    unsigned char* data;
    const_cast<DIPrimitive*>(this)->getVertexDataPtr(type, &data, &s.pitch);
    s.data = data;
    s.format = m_format.getDataFormat(type);
    s.count = m_vertices;
    return s;
}

math::float4 DIPrimitive::Stream::operator[](int i) const {
    math::float4 v(0, 0, 0, 0);
    // Index values come from files: one past the vertices reads as zeros, not past the stream.
    if (data && i < count)
        VertexFormat::getData(format, data + i * pitch, &v);
    return v;
}

void DIPrimitive::getTriangleDistances(const math::float3& point, const math::float4x4& world,
                                       const math::float4x4* bones, int boneCount, unsigned short* keys,
                                       float* distances, int triangles) const {
    const Stream positions = stream(VertexFormat::DT_POSITION);
    const Stream boneIndices = stream(VertexFormat::DT_BONEINDICES);
    const Stream weights = stream(VertexFormat::DT_BONEWEIGHTS);
    // Skinning needs both bone matrices and a weight stream; the skinned centroid is not
    // transformed by world.
    const bool skinned = bones && weights.data;
    const unsigned short* index = indexData();
    const math::float4 eye(point, 1);
    for (int t = 0; t < triangles; ++t) {
        math::float4 c;
        if (skinned) {
            math::float3 sum(0, 0, 0);
            for (int k = 0; k < 3; ++k) {
                const int v = corner(index, t, k);
                const math::float4 p = positions[v], i = boneIndices[v], w = weights[v];
                const math::float3 s =
                    skinBone(p, i.x, bones, boneCount) * w.x + skinBone(p, i.y, bones, boneCount) * (1 - w.x);
                sum = sum + s * ONE_THIRD;
            }
            c = math::float4(sum, 1);
        } else {
            const math::float4 p =
                positions[corner(index, t, 0)] + positions[corner(index, t, 1)] + positions[corner(index, t, 2)];
            c = world.transform(math::float4(p.xyz() * ONE_THIRD, 1));
        }
        const math::float4 d = c - eye;
        keys[t] = static_cast<unsigned short>(t);
        // Squared distance keeps the same order as true distance without a square root; key t
        // names triangle t.
        distances[t] = d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
    }
}

void DIPrimitive::sortTriangles(const math::float3& point, const math::float4x4& world, const math::float4x4* bones,
                                int boneCount, SortBuffer& sortBuffer, bool descending) {
    const int n = m_indices;
    const int t = n / 3;
    // shorts hold t keys followed by n scratch slots that reorderTriangles copies through. For
    // example, 300 indices give 100 triangles and 400 shorts, with 100 floats for distances.
    sortBuffer.reset(t + n, t);
    unsigned short* keys = sortBuffer.shorts();
    float* distances = sortBuffer.floats();
    getTriangleDistances(point, world, bones, boneCount, keys, distances, t);
    // Descending order puts the farthest triangle first.
    if (descending)
        std::sort(keys, keys + t, SortGreater(distances));
    else
        std::sort(keys, keys + t, SortLess(distances));
    reorderTriangles(keys, keys + t);
}

void DIPrimitive::sortBackToFront(const math::float3& point, const math::float4x4& world, const math::float4x4* bones,
                                  int boneCount, SortBuffer& sortBuffer) {
    sortTriangles(point, world, bones, boneCount, sortBuffer, true);
}

void DIPrimitive::sortFrontToBack(const math::float3& point, const math::float4x4& world, const math::float4x4* bones,
                                  int boneCount, SortBuffer& sortBuffer) {
    sortTriangles(point, world, bones, boneCount, sortBuffer, false);
}

void DIPrimitive::sortOutsideIn(SortBuffer& sortBuffer) {
    // Sorts around the bounding-box centre in model space, farthest triangles first, with no world
    // matrix or bones.
    sortTriangles(center(), math::float4x4(1.f), nullptr, 0, sortBuffer, true);
}

void DIPrimitive::sortInsideOut(SortBuffer& sortBuffer) {
    sortTriangles(center(), math::float4x4(1.f), nullptr, 0, sortBuffer, false);
}

math::float3 DIPrimitive::center() const {
    const Stream positions = stream(VertexFormat::DT_POSITION);
    math::float3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int v = 0; v < m_vertices; ++v) {
        const math::float4 p = positions[v];
        lo = math::float3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = math::float3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // With no vertices, lo and hi stay FLT_MAX and -FLT_MAX, and their sum gives (0, 0, 0).
    return (lo + hi) * 0.5f;
}

void DIPrimitive::reorderTriangles(const unsigned short* order, unsigned short* scratch) {
    unsigned short* index;
    int size;
    getIndexDataPtr(&index, &size);
    const int t = m_indices / 3;
    if (t < 1)
        return;
    // Triangles are gathered into scratch first, because writing in place would overwrite
    // triangles that order still refers to.
    for (int i = 0; i < t; ++i)
        for (int k = 0; k < 3; ++k)
            scratch[3 * i + k] = index[3 * order[i] + k];
    std::memcpy(index, scratch, 3 * 2 * size_t(t));
}

void DIPrimitive::packBones() {
    if (m_format.getDataFormat(VertexFormat::DT_BONEINDICES) == VertexFormat::NONE)
        return;
    bool used[MAX_BONES] = {};
    for (int v = 0; v < m_vertices; ++v) {
        math::float4 w, i;
        getVertexBoneWeights(v, &w, 1);
        getVertexBoneIndices(v, &i, 1);
        const float* wc = &w.x;
        const float* ic = &i.x;
        for (int c = 0; c < 4; ++c) {
            // A bone counts only when its weight is positive and its index is 0 to 254.
            if (wc[c] > 0 && inTable(ic[c], MAX_BONES))
                used[int(ic[c])] = true;
        }
    }
    unsigned char palette[MAX_BONES];
    unsigned char position[MAX_BONES] = {};
    int count = 0;
    // Palette entries ascend by bone number, and position maps each used bone back to its entry.
    // Example: if bones 3 and 7 are used, the palette is {3, 7} and index 7 becomes 1.
    for (int b = 0; b < MAX_BONES; ++b) {
        if (used[b]) {
            position[b] = uint8_t(count);
            palette[count++] = uint8_t(b);
        }
    }
    setUsedBones(palette, count);
    for (int v = 0; v < m_vertices; ++v) {
        math::float4 i;
        getVertexBoneIndices(v, &i, 1);
        float* ic = &i.x;
        for (int c = 0; c < 4; ++c)
            ic[c] = inTable(ic[c], MAX_BONES) ? position[int(ic[c])] : 0;
        setVertexBoneIndices(v, &i, 1);
    }
}

void DIPrimitive::findSplit(int maxBones, lang::Array<int>& taken, lang::Array<int>& remaining) const {
    // The primitive stays read-locked for the whole search.
    Lock lock(const_cast<DIPrimitive*>(this), LOCK_READ);
    const int paletteSize = m_usedBones;
    const Stream boneIndices = stream(VertexFormat::DT_BONEINDICES);
    const Stream weights = stream(VertexFormat::DT_BONEWEIGHTS);
    const unsigned short* index = indexData();
    bool takenBone[MAX_BONES] = {};
    taken.clear();
    remaining.clear();
    // Every triangle starts in remaining; taken is filled in pick order.
    for (int t = 0; t < m_indices / 3; ++t)
        remaining.add(t);

    // The palette positions a triangle would add, as flags and their count.
    auto newBones = [&](int t, bool* flags) {
        int count = 0;
        for (int k = 0; k < 3; ++k) {
            const int v = index[3 * t + k];
            const math::float4 i = boneIndices[v], w = weights[v];
            const float* ic = &i.x;
            const float* wc = &w.x;
            for (int c = 0; c < 4; ++c) {
                // Bones with zero weight, outside the palette, already taken or already counted
                // for this triangle add nothing.
                if (wc[c] > 0 && inTable(ic[c], paletteSize) && !takenBone[int(ic[c])] && !flags[int(ic[c])]) {
                    flags[int(ic[c])] = true;
                    ++count;
                }
            }
        }
        return count;
    };

    int bonesSoFar = 0;
    while (remaining.size() > 0) {
        // Each round picks the remaining triangle that adds the fewest new bones, the earliest one
        // on ties; triangles that add none are always taken.
        int best = 0, bestCount = INT_MAX;
        for (int r = 0; r < remaining.size(); ++r) {
            bool flags[MAX_BONES] = {};
            const int count = newBones(remaining[r], flags);
            if (count < bestCount) {
                best = r;
                bestCount = count;
            }
        }
        // Since best adds the fewest bones, no remaining triangle fits once it fails, and the rest
        // stay in remaining. Example: with maxBones 4, 3 bones used and best adding 2, the search
        // stops.
        if (bonesSoFar + bestCount > maxBones)
            break;
        bool flags[MAX_BONES] = {};
        newBones(remaining[best], flags);
        for (int b = 0; b < paletteSize; ++b)
            takenBone[b] = takenBone[b] || flags[b];
        bonesSoFar += bestCount;
        taken.add(remaining[best]);
        // best is a position in remaining, not a triangle number; removing it shifts the later
        // entries down.
        remaining.remove(best);
    }
}

} // namespace gr
