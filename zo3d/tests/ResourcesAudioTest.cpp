// The registry's sounds on OpenAL Soft's null device (ALSOFT_DRIVERS=null):
// clips by name, their replacement, memory and streaming forms, the "res"
// functions over the mixer, and teardown with clips playing.
#include "../../zo-core/tests/TempFolder.h"
#include "AudioOutputTestUtil.h"
#include "AudioTestUtil.h"
#include "LuaTestSupport.h"
#include "NullContext.h"
#include "ResourceTestUtil.h"

#include <game/LuaResources.h>
#include <game/Resources.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using audiotest::Bytes;
using restest::thrown;
using std::chrono::milliseconds;

namespace {

/** Half a second of a 22050 Hz mono 16-bit ramp. */
Bytes rampPcm() {
    std::vector<int16_t> samples(11025);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 3 + 1);
    return audiotest::pcm16(samples);
}

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

/** A registry with a started mono 16-bit output and root in a fresh folder. */
struct Started {
    TempFolder folder;
    NullContext ctx;
    game::Resources res{&ctx};

    Started() {
        res.setPath(folder.path().c_str());
        res.createAudioOutput(audiotest::audioConfig(1, 16, 22050));
        res.startAudioOutput();
    }

    audio::AudioClip* memoryClip(const char* name) {
        const Bytes pcm = rampPcm();
        return res.createAudio(name, pcm.data(), static_cast<int>(pcm.size()), audiotest::audioConfig(1, 16, 22050));
    }
};

} // namespace

TEST(ResourcesAudio, ClipsByNameAndTheirReplacement) {
    Started s;
    EXPECT_EQ(-1, s.res.playAudio("nothing", 1, false, 0));
    s.res.stopAudio("nothing");
    EXPECT_FALSE(s.res.isAudioPlaying("nothing"));

    audio::AudioClip* first = s.memoryClip("t");
    EXPECT_EQ(first, s.res.getAudioClip("t"));
    const int id = s.res.playAudio("t", 1, true, 0);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(s.res.isAudioPlaying(id));
    EXPECT_TRUE(s.res.isAudioPlaying("t"));

    // A new clip under the name stops the old one's instances.
    audio::AudioClip* second = s.memoryClip("t");
    EXPECT_NE(first, second);
    EXPECT_FALSE(s.res.isAudioPlaying(id));
    EXPECT_FALSE(s.res.isAudioPlaying("t"));

    const int again = s.res.playAudio("t", 1, true, 0);
    s.res.pauseAllAudio();
    s.res.resumeAllAudio();
    EXPECT_TRUE(s.res.isAudioPlaying(again));
    s.res.releaseAudio("t");
    EXPECT_FALSE(s.res.isAudioPlaying(again));
    EXPECT_EQ(nullptr, s.res.getAudioClip("t"));
    EXPECT_EQ(-1, s.res.playAudio("t", 1, false, 0));

    // Composite clips need no output; with one, they replace and stop like the others.
    lang::Array<lang::Ptr<audio::AudioClip> > parts;
    parts.add(s.memoryClip("a"));
    parts.add(s.memoryClip("b"));
    const int a = s.res.playAudio("a", 1, true, 0);
    audio::AudioClip* both = s.res.createCompositeAudio("a", parts);
    EXPECT_EQ(2 * static_cast<int>(rampPcm().size()), both->dataSize());
    EXPECT_FALSE(s.res.isAudioPlaying(a));
    s.res.stopAllAudio();
    EXPECT_EQ(0, s.res.getAudioOutput()->getPlayingClipCount(0));
}

TEST(ResourcesAudio, AFailedOutputLeavesNone) {
    Started s;
    s.res.setMasterVolume(0.25f);
    EXPECT_EQ(0.25f, s.res.getMasterVolume());
    EXPECT_EQ("Unsupported count of channels while creating AudioOutput",
              thrown([&] { s.res.createAudioOutput(audiotest::audioConfig(3, 16, 22050)); }));
    EXPECT_EQ(nullptr, s.res.getAudioOutput());
    EXPECT_EQ(0.f, s.res.getMasterVolume());
    EXPECT_EQ("Unsupported count of channels while creating AudioInput",
              thrown([&] { s.res.createAudioInput(audiotest::audioConfig(3, 16, 22050)); }));
    EXPECT_EQ(nullptr, s.res.getAudioInput());
    ASSERT_NE(nullptr, s.res.createAudioInput(audiotest::audioConfig(1, 16, 22050)));
    EXPECT_TRUE(s.res.startAudioInput());
    s.res.stopAudioInput();
}

