settings.volume = 0.4
