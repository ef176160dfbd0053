#ifndef LANG_DOUBLELINKEDLISTBASE_H
#define LANG_DOUBLELINKEDLISTBASE_H

#include <lang/DoubleLinkedListItemBase.h>
#include <lang/LinkedListBase.h>

namespace lang {

/** Intrusive list that also knows its last item, so appending is O(1). */
class DoubleLinkedListBase : private LinkedListBase {
public:
    DoubleLinkedListBase() : m_last(nullptr) {}

    /** Puts the item at the front. */
    void insert(DoubleLinkedListItemBase* item);

    /** Links item after after; a null after puts it at the front. */
    void insertAfter(DoubleLinkedListItemBase* after, DoubleLinkedListItemBase* item);

    /** Unlinks the item and clears both of its links. */
    void remove(DoubleLinkedListItemBase* item);

    DoubleLinkedListItemBase* first() const { return static_cast<DoubleLinkedListItemBase*>(LinkedListBase::first()); }
    DoubleLinkedListItemBase* last() const { return m_last; }

private:
    DoubleLinkedListItemBase* m_last;
};

} // namespace lang

#endif
