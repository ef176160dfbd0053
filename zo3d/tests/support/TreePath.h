#ifndef ZO3D_TESTS_SUPPORT_TREEPATH_H
#define ZO3D_TESTS_SUPPORT_TREEPATH_H

#include <string>

namespace zotest {

/**
 * The absolute form of a path given relative to the root of the build tree
 * (zo_tree_paths): the nearest folder holding CMakeCache.txt above this program.
 * Throws when there is none.
 */
std::string treePath(const std::string& relative);

} // namespace zotest

#endif
