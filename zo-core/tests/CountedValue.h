#ifndef ZO_TESTS_COUNTEDVALUE_H
#define ZO_TESTS_COUNTEDVALUE_H

#include <atomic>

/** A value type that counts its live instances, so tests can see copies being made and freed. */
class CountedValue {
public:
    CountedValue(int v = 0) : m_v(v) { ++sm_live; }
    CountedValue(const CountedValue& other) : m_v(other.m_v) { ++sm_live; }
    CountedValue& operator=(const CountedValue& other) = default;
    ~CountedValue() { --sm_live; }

    int value() const { return m_v; }
    bool operator==(const CountedValue& other) const { return m_v == other.m_v; }

    static int live() { return sm_live; }

private:
    int m_v;
    static inline std::atomic<int> sm_live{0};
};

#endif
