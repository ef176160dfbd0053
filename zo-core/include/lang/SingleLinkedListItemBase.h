/*
 * Narrows the inherited links to SingleLinkedListItemBase, so walking a SingleLinkedListBase needs
 * no casts.
 */
#ifndef LANG_SINGLELINKEDLISTITEMBASE_H
#define LANG_SINGLELINKEDLISTITEMBASE_H

#include <lang/LinkedListItemBase.h>

namespace lang {

/** An item of a SingleLinkedListBase. */
class SingleLinkedListItemBase : public LinkedListItemBase {
public:
    // The cast assumes every neighbour is of this type; a null link stays null.
    SingleLinkedListItemBase* next() const { return static_cast<SingleLinkedListItemBase*>(LinkedListItemBase::next()); }
    SingleLinkedListItemBase* previous() const {
        return static_cast<SingleLinkedListItemBase*>(LinkedListItemBase::previous());
    }
};

} // namespace lang

#endif
