settings.volume = "loud"
