#ifndef LANG_HASHTABLE_H
#define LANG_HASHTABLE_H

#include <lang/Hash.h>
#include <lang/HashtableIterator.h>
#include <lang/HashtablePair.h>
#include <lang/Object.h>

#include <utility>

namespace lang {

/**
 * The first of the bucket counts 37, 67, 131, ..., 129403 strictly greater
 * than n; beyond the last, (n + 129403) | 1.
 */
int Hashtable_getLargerInt(int n);

/**
 * Chained hash map with prime bucket counts. Absent keys read as a per-table
 * default value. Iteration order is part of the contract (scripts enumerate
 * registries in it): buckets in index order, each head first, then its chain
 * newest first. Reads (get, containsKey, getIterator) write nothing, so a
 * table that no longer changes can be read from several threads.
 */
template <class K, class V, class H = Hash<K>>
class Hashtable : public Object {
public:
    typedef HashtablePair<K, V> Pair;
    typedef HashtableIterator<K, V> Iterator;

    Hashtable()
        : m_capacity(0), m_table(nullptr), m_loadFactor(0.75f), m_count(0), m_threshold(0), m_defaultValue(), m_hash() {}

    explicit Hashtable(int initialCapacity, float loadFactor = 0.75f, const V& defaultValue = V(), const H& hash = H())
        : Hashtable() {
        if (initialCapacity > 0) {
            m_capacity = Hashtable_getLargerInt(initialCapacity);
            m_table = new Pair*[m_capacity]();
        }
        m_loadFactor = loadFactor;
        m_threshold = static_cast<int>(m_capacity * loadFactor);
        m_defaultValue = defaultValue;
        m_hash = hash;
    }

    Hashtable(const Hashtable& other) : Hashtable() { *this = other; }

    ~Hashtable() override { freeTable(); }

    /** Rebuilds other's entries in its iteration order; an empty other leaves this table in the default state. */
    Hashtable& operator=(const Hashtable& other) {
        if (&other == this)
            return *this;
        destroy();
        if (other.m_count < 1)
            return *this;
        m_capacity = other.m_capacity;
        m_table = new Pair*[m_capacity]();
        m_loadFactor = other.m_loadFactor;
        m_count = other.m_count;
        m_threshold = other.m_threshold;
        m_defaultValue = other.m_defaultValue;
        for (Iterator it = other.begin(); it != other.end(); ++it)
            take(getPair(m_table, m_capacity, it.key()), it.value());
        return *this;
    }

    /** The key's value; an absent key is inserted with the default value first. */
    V& operator[](const K& key) { return insert(key); }

    /** Like the other form: grows the table and inserts an absent key. */
    const V& operator[](const K& key) const { return insert(key); }

    void put(const K& key, const V& value) { insert(key) = value; }

    /** Puts every entry of other, in other's iteration order. */
    void merge(const Hashtable& other) {
        if (&other == this)
            return;
        for (Iterator it = other.begin(); it != other.end(); ++it)
            put(it.key(), it.value());
    }

    const V& get(const K& key) const {
        const Pair* p = findPair(key);
        return p ? p->m_value : m_defaultValue;
    }

    bool containsKey(const K& key) const { return m_count >= 1 && findPair(key) != nullptr; }

    /** An iterator standing on the key's pair, or the end. */
    Iterator getIterator(const K& key) const {
        Pair* p = findPair(key);
        return p ? Iterator(m_table, m_capacity - 1, bucketOf(key, m_capacity), p) : Iterator();
    }

    /** Frees a chained pair; a bucket head stays in place, free. */
    void remove(const K& key) {
        if (!m_table)
            return;
        Pair* prev = nullptr;
        for (Pair* p = m_table[bucketOf(key, m_capacity)]; p; prev = p, p = p->m_next) {
            if (p->m_used && p->m_key == key) {
                --m_count;
                if (prev) {
                    prev->m_next = p->m_next;
                    delete p;
                } else {
                    release(p);
                }
                return;
            }
        }
    }

