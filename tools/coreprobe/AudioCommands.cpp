// Audio commands of coreprobe: clip headers and decoded PCM, mixes of a
// case file and written WAV files, for sox, mpg123 and python3 to check;
// and a player, to hear the sound output.
#include "AudioCommands.h"

#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <audio/AudioMixer.h>
#include <audio/AudioOutput.h>
#include <audio/AudioWriter.h>
#include <io/CommandLineParser.h>
#include <lang/Array.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

// Printed to standard error after the main usage text whenever no command matches or an argument
// count is wrong; the argument counts shown here are the ones runAudioCommand checks.
const char* const AUDIO_USAGE =
    "  audio-info FILE                 print the clip's format fields, one \"name value\" a line\n"
    "  audio-decode FILE [-piece N] [-passes K] [-instances M]\n"
    "      write the clip's PCM to standard output, read in N-byte pieces (4096); K passes\n"
    "      loop back to the start; M instances of one clip read in turns, instance i in\n"
    "      pieces of N + 1024 i bytes, their whole outputs written one after the other\n"
    "  audio-mix CASE                  write the mix that the case file describes\n"
    "  audio-play FILE [-loop] [-gain G] [-seconds S]\n"
    "      play a WAV or MP3 at its own format until it ends, or for at most S seconds, at\n"
    "      master volume G; print how long it played and whether a sound device was used\n"
    "  audio-write-wav OUT CH BITS RATE  write standard input as PCM data of a sound file\n";

