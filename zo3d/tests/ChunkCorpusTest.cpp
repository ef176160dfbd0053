// The fuzzer's seeds and findings, and every prefix of each: every reader loads
// them or refuses them with an exception, never worse.
#include "TreePath.h"
#include "fuzz/ChunkFuzz.h"

#include "../../zo-core/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(ChunkCorpus, SeedsAndTheirPrefixesLoadOrAreRefused) {
    int files = 0;
    const std::string corpus = zotest::treePath(ZO_TEST_DATA_DIR) + "/../fuzz/corpus/chunk";
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string bytes = TempFolder::read(entry.path().string());
        ++files;
        for (size_t cut = 0; cut <= bytes.size(); ++cut)
            chunkfuzz::readEach(reinterpret_cast<const uint8_t*>(bytes.data()), cut);
    }
    EXPECT_GE(files, 10);
}
