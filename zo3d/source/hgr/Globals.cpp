/*
 * Owns the single hgr Globals object held in lang::GlobalStorage; get creates it lazily and init
 * replaces it.
 */
#include <hgr/Globals.h>

#include <lang/GlobalStorage.h>

namespace hgr {

Globals* Globals::init() {
    cleanup();
    lang::GlobalStorage::sm_instance.m_hgrGlobals = new Globals();
    return lang::GlobalStorage::sm_instance.m_hgrGlobals;
}

// Drops the resource manager before deleting the object, and leaves the slot null in every case.
void Globals::cleanup() {
    Globals*& slot = lang::GlobalStorage::sm_instance.m_hgrGlobals;
    if (slot) {
        slot->m_resourceManager = nullptr;
        delete slot;
    }
    slot = nullptr;
}

Globals* Globals::get() {
    Globals* globals = lang::GlobalStorage::sm_instance.m_hgrGlobals;
    return globals ? globals : init();
}

} // namespace hgr
