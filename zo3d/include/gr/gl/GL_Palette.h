#ifndef GR_GL_PALETTE_H
#define GR_GL_PALETTE_H

#include <gr/Palette.h>

#include <cstdint>

namespace gr {

/**
 * Colour table in memory, one "A8R8G8B8" value per entry, written and read
 * in any uncompressed format. No OpenGL object stands behind it: textures
 * upload palettized pixels as they are.
 */
class GL_Palette : public Palette {
public:
    /**
     * Entries start at 0.
     * @exception GraphicsException "Palette entries out of range: first {0}, count {1}, entries {2}" for a
     *            negative size (as setEntries and getEntries outside 0..entries()).
     * @exception lang::OutOfMemoryException when the memory cannot be had.
     */
    explicit GL_Palette(int entries);
    ~GL_Palette() override;
    GL_Palette(const GL_Palette&) = delete;
    GL_Palette& operator=(const GL_Palette&) = delete;

    void setEntries(int first, const void* data, const SurfaceFormat& format, int count) override;
    void getEntries(int first, void* data, const SurfaceFormat& format, int count) override;
    int entries() const override { return m_entries; }

    void lock(LockType) override {}
    void unlock() override {}

    const uint32_t* data() const { return m_data; }
    SurfaceFormat format() const { return m_format; }

private:
    void checkRange(int first, int count) const;

    uint32_t* m_data;
    int m_entries;
    SurfaceFormat m_format;
};

} // namespace gr

#endif
