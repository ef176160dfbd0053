/*
 * Keeps m_last, the tail pointer, in step with LinkedListBase's insert, link and remove.
 */
#include <lang/DoubleLinkedListBase.h>

namespace lang {

void DoubleLinkedListBase::insert(DoubleLinkedListItemBase* item) {
    LinkedListBase::insert(item);
    if (!m_last)
        m_last = item;
}

void DoubleLinkedListBase::insertAfter(DoubleLinkedListItemBase* after, DoubleLinkedListItemBase* item) {
    if (!after) {
        insert(item);
        return;
    }
    link(after, item);
    if (m_last == after || !m_last)
        m_last = item;
}

void DoubleLinkedListBase::remove(DoubleLinkedListItemBase* item) {
    // Removing the tail makes item->previous() the new tail, or null for a one-item list.
    if (m_last == item)
        m_last = item->previous();
    LinkedListBase::remove(item);
}

} // namespace lang
