#ifndef HGR_USERPROPERTYSET_H
#define HGR_USERPROPERTYSET_H

#include <lang/Hashtable.h>
#include <lang/String.h>

namespace hgr {

/** Free-form property texts by node name; a name without an entry reads as the empty text. */
class UserPropertySet : public lang::Hashtable<lang::String, lang::String> {
public:
    UserPropertySet() = default;
    explicit UserPropertySet(int capacity);

    // The table's own release would hide the reference count's, and the set lives in a Ptr.
    using lang::Object::release;

    /**
     * Fails with lang::Exception on the first property, in table order and
     * then text order, whose lower-case key is none of names; a text that does
     * not parse fails with the property parser's IOException.
     */
    void check(const char** names, int count) const;
};

} // namespace hgr

#endif
