#ifndef ZO_TESTS_TEMPFOLDER_H
#define ZO_TESTS_TEMPFOLDER_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

/** A fresh folder under the working folder (or parent), removed with everything in it. */
class TempFolder {
public:
    explicit TempFolder(const std::string& parent = ".") {
        std::string name = parent + "/tmp-XXXXXX";
        if (!mkdtemp(&name[0]))
            throw std::runtime_error("mkdtemp failed");
        m_path = std::filesystem::absolute(name).lexically_normal().string();
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string path(const std::string& name) const { return m_path + "/" + name; }

    /** Writes bytes to name, creating its folders. */
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = path(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

    /** The whole file as a string or a byte vector. */
    template <class Bytes = std::string>
    static Bytes read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

#endif
