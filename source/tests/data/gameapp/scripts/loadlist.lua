loadlistRead = true