namespace {

int audioInfo(const char* file) {
    lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(nullptr, lang::String(file));
    // Each field goes on its own line as a name, a space and a decimal number, so a script can
    // split every line at its first space.
    std::printf("audioFormat %d\nchannels %d\nrate %d\nbits %d\nbyteRate %d\nblockAlign %d\ndataSize %d\n",
                clip->audioFormat(), clip->channels(), clip->sampleRate(), clip->bitsPerSample(), clip->byteRate(),
                clip->blockAlign(), clip->dataSize());
    return 0;
}

// One per decoded instance of the clip: each has its own cursor, so instances of the one clip
// advance independently, and bytes keeps everything read so that nothing is written until all
// reading ends.
struct Reading {
    lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
    int piece = 0;
    int passesLeft = 0;
    std::string bytes;
};

// Reads one piece; a pass that ends loops back until no passes are left.
bool readPiece(audio::AudioClip* clip, Reading& r) {
    // getData returns how many bytes it put in buf, and only those are kept; a result of 0 ends a
    // pass.
    std::string buf(static_cast<size_t>(r.piece), '\0');
    const int n = clip->getData(&buf[0], r.piece, r.cursor);
    r.bytes.append(buf, 0, static_cast<size_t>(n));
    if (n > 0)
        return true;
    // Resetting the cursor loops back to the start. With passes 2, the first end drops passesLeft
    // to 1 and returns true, and the second end drops it to 0 and returns false.
    r.cursor->position = 0;
    r.cursor->clipIndex = 0;
    return --r.passesLeft > 0;
}

int audioDecode(int argc, char** argv) {
    const io::CommandLineParser cl(argc, argv);
    int piece = 4096, passes = 1, instances = 1;
    cl.getInt("-piece", &piece);
    cl.getInt("-passes", &passes);
    cl.getInt("-instances", &instances);
    if (piece < 1 || passes < 1 || instances < 1)
        throw std::string("piece, passes and instances must be positive");
    // runAudioCommand passes args - 1, so argv[0] is the command word and argv[1] is FILE; the
    // options may follow it.
    lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(nullptr, lang::String(argv[1]));
    std::vector<Reading> readings(static_cast<size_t>(instances));
    for (size_t i = 0; i < readings.size(); ++i) {
        // Each instance's piece is 1024 bytes larger than the one before: with piece 4096 and 3
        // instances they read 4096, 5120 and 6144 bytes at a time.
        readings[i].piece = piece + 1024 * static_cast<int>(i);
        readings[i].passesLeft = passes;
    }
    // Round robin: in each round, every reading that has passes left reads one piece, and the loop
    // ends after a round in which none read anything.
    for (bool more = true; more;) {
        more = false;
        for (Reading& r : readings)
            more = (r.passesLeft > 0 && readPiece(clip, r)) || more;
    }
    // Outputs are written whole, one instance after another in creation order, never interleaved
    // by piece.
    for (const Reading& r : readings)
        std::fwrite(r.bytes.data(), 1, r.bytes.size(), stdout);
    return 0;
}

// The case file: one statement a line, '#' starts a comment.
//   output CHANNELS 16|8|8to16
//   buffers BYTES COUNT
//   clip NAME CHANNELS BITS SAMPLE...      (int16 values for 16 bits, 0..255 for 8)
//   track TRACK VOLUME
//   play NAME VOLUME TRACK loop|once [paused]
struct MixCase {
    // Set by the output statement: its channel count; the mode word goes to mode.
    audio::AudioConfiguration output;
    std::string mode = "16";
    // Set by the buffers statement: the size of each mix call and the number of calls; both stay 0
    // without one, and then nothing is written.
    int bytes = 0;
    int count = 0;
};

// Sample rate is fixed at 22050. Samples are read until the first token that is not a number.
lang::Ptr<audio::AudioClip> parseClip(std::istringstream& in) {
    audio::AudioConfiguration config;
    config.samplesPerSecond = 22050;
    in >> config.channels >> config.bitsPerSample;
    std::string pcm;
    for (long v; in >> v;) {
        // A 16-bit value is truncated to int16 and its two bytes are appended in host byte order.
        // For other widths only the low byte is kept, so 300 becomes 44.
        if (config.bitsPerSample == 16) {
            const int16_t s = static_cast<int16_t>(v);
            pcm.append(reinterpret_cast<const char*>(&s), 2);
        } else {
            pcm.push_back(static_cast<char>(v));
        }
    }
    return new audio::AudioClip(nullptr, pcm.data(), static_cast<int>(pcm.size()), config);
}

void playLine(audio::AudioMixer& mixer, const std::map<std::string, lang::Ptr<audio::AudioClip> >& clips,
              std::istringstream& in) {
    // paused stays empty when the line has no fifth word, so the clip plays.
    std::string name, volume, loop, paused;
    int track = 0;
    in >> name >> volume >> track >> loop >> paused;
    const auto clip = clips.find(name);
    if (clip == clips.end())
        throw "unknown clip " + name;
    // Only the exact word "loop" loops; "once" or any other word plays once. The volume is parsed
    // with strtof, so text that is not a number gives 0.
    const int id = mixer.playClip(clip->second, std::strtof(volume.c_str(), nullptr), loop == "loop", track);
    if (paused == "paused")
        mixer.pauseClip(id);
}

int audioMix(const char* file) {
    std::ifstream text(file);
    if (!text)
        throw std::string("cannot read ") + file;
    MixCase mix;
    audio::AudioMixer mixer;
    mixer.start();
    std::map<std::string, lang::Ptr<audio::AudioClip> > clips;
    for (std::string line; std::getline(text, line);) {
        // find returns npos when there is no '#', and substr then keeps the whole line.
        std::istringstream in(line.substr(0, line.find('#')));
        std::string word;
        // Blank lines and lines that hold only a comment are skipped.
        if (!(in >> word))
            continue;
        if (word == "output") {
            in >> mix.output.channels >> mix.mode;
        } else if (word == "buffers") {
            in >> mix.bytes >> mix.count;
        } else if (word == "clip") {
            std::string name;
            in >> name;
            // A repeated name replaces the map entry, so later play lines use the newer clip.
            clips[name] = parseClip(in);
        } else if (word == "track") {
            int track = 0;
            std::string volume;
            in >> track >> volume;
            mixer.setTrackVolume(std::strtof(volume.c_str(), nullptr), track);
        } else if (word == "play") {
            playLine(mixer, clips, in);
        } else {
            throw "unknown statement " + word;
        }
    }
    // One buffer is reused for every call, so the output totals bytes × count: "buffers 4096 3"
    // writes 12288 bytes.
    std::string out(static_cast<size_t>(mix.bytes), '\0');
    for (int i = 0; i < mix.count; ++i) {
        // Any mode other than "8" or "8to16", including a mistyped one, mixes 16-bit output.
        if (mix.mode == "8")
            mixer.mixUnlimited8(mix.output, &out[0], mix.bytes);
        else if (mix.mode == "8to16")
            mixer.mixUnlimited8to16(mix.output, &out[0], mix.bytes);
        else
            mixer.mixUnlimited16(mix.output, &out[0], mix.bytes);
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}

int audioPlay(int argc, char** argv) {
    typedef std::chrono::steady_clock Clock;
    const io::CommandLineParser cl(argc, argv);
    // The default of -1 gives a negative limit, which the wait loop treats as no time limit.
    lang::String seconds("-1"), gain;
    cl.getString("-seconds", &seconds);
    const std::chrono::duration<double> limit(std::strtod(seconds.c_str(), nullptr));
    const lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(nullptr, lang::String(argv[1]));
    audio::AudioConfiguration config;
    // The output takes the clip's own channels, bits and rate.
    config.channels = clip->channels();
    config.bitsPerSample = clip->bitsPerSample();
    config.samplesPerSecond = clip->sampleRate();
    lang::Ptr<audio::AudioOutput> output = new audio::AudioOutput(config);
    if (cl.getString("-gain", &gain))
        output->setMasterVolume(std::strtof(gain.c_str(), nullptr));
    output->startOutput();
    const Clock::time_point start = Clock::now();
    const int id = output->playClip(clip, 1.f, cl.hasOption("-loop"), 0);
    // Polls every 10 ms until the clip stops or the limit passes; with -loop and no -seconds it
    // waits until the process is stopped.
    while (output->isClipPlaying(id) && (limit.count() < 0 || Clock::now() - start < limit))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Measured before the stop and the drain wait, so it covers only the playing time.
    const std::chrono::duration<double> played = Clock::now() - start;
    output->stopClip(id);
    // Let the buffers already queued at the device sound out.
    const int bytesPerSecond = config.samplesPerSecond * config.channels * config.bitsPerSample / 8;
    // Waits six buffers' worth of time in whole milliseconds: at 44100 Hz, stereo and 16 bits,
    // 176400 bytes a second, a 4096-byte buffer gives 24576000 / 176400 = 139 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(6 * 1000 * output->bufferBytes() / bytesPerSecond));
    // Read while output is still held, because the next line releases it.
    const bool device = output->hasDevice();
    output = nullptr;
    std::printf("played %.2f s %s\n", played.count(), device ? "on the sound device" : "silently: no sound device");
    return 0;
}

int audioWriteWav(char** args) {
    std::string data;
    char buf[65536];
    // Reads standard input until fread returns 0, at end of file or on an error.
    for (size_t got; (got = std::fread(buf, 1, sizeof(buf), stdin)) > 0;)
        data.append(buf, got);
    audio::AudioConfiguration config;
    // atoi gives 0 for text that is not a number.
    config.channels = std::atoi(args[1]);
    config.bitsPerSample = std::atoi(args[2]);
    config.samplesPerSecond = std::atoi(args[3]);
    audio::AudioWriter::write(args[0], config, data.data(), static_cast<int>(data.size()));
    return 0;
}

} // namespace

int runAudioCommand(const std::string& command, int n, char** args) {
    // info, mix and write-wav need exact argument counts; decode and play take options, so they
    // need only at least FILE.
    if (command == "audio-info" && n == 1)
        return audioInfo(args[0]);
    if (command == "audio-decode" && n >= 1)
        return audioDecode(n + 1, args - 1);
    if (command == "audio-mix" && n == 1)
        return audioMix(args[0]);
    if (command == "audio-play" && n >= 1)
        return audioPlay(n + 1, args - 1);
    if (command == "audio-write-wav" && n == 4)
        return audioWriteWav(args);
    // -1 tells run that the command is not an audio command, so it prints the usage text.
    return -1;
}
