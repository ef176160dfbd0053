/*
 * Rebuilds each 32-byte key into the caller's array by XORing every masked byte with the mask byte
 * at the same index.
 */
#include "GameKeys.h"

#include <GameKeyBytes.h>

namespace {

void unmask(const volatile unsigned char* masked, lang::Array<unsigned char>& key) {
    key.resize(32);
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<unsigned char>(masked[i] ^ KEY_MASK[i]);
}

} // namespace

void GameKeys::scriptKey(lang::Array<unsigned char>& key) {
    unmask(MASKED_SCRIPT_KEY, key);
}

void GameKeys::saveKey(lang::Array<unsigned char>& key) {
    unmask(MASKED_SAVE_KEY, key);
}
