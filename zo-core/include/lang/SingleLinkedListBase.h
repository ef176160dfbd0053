/*
 * Gives the intrusive list a typed front end. Private inheritance hides the base's untyped insert
 * and remove, so only SingleLinkedListItemBase items can be linked. The list still never owns its
 * items.
 */
#ifndef LANG_SINGLELINKEDLISTBASE_H
#define LANG_SINGLELINKEDLISTBASE_H

#include <lang/LinkedListBase.h>
#include <lang/SingleLinkedListItemBase.h>

namespace lang {

/** A LinkedListBase that holds only SingleLinkedListItemBase items. */
class SingleLinkedListBase : private LinkedListBase {
public:
    void insert(SingleLinkedListItemBase* item) { LinkedListBase::insert(item); }
    void remove(SingleLinkedListItemBase* item) { LinkedListBase::remove(item); }
    // The downcast holds because the public insert admits only SingleLinkedListItemBase items; an
    // empty list gives null.
    SingleLinkedListItemBase* first() const { return static_cast<SingleLinkedListItemBase*>(LinkedListBase::first()); }
    SingleLinkedListItemBase* last() const { return static_cast<SingleLinkedListItemBase*>(LinkedListBase::last()); }
};

} // namespace lang

#endif
