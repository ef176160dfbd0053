/*
 * Intrusive list headed by m_first whose items hold their own previous and next pointers; insert
 * adds at the front, link after a given item, and last() walks the whole chain since no tail is
 * kept.
 */
#include <lang/LinkedListBase.h>

namespace lang {

void LinkedListBase::insert(LinkedListItemBase* item) {
    item->m_previous = nullptr;
    item->m_next = m_first;
    if (m_first)
        m_first->m_previous = item;
    m_first = item;
}

void LinkedListBase::remove(LinkedListItemBase* item) {
    if (m_first == item)
        m_first = item->m_next;
    else if (item->m_previous)
        item->m_previous->m_next = item->m_next;
    if (item->m_next)
        item->m_next->m_previous = item->m_previous;
    // Cleared so a removed item carries no stale links into a later insert.
    item->m_next = nullptr;
    item->m_previous = nullptr;
}

LinkedListItemBase* LinkedListBase::last() const {
    LinkedListItemBase* item = m_first;
    while (item && item->m_next)
        item = item->m_next;
    return item;
}

void LinkedListBase::link(LinkedListItemBase* after, LinkedListItemBase* item) {
    item->m_previous = after;
    item->m_next = after->m_next;
    if (after->m_next)
        after->m_next->m_previous = item;
    after->m_next = item;
}

} // namespace lang
