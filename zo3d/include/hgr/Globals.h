#ifndef HGR_GLOBALS_H
#define HGR_GLOBALS_H

#include <hgr/ResourceManager.h>
#include <lang/Ptr.h>

namespace hgr {

/**
 * The scene graph's library-wide state, kept in slot 0 of
 * lang::GlobalStorage. Used from one thread at a time (the shell's main
 * thread), so nothing is locked.
 */
class Globals {
public:
    /** The installed manager; null until one is installed. */
    lang::Ptr<ResourceManager> m_resourceManager;

    /** Drops the current holder, then stores a new one with no manager. */
    static Globals* init();
    /** Releases the manager, frees the holder and empties slot 0. */
    static void cleanup();
    /** The holder, made by init() when slot 0 is empty. */
    static Globals* get();

private:
    Globals() = default;
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;
};

} // namespace hgr

#endif
