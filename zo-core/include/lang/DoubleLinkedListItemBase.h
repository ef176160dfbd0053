/*
 * Narrows the base item's next and previous links to this type, so list code walks items without
 * casting.
 */
#ifndef LANG_DOUBLELINKEDLISTITEMBASE_H
#define LANG_DOUBLELINKEDLISTITEMBASE_H

#include <lang/LinkedListItemBase.h>

namespace lang {

/** An item of a DoubleLinkedListBase. */
class DoubleLinkedListItemBase : public LinkedListItemBase {
public:
    DoubleLinkedListItemBase* next() const { return static_cast<DoubleLinkedListItemBase*>(LinkedListItemBase::next()); }
    // The static_cast assumes every item linked to this one is a DoubleLinkedListItemBase.
    DoubleLinkedListItemBase* previous() const {
        return static_cast<DoubleLinkedListItemBase*>(LinkedListItemBase::previous());
    }
};

} // namespace lang

#endif
