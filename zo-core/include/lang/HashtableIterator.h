#ifndef LANG_HASHTABLEITERATOR_H
#define LANG_HASHTABLEITERATOR_H

#include <lang/HashtablePair.h>

namespace lang {

/**
 * Walks the used pairs of a Hashtable: buckets in ascending index, each bucket's
 * head first, then its chain. The end iterator has every field zero.
 */
template <class K, class V>
class HashtableIterator {
public:
    typedef HashtablePair<K, V> Pair;

    HashtableIterator() : m_table(nullptr), m_last(0), m_index(0), m_pair(nullptr) {}
    /** table holds each bucket's head pair, or null for an unused bucket. */
    HashtableIterator(Pair** table, int last, int index, Pair* pair) : m_table(table), m_last(last), m_index(index), m_pair(pair) {}

    /** Steps to the next used pair, or to the end. */
    HashtableIterator& operator++() {
        do {
            m_pair = m_pair ? m_pair->m_next : nullptr;
            while (!m_pair && m_index < m_last)
                m_pair = m_table[++m_index];
        } while (m_pair && !m_pair->m_used);
        return *this;
    }

    const K& key() const { return m_pair->m_key; }
    V& value() const { return m_pair->m_value; }

    bool operator==(const HashtableIterator& other) const { return m_pair == other.m_pair; }
    bool operator!=(const HashtableIterator& other) const { return m_pair != other.m_pair; }

private:
    Pair** m_table;
    int m_last;
    int m_index;
    Pair* m_pair;
};

} // namespace lang

#endif
