#ifndef LANG_BYTETEMPBUFFER_H
#define LANG_BYTETEMPBUFFER_H

namespace lang {

/**
 * Scratch bytes for the current scope, taken from the process-wide arena
 * (lang_Globals) like a stack frame: release in reverse order gives the bytes
 * back at once, any other order once every newer buffer is gone. Bytes are
 * not cleared. A request the arena cannot hold (too big, or a 33rd live
 * buffer) comes from the heap instead. Arena buffers start 16-byte aligned.
 */
class ByteTempBuffer {
public:
    /** Holds nothing. */
    ByteTempBuffer();
    /** At least n bytes (n rounded up to a multiple of 16). */
    explicit ByteTempBuffer(int n);
    ~ByteTempBuffer();

    char* ptr() const { return m_ptr; }

private:
    static const int HEAP = -1; // m_index of a buffer taken from the heap

    char* m_ptr;
    int m_index; // the arena record, or HEAP

    ByteTempBuffer(const ByteTempBuffer&) = delete;
    ByteTempBuffer& operator=(const ByteTempBuffer&) = delete;
};

} // namespace lang

#endif
