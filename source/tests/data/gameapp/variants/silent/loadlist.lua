withoutAudio = true
