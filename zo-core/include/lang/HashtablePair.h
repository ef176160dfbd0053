#ifndef LANG_HASHTABLEPAIR_H
#define LANG_HASHTABLEPAIR_H

namespace lang {

/**
 * One entry slot of a Hashtable: a bucket's head or a node chained after it.
 * A free pair (not used) holds K() and V(), or the key of a lookup that
 * prepared it.
 */
template <class K, class V>
class HashtablePair {
public:
    HashtablePair() : m_key(), m_value(), m_next(nullptr), m_used(false) {}

    K m_key;
    V m_value;
    HashtablePair* m_next;
    bool m_used;
};

} // namespace lang

#endif
