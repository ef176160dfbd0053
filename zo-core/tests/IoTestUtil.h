#ifndef ZO_TESTS_IOTESTUTIL_H
#define ZO_TESTS_IOTESTUTIL_H

#include <io/FileInputStream.h>
#include <io/IOException.h>

#include <functional>
#include <string>

/** The message of the IOException that f throws. */
inline std::string thrownMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const io::IOException& e) {
        return e.getMessage().format().c_str();
    }
    return "(nothing thrown)";
}

/** Installs a bundle for the file streams opened in its scope. */
class BundleInstalled {
public:
    explicit BundleInstalled(io::FileBundle* bundle) { io::FileInputStream::sm_fileBundle = bundle; }
    ~BundleInstalled() { io::FileInputStream::sm_fileBundle = nullptr; }
};

#endif
