#ifndef CRYPTO_H
#define CRYPTO_H

#include <lang/Array.h>

/**
 * AES-256-CBC with a zero IV and PKCS#7 padding, no header: the layout of the
 * game's encrypted data and per-user files. The key is zero-padded or cut to
 * 32 bytes. On success out holds exactly the result; on failure (decrypting a
 * length that is no multiple of 16, nothing, or bad padding) it means nothing.
 * Reentrant.
 */
bool encrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& in,
             lang::Array<unsigned char>& out);
bool decrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& in,
             lang::Array<unsigned char>& out);

/** Overwrites the bytes with zeros in a way the compiler keeps, then empties the array. */
void wipeKey(lang::Array<unsigned char>& key);

#endif
