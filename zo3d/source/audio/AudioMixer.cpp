/*
 * Mixes many playing clips into one output buffer of 8- or 16-bit samples. playClip queues an
 * instance under m_lock; each mix first moves queued instances into m_playing and drops ended
 * ones, then fetches every running instance's bytes into m_source, adds them scaled by a
 * fixed-point gain into the 64-bit m_accumulator and clamps the sums into the output. Stop, pause
 * and volume calls only set atomic fields of matching instances, so they act at the next mix. Each
 * track has a volume and a limit on clips.
 */
#include <audio/AudioMixer.h>

#include <audio/AudioBufferPump.h>
#include <lang/Exception.h>
#include <lang/MutexLock.h>

#include <climits>
#include <cstring>

namespace audio {

namespace {

const std::memory_order RELAXED = std::memory_order_relaxed;

// Above this a float gain is clamped before it becomes an int.
const float MAX_GAIN = 16777216.f;

// Adds count samples times gain, shifted down, to acc; a mono source
// spread to stereo goes to both channels of its frame.
template <class Sample>
void accumulate(const Sample* src, int count, int gain, int shift, int bias, bool spread, int64_t* acc) {
    if (spread) {
        for (int j = 0; j < count; ++j) {
            // The bias makes unsigned 8-bit silence 0; a 16-bit sample of 1000 at gain 2048 with
            // shift 12 adds 1000 × 2048 >> 12 = 500.
            const int64_t v = (static_cast<int64_t>(src[j] - bias) * gain) >> shift;
            // A spread source needs an accumulator twice count long.
            acc[2 * j] += v;
            acc[2 * j + 1] += v;
        }
    } else {
        for (int j = 0; j < count; ++j)
            acc[j] += (static_cast<int64_t>(src[j] - bias) * gain) >> shift;
    }
}

int64_t clamp(int64_t x, int64_t low, int64_t high) { return x < low ? low : x > high ? high : x; }

void write16(void* dst, const int64_t* acc, int samples) {
    char* out = static_cast<char*>(dst);
    for (int j = 0; j < samples; ++j) {
        // Sums beyond 16 bits saturate instead of wrapping; memcpy writes host byte order into dst
        // at any alignment.
        const int16_t v = static_cast<int16_t>(clamp(acc[j], -32768, 32767));
        std::memcpy(out + 2 * j, &v, 2);
    }
}

template <class Match, class Each>
void forEachMatch(lang::Array<AudioClipInstance>& list, Match match, Each each) {
    for (AudioClipInstance& instance : list) {
        if (match(instance))
            each(instance);
    }
}

} // namespace

AudioMixer::AudioMixer() : m_nextId(0), m_started(false) {
    for (int i = 0; i < TRACKS; ++i) {
        m_trackVolume[i].store(1.f, RELAXED);
        // A limit of -1 compares as the largest unsigned value in playClip, so tracks start
        // unlimited.
        m_clipCountLimit[i].store(-1, RELAXED);
    }
}

AudioMixer::~AudioMixer() {
    lang::MutexLock lock(m_lock);
    m_started = false;
    if (m_pump)
        m_pump->stop();
}

void AudioMixer::checkTrack(int track) {
    // The unsigned cast makes a negative track fail the same test as one too large.
    if (static_cast<unsigned>(track) >= static_cast<unsigned>(TRACKS))
        lang::throwError(lang::Exception(lang::Format("Invalid audio track: {0}", track)));
}

template <class Match, class Change>
void AudioMixer::changeInstances(Match match, Change change) {
    lang::MutexLock lock(m_lock);
    // Both lists are searched, so a clip stopped or paused before its first mix is affected too.
    forEachMatch(m_playing, match, change);
    forEachMatch(m_queued, match, change);
}

template <class Match>
bool AudioMixer::anyPlaying(Match match) {
    int count = 0;
    // A paused instance still counts as playing; only ended ones do not.
    changeInstances(match, [&count](AudioClipInstance& i) { count += !i.m_ended.load(RELAXED); });
    return count > 0;
}

int AudioMixer::playClip(AudioClip* clip, float volume, bool loop, int track) {
    if (!m_started || !clip)
        return -1;
    lang::MutexLock lock(m_lock);
    // Also throws for an invalid track before anything is queued.
    const int count = getPlayingClipCount(track);
    // Any negative limit becomes a huge unsigned value and never refuses; a limit of 0 refuses
    // every clip.
    if (static_cast<unsigned>(count) >= static_cast<unsigned>(m_clipCountLimit[track].load(RELAXED)))
        return -1;
    const int id = m_nextId;
    // Ids wrap from INT_MAX to 0, staying non-negative and so apart from the -1 refusal.
    m_nextId = static_cast<int>((static_cast<unsigned>(id) + 1) & INT_MAX);
    m_queued.add(AudioClipInstance(clip, volume, id, track, loop));
    return id;
}

void AudioMixer::stopClip(int id) {
    // The ended instance stays listed until the next mix removes it.
    changeInstances([id](const AudioClipInstance& i) { return i.m_id == id; },
                    [](AudioClipInstance& i) { i.m_ended.store(true, RELAXED); });
}

void AudioMixer::stopClip(AudioClip* clip) {
    changeInstances([clip](const AudioClipInstance& i) { return i.m_clip == clip; },
                    [](AudioClipInstance& i) { i.m_ended.store(true, RELAXED); });
}

void AudioMixer::pauseClip(int id) {
    changeInstances([id](const AudioClipInstance& i) { return i.m_id == id; },
                    [](AudioClipInstance& i) { i.m_paused.store(true, RELAXED); });
}

void AudioMixer::pauseClip(AudioClip* clip) {
    changeInstances([clip](const AudioClipInstance& i) { return i.m_clip == clip; },
                    [](AudioClipInstance& i) { i.m_paused.store(true, RELAXED); });
}

void AudioMixer::resumeClip(int id) {
    changeInstances([id](const AudioClipInstance& i) { return i.m_id == id; },
                    [](AudioClipInstance& i) { i.m_paused.store(false, RELAXED); });
}

void AudioMixer::setClipVolume(int id, float volume) {
    changeInstances([id](const AudioClipInstance& i) { return i.m_id == id; },
                    [volume](AudioClipInstance& i) { i.m_volume.store(volume, RELAXED); });
}

void AudioMixer::setClipVolume(AudioClip* clip, float volume) {
    changeInstances([clip](const AudioClipInstance& i) { return i.m_clip == clip; },
                    [volume](AudioClipInstance& i) { i.m_volume.store(volume, RELAXED); });
}

bool AudioMixer::isClipPlaying(int id) {
    return anyPlaying([id](const AudioClipInstance& i) { return i.m_id == id; });
}

bool AudioMixer::isClipPlaying(AudioClip* clip) {
    return anyPlaying([clip](const AudioClipInstance& i) { return i.m_clip == clip; });
}

void AudioMixer::stopClips() {
    changeInstances([](const AudioClipInstance&) { return true; },
                    [](AudioClipInstance& i) { i.m_ended.store(true, RELAXED); });
}

void AudioMixer::pauseClips() {
    changeInstances([](const AudioClipInstance&) { return true; },
                    [](AudioClipInstance& i) { i.m_paused.store(true, RELAXED); });
}

void AudioMixer::resumeClips() {
    changeInstances([](const AudioClipInstance&) { return true; },
                    [](AudioClipInstance& i) { i.m_paused.store(false, RELAXED); });
}

int AudioMixer::getPlayingClipCount(int track) {
    checkTrack(track);
    int count = 0;
    changeInstances([track](const AudioClipInstance& i) { return i.m_track == track; },
                    [&count](AudioClipInstance& i) { count += !i.m_ended.load(RELAXED); });
    return count;
}

float AudioMixer::getTrackVolume(int track) const {
    checkTrack(track);
    return m_trackVolume[track].load(RELAXED);
}

void AudioMixer::setTrackVolume(float volume, int track) {
    checkTrack(track);
    // Clamps to 0..1; NaN fails the first test and becomes 0.
    m_trackVolume[track].store(volume > 0.f ? (volume < 1.f ? volume : 1.f) : 0.f, RELAXED);
}

void AudioMixer::setClipCountLimit(int track, int limit) {
    checkTrack(track);
    m_clipCountLimit[track].store(limit, RELAXED);
}

void AudioMixer::start() {
    m_started = true;
    if (m_pump)
        m_pump->start();
}

void AudioMixer::stop() {
    m_started = false;
    if (m_pump)
        m_pump->stop();
}

// The mixer only starts and stops this pump; buffers register with it themselves.
void AudioMixer::setPump(AudioBufferPump* pump) { m_pump = pump; }

void AudioMixer::flushQueueAndRemoveEndedClips() {
    lang::MutexLock lock(m_lock);
    // Queued instances join before the removal pass, so one stopped before its first mix is
    // dropped without playing.
    for (const AudioClipInstance& instance : m_queued)
        m_playing.add(instance);
    // Walks backward so removals do not shift indices still to be visited.
    for (int i = m_playing.size() - 1; i >= 0; --i) {
        if (m_playing[i].m_ended.load(RELAXED))
            m_playing.remove(i);
    }
    m_queued.clear();
}

// The gain in fixed point, computed in single precision and truncated; a
// NaN or non-positive product is 0 and a huge one is clamped.
int AudioMixer::gain(const AudioClipInstance& instance, float scale) const {
    // Example: volume 0.5, track volume 0.8 and scale 4096 give 1638.4, truncated to 1638.
    const float g = instance.m_volume.load(RELAXED) * m_trackVolume[instance.m_track].load(RELAXED) * scale;
    if (!(g > 0.f))
        return 0;
    return static_cast<int>(g < MAX_GAIN ? g : MAX_GAIN);
}

// The scratch arrays only grow, so a mix allocates nothing once they are sized.
void AudioMixer::prepare(int sourceBytes, int samples) {
    // Rounds an odd byte count up: 7 bytes take 4 entries.
    const int sourceEntries = (sourceBytes + 1) / 2;
    if (m_source.size() < sourceEntries)
        m_source.resize(sourceEntries);
    if (m_accumulator.size() < samples)
        m_accumulator.resize(samples);
    // Clears only the entries this mix uses.
    std::memset(m_accumulator.begin(), 0, sizeof(int64_t) * static_cast<size_t>(samples));
}

// Fetches every running instance (also at gain 0, so it ends on time) and
// lets mix add its n bytes. A mono clip into stereo is asked for half.
template <class Mix>
void AudioMixer::mixInstances(const AudioConfiguration& config, int request, float scale, Mix mix) {
    flushQueueAndRemoveEndedClips();
    for (AudioClipInstance& instance : m_playing) {
        // Paused instances are not fetched, so their position holds.
        if (instance.m_paused.load(RELAXED) || instance.m_ended.load(RELAXED))
            continue;
        const int g = gain(instance, scale);
        const bool spread = config.channels == 2 && instance.m_clip->channels() == 1;
        // Example: 4096 bytes of stereo 16-bit output ask a mono clip for 2048 bytes, whose 1024
        // samples each fill two accumulator slots.
        const int n = instance.fetchData(m_source.begin(), spread ? request / 2 : request);
        if (g > 0)
            mix(n, g, spread);
    }
}

void AudioMixer::mixUnlimited16(const AudioConfiguration& config, void* dst, int bytes) {
    if (bytes < 0)
        return;
    const int samples = bytes / 2;
    prepare(bytes, samples);
    // Scale 4096 with shift 12 keeps full volume at unity: gain 4096 times a sample, shifted down
    // 12, is the sample.
    mixInstances(config, bytes, 4096.f, [this](int n, int g, bool spread) {
        accumulate(m_source.begin(), n / 2, g, 12, 0, spread, m_accumulator.begin());
    });
    write16(dst, m_accumulator.begin(), samples);
}

void AudioMixer::mixUnlimited8(const AudioConfiguration& config, void* dst, int bytes) {
    if (bytes < 0)
        return;
    // Each output byte is one 8-bit sample, so the accumulator needs bytes entries.
    prepare(bytes, bytes);
    const unsigned char* source = reinterpret_cast<const unsigned char*>(m_source.begin());
    mixInstances(config, bytes, 256.f, [this, source](int n, int g, bool spread) {
        // Bias 128 centres unsigned samples on 0; scale 256 with shift 8 keeps full volume at
        // unity.
        accumulate(source, n, g, 8, 128, spread, m_accumulator.begin());
    });
    unsigned char* out = static_cast<unsigned char*>(dst);
    for (int j = 0; j < bytes; ++j)
        out[j] = static_cast<unsigned char>(clamp(m_accumulator[j], -128, 127) + 128);
}

void AudioMixer::mixUnlimited8to16(const AudioConfiguration& config, void* dst, int bytes) {
    if (bytes < 0)
        return;
    const int samples = bytes / 2;
    // bytes/2 output samples, each made from one source byte.
    prepare(samples, samples);
    const unsigned char* source = reinterpret_cast<const unsigned char*>(m_source.begin());
    mixInstances(config, samples, 256.f, [this, source](int n, int g, bool spread) {
        // Shift 0 keeps the scale's factor 256, widening 8 bits to 16: a source byte of 255 at
        // full volume gives 127 × 256 = 32512.
        accumulate(source, n, g, 0, 128, spread, m_accumulator.begin());
    });
    write16(dst, m_accumulator.begin(), samples);
}

} // namespace audio
