/*
 * Stores palette entries as 32-bit values in A8R8G8B8 and converts them to and from a caller's
 * format with copyPixels. Every read and write first checks that the requested range lies within
 * the entry count; a bad range throws a GraphicsException.
 */
#include <gr/gl/GL_Palette.h>

#include <gr/GraphicsException.h>
#include <lang/Array.h>
#include <lang/Format.h>

#include <algorithm>
#include <cstdlib>

namespace gr {

namespace {

[[noreturn]] void throwOutOfRange(int first, int count, int entries) {
    lang::throwError(GraphicsException(
        lang::Format("Palette entries out of range: first {0}, count {1}, entries {2}", first, count, entries)));
}

} // namespace

GL_Palette::GL_Palette(int entries) : m_data(nullptr), m_entries(entries), m_format(SurfaceFormat::A8R8G8B8) {
    // A negative count throws before anything is allocated.
    if (entries < 0)
        throwOutOfRange(0, entries, entries);
    // One slot at least: malloc(0) may answer null, which would read as a failure.
    m_data = lang::Array<uint32_t>::newArrayRaw(std::max(entries, 1));
    // Only the real entries are zeroed; the spare slot allocated for an empty palette is left as
    // it is.
    std::fill(m_data, m_data + entries, 0u);
}

// The buffer is released with std::free, so newArrayRaw's storage must come from the malloc
// family.
GL_Palette::~GL_Palette() { std::free(m_data); }

void GL_Palette::checkRange(int first, int count) const {
    // The sum is taken in long long so that first + count cannot overflow int. For example, first
    // 10 and count 5 against 12 entries gives 15 > 12 and throws. A count of 0 at first == entries
    // passes.
    if (first < 0 || count < 0 || static_cast<long long>(first) + count > m_entries)
        throwOutOfRange(first, count, m_entries);
}

void GL_Palette::setEntries(int first, const void* data, const SurfaceFormat& format, int count) {
    checkRange(first, count);
    m_format.copyPixels(m_data + first, SurfaceFormat(), nullptr, format, data, SurfaceFormat(), nullptr, count);
}

void GL_Palette::getEntries(int first, void* data, const SurfaceFormat& format, int count) {
    checkRange(first, count);
    format.copyPixels(data, SurfaceFormat(), nullptr, m_format, m_data + first, SurfaceFormat(), nullptr, count);
}

} // namespace gr
