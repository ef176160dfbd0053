/*
 * Tests intrusive lists, where each Item derives from the list's item base and the list only links
 * items it does not own. order() walks first() and next() into a string of names and checks that
 * previous() is null exactly at the head. checkSingleList runs one script on both single-linked
 * list types, and the double-list tests cover remove and insertAfter.
 */
#include <lang/DoubleLinkedListBase.h>
#include <lang/LinkedListBase.h>
#include <lang/SingleLinkedListBase.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

template <class Base>
struct Item : Base {
    explicit Item(char n) : name(n) {}
    char name;
};

// Names from first to last, checking the backward links on the way.
template <class List>
std::string order(const List& list) {
    std::string s;
    for (auto* item = list.first(); item; item = item->next()) {
        EXPECT_EQ(s.empty(), item->previous() == nullptr);
        // Casts the base pointer back to Item of that base to read its name; every item in these
        // lists is such an Item.
        s += static_cast<Item<std::remove_pointer_t<decltype(item)>>*>(item)->name;
    }
    return s;
}

// Inserting 1, 2, 3 at the front reads "321", and the first item inserted is last().
template <class List, class ItemBase>
void checkSingleList() {
    Item<ItemBase> one('1'), two('2'), three('3');
    // Allocated so that deleting it can be checked to clear the links of the item still in it.
    List* list = new List;
    EXPECT_EQ(nullptr, list->last());
    for (auto* item : {&one, &two, &three})
        list->insert(item);
    EXPECT_EQ("321", order(*list));
    EXPECT_EQ(&one, list->last());

    list->remove(&two);
    EXPECT_EQ("31", order(*list));
    // A removed item comes back with both links cleared.
    EXPECT_EQ(nullptr, two.next());
    EXPECT_EQ(nullptr, two.previous());
    list->remove(&three);
    EXPECT_EQ("1", order(*list));
    delete list; // items are not owned
    EXPECT_EQ(nullptr, one.next());
}

TEST(IntrusiveList, SingleListsInsertAtTheFront) {
    checkSingleList<lang::LinkedListBase, lang::LinkedListItemBase>();
    checkSingleList<lang::SingleLinkedListBase, lang::SingleLinkedListItemBase>();
}

using DItem = Item<lang::DoubleLinkedListItemBase>;

// Front inserts of c, b, a give "abc" with c last.
TEST(IntrusiveList, DoubleListRemoveRelinksAndClears) {
    DItem a('a'), b('b'), c('c');
    lang::DoubleLinkedListBase list;
    list.insert(&c);
    list.insert(&b);
    list.insert(&a);
    EXPECT_EQ(&c, list.last());

    list.remove(&b);
    EXPECT_EQ("ac", order(list));
    EXPECT_EQ(nullptr, b.next());
    EXPECT_EQ(nullptr, b.previous());
    list.remove(&c);
    // Removing the tail moves last() back to its predecessor.
    EXPECT_EQ(&a, list.last());
    EXPECT_EQ(nullptr, a.next());
    list.remove(&a);
    EXPECT_EQ(nullptr, list.first());
    EXPECT_EQ(nullptr, list.last());
}

TEST(IntrusiveList, DoubleListInsertAfter) {
    DItem a('a'), b('b'), c('c'), d('d');
    lang::DoubleLinkedListBase list;
    list.insertAfter(nullptr, &b); // empty: front and last
    EXPECT_EQ(&b, list.first());
    EXPECT_EQ(&b, list.last());
    list.insertAfter(&b, &d); // after the last: new last
    EXPECT_EQ(&d, list.last());
    list.insertAfter(&b, &c);
    // insertAfter(nullptr, ...) on a non-empty list inserts at the front and leaves last() alone.
    list.insertAfter(nullptr, &a);
    EXPECT_EQ("abcd", order(list));
    EXPECT_EQ(&d, list.last());
    EXPECT_EQ(&c, d.previous());
}

} // namespace
