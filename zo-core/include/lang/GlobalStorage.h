#ifndef LANG_GLOBALSTORAGE_H
#define LANG_GLOBALSTORAGE_H

namespace hgr { class Globals; }
namespace framework { class App; }

namespace lang {

class lang_Globals;

/**
 * Process-wide slots through which the libraries keep their singletons.
 * The slots never own what they point to: each holder's init/cleanup does.
 * Slot 2 is unused.
 */
struct GlobalStorage {
    hgr::Globals* m_hgrGlobals;   // slot 0: the scene graph's globals
    lang_Globals* m_langGlobals;  // slot 1: the core library's globals
    framework::App* m_app;        // slot 3: the application object

    static GlobalStorage sm_instance;
};

} // namespace lang

#endif
