#ifndef ZO_TESTS_HGR_PARTICLETESTUTIL_H
#define ZO_TESTS_HGR_PARTICLETESTUTIL_H

#include <hgr/ParticleSystemDescription.h>
#include <io/InputStream.h>

#include <lang/Ptr.h>

#include <map>
#include <string>

/** Particle descriptions as text, for the tests, the fuzzer and the benchmark. */
namespace particletest {

typedef hgr::ParticleSystem::Description Description;

/**
 * Text as an input stream named name; shortBy bytes fewer arrive than
 * available() promises.
 */
class TextStream : public io::InputStream {
public:
    explicit TextStream(std::string text, std::string name = "test.prs", int shortBy = 0);

    int read(void* data, int size) override;
    bool seek(int, SeekMode) override { return false; }
    int available() const override { return int(m_text.size() - m_pos); }
    lang::String toString() const override { return m_name.c_str(); }

private:
    std::string m_text;
    std::string m_name;
    size_t m_pos;
    int m_shortBy;
};

/**
 * The sample description file (35 keys in mixed case), with the line of key
 * replaced by "key = value", or left out when value is null.
 */
std::string sampleText(const char* key = nullptr, const char* value = nullptr);

/** What write() gives for d. */
std::string written(const Description& d);

/**
 * The first field in which b differs from a: names, types and counts
 * exactly, numbers within six significant digits. Empty when none does.
 */
std::string difference(const Description& a, const Description& b);

/** Description keys (in any case) and their value texts. */
typedef std::map<std::string, std::string> Values;

/** The sample description with values replaced, and a fake shader set. */
lang::Ptr<Description> describe(const Values& values);

/** One particle that stays where it is born: no motion, no growth, no death. */
Values still();

/** base with changes applied. */
Values with(Values base, const Values& changes);

} // namespace particletest

#endif
