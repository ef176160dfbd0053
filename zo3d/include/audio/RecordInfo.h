#ifndef AUDIO_RECORDINFO_H
#define AUDIO_RECORDINFO_H

#include <lang/Array.h>
#include <lang/Object.h>

namespace audio {

/** One recording of an input: its handle and its bytes. */
class RecordInfo : public lang::Object {
public:
    int handle = 0;
    lang::Array<char> data;
};

} // namespace audio

#endif
