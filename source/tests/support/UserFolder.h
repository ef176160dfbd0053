#ifndef ZO_GAME_TESTS_USERFOLDER_H
#define ZO_GAME_TESTS_USERFOLDER_H

#include "../../../zo-core/tests/TempFolder.h"

#include <lang/String.h>

/**
 * A fresh per-user folder that the per-user streams read and write while it lives, so that
 * a host's saves never land in the working folder. Its end gives the streams back the
 * folders its start found: fixtures made inside one another leave each other's in place.
 */
class UserFolder : public TempFolder {
public:
    UserFolder();
    ~UserFolder();

    /** Points the streams at this folder again, whatever a test or a later fixture set. */
    void use() const;

private:
    lang::String m_foundInput;
    lang::String m_foundOutput;
};

#endif