// The memory form copies the PCM that is there: a header announcing 1 GB over
// 1 KB sizes nothing by the header. The streaming form reads the file as it plays.
TEST(ResourcesAudio, FilesDecodeIntoMemoryOrStream) {
    Started s;
    const Bytes kilobyte(1024, 7);
    s.folder.write("big.wav", text(audiotest::wavFile({audiotest::chunk("fmt ", audiotest::fmtBody(1, 1, 22050, 16)),
                                                      audiotest::chunk("data", kilobyte, 1LL << 30)})));
    audio::AudioClip* big = s.res.createAudio("big.wav", "big", false);
    EXPECT_EQ(1024, big->dataSize());
    EXPECT_EQ(1, big->channels());
    EXPECT_EQ(22050, big->sampleRate());
    EXPECT_EQ(kilobyte, audiotest::readAll(big, 300));

    // 80 KB of samples, more than a file stream buffers ahead.
    std::vector<int16_t> samples(40000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i % 1000 + 1);
    const std::string wav = s.folder.write("t.wav", text(audiotest::wav16(1, 22050, samples)));
    // Through "res": a third argument false decodes into memory, two arguments stream.
    lua::LuaState lua;
    game::LuaResources script(&lua, &s.ctx);
    script.setPath(s.folder.path().c_str());
    runScript(lua, "res.createAudioOutput(1, 16, 22050) res.createAudio('t.wav', 'memory', false) "
                   "res.createAudio('t.wav', 'streaming')");
    audio::AudioClip* memory = script.getResources().getAudioClip("memory");
    audio::AudioClip* streaming = script.getResources().getAudioClip("streaming");
    ASSERT_TRUE(memory && streaming);
    // Overwrite 16 bytes near the end in place: only the streaming clip sees them.
    const long at = 70000;
    std::FILE* f = std::fopen(wav.c_str(), "r+b");
    ASSERT_NE(nullptr, f);
    std::fseek(f, 44 + at, SEEK_SET);
    const char zeros[16] = {};
    std::fwrite(zeros, 1, sizeof zeros, f);
    std::fclose(f);
    const Bytes original = audiotest::pcm16(samples);
    EXPECT_TRUE(original == audiotest::readAll(memory, 4096));
    Bytes changed = original;
    std::fill(changed.begin() + at, changed.begin() + at + 16, 0);
    EXPECT_TRUE(changed == audiotest::readAll(streaming, 4096));
}

// A sound of a type the readers do not know is refused, in both forms, and no clip is stored.
TEST(ResourcesAudio, FilesOfUnknownTypeAreRefused) {
    Started s;
    const std::string ogg = s.folder.write("music.ogg", "OggS" + std::string(400, '\x55'));
    for (const bool stream : {false, true}) {
        EXPECT_EQ("Unsupported audio file format while reading " + ogg,
                  thrown([&] { s.res.createAudio("music.ogg", "music", stream); })) << stream;
        EXPECT_EQ(nullptr, s.res.getAudioClip("music"));
    }
}

TEST(ResourcesAudio, ScriptFunctionsOverTheMixer) {
    TempFolder folder;
    folder.write("t.wav", text(audiotest::wav16(1, 22050, std::vector<int16_t>(2205, 100))));
    NullContext ctx;
    lua::LuaState lua;
    game::LuaResources res(&lua, &ctx);
    res.setPath(folder.path().c_str());
    runScript(lua, "res.createAudioOutput(1, 16, 22050) res.startAudioOutput() res.createAudio('t.wav', 't')");
    audio::AudioOutput* output = res.getResources().getAudioOutput();
    ASSERT_NE(nullptr, output);

    // Defaults: volume 1, once, track 0.
    EXPECT_EQ("0", evalGlobal(lua, "r", "res.playAudio('t')"));
    EXPECT_EQ(1, output->getPlayingClipCount(0));
    EXPECT_TRUE(audiotest::waitFor([&] { return !output->isClipPlaying(0); }, milliseconds(5000)));

    // Ids 1 to 4 loop on track 1; a numeric string names an instance.
    runScript(lua, "for i = 1, 4 do res.playAudio('t', 0.5, true, 1) end");
    EXPECT_EQ(4, output->getPlayingClipCount(1));
    output->stopClip(3);
    EXPECT_EQ("false true true false false",
              evalGlobal(lua, "r", "table.concat({tostring(res.isAudioPlaying('3')), tostring(res.isAudioPlaying('4')), "
                                   "tostring(res.isAudioPlaying(2.9)), tostring(res.isAudioPlaying(true)), "
                                   "tostring(res.isAudioPlaying('nothing'))}, ' ')"));
    EXPECT_EQ("true", evalGlobal(lua, "r", "tostring(res.isAudioPlaying('t'))"));
    runScript(lua, "res.stopAudio('t')");
    EXPECT_EQ(0, output->getPlayingClipCount(1));

    // Saturated tracks reach the mixer, which refuses them.
    runScript(lua, "res.setTrackVolume(0.5, 0/0)");
    EXPECT_EQ("0.5", evalGlobal(lua, "r", "res.getTrackVolume(0)"));
    EXPECT_EQ("0.5", evalGlobal(lua, "r", "res.getTrackVolume(0/0)"));
    runScript(lua, "res.setMasterVolume(0.75) res.stopAudioOutput() res.stopAllAudio()");
    EXPECT_EQ(0.75f, res.getMasterVolume());
    for (const char* code : {"res.setTrackVolume(1, 1e30)", "r = res.getTrackVolume(-1e30)",
                             "res.startAudioOutput() res.playAudio('t', 1, false, 1e30)"}) {
        lua::LuaState fresh;
        game::LuaResources other(&fresh, &ctx);
        other.getResources().createAudioOutput(audiotest::audioConfig(1, 16, 22050));
        other.getResources().createAudio("t", "t", 1, audiotest::audioConfig(1, 8, 22050));
        const std::string error = thrown([&] { runScript(fresh, code); });
        EXPECT_EQ(0u, error.find("Invalid audio track: ")) << code << ": " << error;
    }
}

// The output outlives the clips, so clips still playing at teardown end cleanly.
TEST(ResourcesAudio, TeardownWithClipsPlaying) {
    for (int round = 0; round < 3; ++round) {
        Started s;
        for (const char* name : {"a", "b", "c"}) {
            s.memoryClip(name);
            for (int track = 0; track < 8; ++track)
                ASSERT_GE(s.res.playAudio(name, 1, true, track), 0);
        }
        s.res.releaseAudio("b");
    }
}
