// Damaged and hostile files: every prefix and many single-byte changes of
// valid files, and the fuzzers' findings, must end in a refusal, never in
// a crash, a sanitizer report or a huge allocation.

#include "ImageTestUtil.h"
#include "TreePath.h"
#include "fuzz/ImageFuzz.h"

#include <io/IOException.h>
#include <lang/Exception.h>

#include <gtest/gtest.h>

using namespace imgtest;

namespace {

struct Sample {
    std::string name;
    io::FileFormat format;
    Bytes data;
};

/** The committed fixtures: every reader, and NTX and PVR files of every layout they have. */
std::vector<Sample> samples() {
    std::vector<Sample> out;
    for (const std::string& path : filesIn(zotest::treePath(ZO_TEST_DATA_DIR) + "/img"))
        out.push_back({path, io::guessFileFormat(path.c_str()), loadFile(path)});
    return out;
}

/** True when data reads, false when refused: only io::IOException, or lang::Exception for a PVR pixel type, may come out. */
bool reads(const Sample& s, const Bytes& data, const std::string& what) {
    try {
        imgfuzz::readEverySurface(s.format, data.data(), data.size());
        return true;
    } catch (const io::IOException&) {
    } catch (const lang::Exception& e) {
        EXPECT_EQ(io::FILEFORMAT_PVR, s.format) << what << ": " << messageOf(e);
        EXPECT_EQ(0u, messageOf(e).find("Unsupported surface format ")) << what << ": " << messageOf(e);
    }
    return false;
}

} // namespace

TEST(ImageReaderDamage, EverySampleReads) {
    for (const Sample& s : samples())
        EXPECT_NO_THROW(imgfuzz::readEverySurface(s.format, s.data.data(), s.data.size())) << s.name;
}

TEST(ImageReaderDamage, TruncatedFiles) {
    for (const Sample& s : samples()) {
        for (size_t n = 0; n < s.data.size(); ++n)
            reads(s, Bytes(s.data.begin(), s.data.begin() + long(n)), s.name + " cut at " + std::to_string(n));
    }
}

TEST(ImageReaderDamage, ChangedBytes) {
    for (const Sample& s : samples()) {
        // Every header byte and a stride through the rest, set to values that stress sizes and counts.
        for (size_t at = 0; at < s.data.size(); at += at < 128 ? 1 : 7) {
            for (uint8_t value :
                 {uint8_t(0), uint8_t(0xFF), uint8_t(0x80), uint8_t(s.data[at] ^ 1), uint8_t(s.data[at] + 4)}) {
                Bytes changed = s.data;
                changed[at] = value;
                reads(s, changed, s.name + " byte " + std::to_string(at) + " = " + std::to_string(value));
            }
        }
    }
}

TEST(ImageReaderCorpus, FuzzerSeedsReadOrAreRefused) {
    const std::string root = zotest::treePath(ZO_TEST_DATA_DIR) + "/../fuzz/corpus/";
    for (const auto& kind : {std::make_pair("bmp", io::FILEFORMAT_BMP), std::make_pair("tga", io::FILEFORMAT_TGA),
                             std::make_pair("pvr", io::FILEFORMAT_PVR)}) {
        for (const std::string& path : filesIn(root + kind.first)) {
            const Sample s = {path, kind.second, loadFile(path)};
            reads(s, s.data, path);
        }
    }
}

TEST(ImageReaderCorpus, FuzzerFindingsAreRefused) {
    const std::string root = zotest::treePath(ZO_TEST_DATA_DIR) + "/../fuzz/findings/";
    for (const auto& kind : {std::make_pair("png", io::FILEFORMAT_PNG), std::make_pair("ntx", io::FILEFORMAT_NTX)}) {
        const std::vector<std::string> paths = filesIn(root + kind.first);
        EXPECT_FALSE(paths.empty()) << root + kind.first;
        for (const std::string& path : paths) {
            const Sample s = {path, kind.second, loadFile(path)};
            EXPECT_FALSE(reads(s, s.data, path)) << path << " reads as an image";
        }
    }
}