    /** Frees every entry but keeps the buckets and chained pairs for reuse. */
    void clear() {
        for (int i = 0; i < m_capacity; ++i) {
            for (Pair* p = m_table[i]; p; p = p->m_next) {
                if (p->m_used)
                    release(p);
            }
        }
        m_count = 0;
    }

    /** Frees all storage and returns to the default-constructed state. */
    void destroy() {
        if (!m_table)
            return;
        freeTable();
        m_capacity = 0;
        m_table = nullptr;
        m_loadFactor = 0.75f;
        m_count = 0;
        m_threshold = 0;
        m_defaultValue = V();
    }

    Iterator begin() const { return ++Iterator(m_table, m_capacity - 1, -1, nullptr); }
    Iterator end() const { return Iterator(); }

    int size() const { return m_count; }
    int capacity() const { return m_capacity; }

private:
    // Mutable because the const operator[] inserts like the other form.
    mutable int m_capacity;
    // Each bucket's head pair, null until the bucket is first used. A head
    // whose entry is removed stays, free, as the first pair of its chain.
    mutable Pair** m_table;
    float m_loadFactor;
    mutable int m_count;
    mutable int m_threshold;
    V m_defaultValue;
    H m_hash;

    int bucketOf(const K& key, int capacity) const { return (m_hash(key) & 0x7fffffff) % capacity; }

    Pair* findPair(const K& key) const {
        if (!m_table)
            return nullptr;
        for (Pair* p = m_table[bucketOf(key, m_capacity)]; p; p = p->m_next) {
            if (p->m_used && p->m_key == key)
                return p;
        }
        return nullptr;
    }

    /**
     * Find-or-prepare: the used pair holding key, else the last free pair of
     * the chain, else a new pair: the head of an unused bucket, or linked
     * right after the head. A pair returned free holds key and the default
     * value; the caller marks it used.
     */
    template <class Key>
    Pair* getPair(Pair** table, int capacity, Key&& key) const {
        Pair** head = table + bucketOf(key, capacity);
        Pair* free = nullptr;
        for (Pair* p = *head; p; p = p->m_next) {
            if (!p->m_used)
                free = p;
            else if (p->m_key == key)
                return p;
        }
        if (!free) {
            free = new Pair;
            link(head, free);
        }
        free->m_key = std::forward<Key>(key);
        free->m_value = m_defaultValue;
        return free;
    }

    V& insert(const K& key) const {
        if (m_count + 1 >= m_threshold)
            grow();
        Pair* p = getPair(m_table, m_capacity, key);
        if (!p->m_used) {
            p->m_used = true;
            ++m_count;
        }
        return p->m_value;
    }

    static void take(Pair* p, V value) {
        p->m_value = std::move(value);
        p->m_used = true;
    }

    static void release(Pair* p) {
        p->m_key = K();
        p->m_value = V();
        p->m_used = false;
    }

    /** p becomes the head of an unused bucket, else the pair right after the head. */
    static void link(Pair** head, Pair* p) {
        if (*head) {
            p->m_next = (*head)->m_next;
            (*head)->m_next = p;
        } else {
            p->m_next = nullptr;
            *head = p;
        }
    }

    /**
     * Moves every used pair into the next larger bucket array, bucket by
     * bucket, head then chain, as getPair would place its key there; the
     * pairs themselves move, so no key or value is copied. Free pairs go.
     */
    void grow() const {
        const int capacity = Hashtable_getLargerInt(m_capacity);
        Pair** table = new Pair*[capacity]();
        for (int i = 0; i < m_capacity; ++i) {
            Pair* p = m_table[i];
            while (p) {
                Pair* next = p->m_next;
                if (p->m_used)
                    link(table + bucketOf(p->m_key, capacity), p);
                else
                    delete p;
                p = next;
            }
        }
        delete[] m_table;
        m_table = table;
        m_capacity = capacity;
        m_threshold = static_cast<int>(capacity * m_loadFactor);
    }

    void freeTable() {
        for (int i = 0; i < m_capacity; ++i) {
            Pair* p = m_table[i];
            while (p) {
                Pair* next = p->m_next;
                delete p;
                p = next;
            }
        }
        delete[] m_table;
    }
};

} // namespace lang

#endif
