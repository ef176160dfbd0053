#ifndef GAMEKEYS_H
#define GAMEKEYS_H

#include <lang/Array.h>

/**
 * The configured AES-256 keys of the game data (build settings ZO_SCRIPT_KEY
 * and ZO_SAVE_KEY). Each is rebuilt byte by byte from its masked copy and the
 * mask; holders wipe it with wipeKey when done.
 */
class GameKeys {
public:
    /** The key of the shipped data, level and script files: 32 bytes. */
    static void scriptKey(lang::Array<unsigned char>& key);
    /** The key of the per-user saved tables: 32 bytes. */
    static void saveKey(lang::Array<unsigned char>& key);
};

#endif
