/*
 * Plays a list of clips back to back as one clip. The caller's cursor is shared across all the
 * parts: clipIndex picks the current part, and position restarts at 0 for each new part. Format
 * queries answer for the first clip only.
 */
#include <audio/CompositeAudioClip.h>

#include <lang/Exception.h>

#include <climits>

namespace audio {

CompositeAudioClip::CompositeAudioClip(AudioOutput*, const lang::Array<lang::Ptr<AudioClip> >& clips)
    : m_clips(clips) {
    // An empty list would leave the format getters indexing a missing first clip.
    if (m_clips.size() == 0)
        lang::throwError(lang::Exception(lang::Format("A composite audio clip needs at least one clip")));
}

int CompositeAudioClip::getData(void* dst, int bytes, AudioClipCursor* cursor) {
    char* out = static_cast<char*>(dst);
    int written = 0;
    while (written < bytes && cursor->clipIndex < m_clips.size()) {
        const int n = m_clips[cursor->clipIndex]->getData(out + written, bytes - written, cursor);
        written += n;
        if (n > 0)
            continue;
        // At the last clip's end the cursor stays put, so later calls return 0.
        if (cursor->clipIndex == m_clips.size() - 1)
            break;
        cursor->position = 0;
        ++cursor->clipIndex;
        // Bytes taken before a boundary are returned at once. With none taken, the loop goes on
        // into the next clip.
        if (written > 0)
            break;
    }
    return written;
}

int CompositeAudioClip::audioFormat() const { return m_clips[0]->audioFormat(); }
int CompositeAudioClip::channels() const { return m_clips[0]->channels(); }
int CompositeAudioClip::sampleRate() const { return m_clips[0]->sampleRate(); }
int CompositeAudioClip::byteRate() const { return m_clips[0]->byteRate(); }
int CompositeAudioClip::blockAlign() const { return m_clips[0]->blockAlign(); }
int CompositeAudioClip::bitsPerSample() const { return m_clips[0]->bitsPerSample(); }

int CompositeAudioClip::dataSize() const {
    long long sum = 0;
    for (const lang::Ptr<AudioClip>& clip : m_clips) {
        const int size = clip->dataSize();
        if (size == -1)
            return -1;
        sum += size;
    }
    // Two parts of 2e9 bytes are clamped to INT_MAX. Any part of unknown length makes the sum
    // unknown.
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

} // namespace audio
