/*
 * Maps names to property strings, with empty strings as the default. check parses each value as
 * properties and throws a lang::Exception naming the entry and property when any property key is
 * not among the count given names.
 */
#include <hgr/UserPropertySet.h>

#include <io/PropertyParser.h>
#include <lang/Exception.h>

#include <cstring>

namespace hgr {

UserPropertySet::UserPropertySet(int capacity) : Hashtable(capacity, 0.75f, lang::String()) {}

void UserPropertySet::check(const char** names, int count) const {
    io::PropertyParser parser;
    for (Iterator it = begin(); it != end(); ++it) {
        // The entry's key is passed to the parser together with its value.
        parser.reset(it.value(), it.key());
        for (io::PropertyParser::ConstIterator p = parser.begin(); p != parser.end(); ++p) {
            int i = 0;
            while (i < count && std::strcmp(p.key(), names[i]) != 0)
                ++i;
            if (i == count)
                throw lang::Exception(lang::Format("\"{0}\" has unsupported type of property: {1}={2}", it.key(),
                                                   lang::String(p.key()), lang::String(p.value())));
        }
    }
}

} // namespace hgr
