#ifndef COREPROBE_AUDIOCOMMANDS_H
#define COREPROBE_AUDIOCOMMANDS_H

#include <string>

/** Usage lines of the audio commands. */
extern const char* const AUDIO_USAGE;

/** Runs an audio command with its n arguments; -1 when command is not one of them. */
int runAudioCommand(const std::string& command, int n, char** args);

#endif
