#ifndef LANG_LINKEDLISTBASE_H
#define LANG_LINKEDLISTBASE_H

#include <lang/LinkedListItemBase.h>

namespace lang {

/**
 * Intrusive list known by its first item. The list never owns or deletes
 * its items.
 */
class LinkedListBase {
public:
    LinkedListBase() : m_first(nullptr) {}
    virtual ~LinkedListBase() = default;

    /** Puts the item at the front. */
    void insert(LinkedListItemBase* item);

    /** Unlinks the item and clears both of its links. */
    void remove(LinkedListItemBase* item);

    LinkedListItemBase* first() const { return m_first; }

    /** Walks to the end; null when empty. */
    LinkedListItemBase* last() const;

protected:
    /** Links item between after and after's next item. */
    static void link(LinkedListItemBase* after, LinkedListItemBase* item);

private:
    LinkedListItemBase* m_first;
};

} // namespace lang

#endif
