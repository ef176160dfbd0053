/*
 * Defines the single GlobalStorage instance, with all three pointers starting null.
 */
#include <lang/GlobalStorage.h>

namespace lang {

GlobalStorage GlobalStorage::sm_instance = {nullptr, nullptr, nullptr};

} // namespace lang
