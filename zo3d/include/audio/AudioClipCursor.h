#ifndef AUDIO_AUDIOCLIPCURSOR_H
#define AUDIO_AUDIOCLIPCURSOR_H

#include <lang/Object.h>

namespace audio {

/** Where one playing instance is in its clip; clips themselves keep no position. */
class AudioClipCursor : public lang::Object {
public:
    /** Byte offset of the next read in the current clip's PCM data. */
    int position = 0;
    /** Member of a composite clip being played. */
    int clipIndex = 0;
};

} // namespace audio

#endif
