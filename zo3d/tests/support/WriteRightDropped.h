#ifndef ZO_TESTS_WRITERIGHTDROPPED_H
#define ZO_TESTS_WRITERIGHTDROPPED_H

#include <linux/capability.h>

/**
 * While it lives, the calling thread lacks root's right to write past permission bits
 * (CAP_DAC_OVERRIDE; capabilities are each thread's own), so a file or folder without write bits
 * refuses it as it refuses anyone else, on any machine. Throws when the right cannot be dropped.
 */
class WriteRightDropped {
public:
    WriteRightDropped();
    ~WriteRightDropped();

    WriteRightDropped(const WriteRightDropped&) = delete;
    WriteRightDropped& operator=(const WriteRightDropped&) = delete;

private:
    __user_cap_data_struct m_before[2];
};

#endif
