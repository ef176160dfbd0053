#ifndef LANG_LINKEDLISTITEMBASE_H
#define LANG_LINKEDLISTITEMBASE_H

namespace lang {

class LinkedListBase;

/** An item that carries its own list links; null links mean unlinked. */
class LinkedListItemBase {
public:
    LinkedListItemBase() : m_next(nullptr), m_previous(nullptr) {}
    virtual ~LinkedListItemBase() = default;

    LinkedListItemBase* next() const { return m_next; }
    LinkedListItemBase* previous() const { return m_previous; }

private:
    friend class LinkedListBase;

    LinkedListItemBase* m_next;
    LinkedListItemBase* m_previous;
};

} // namespace lang

#endif
