#ifndef ZO_TESTS_TRACKEDOBJECT_H
#define ZO_TESTS_TRACKEDOBJECT_H

#include <lang/Object.h>

/** Counts its own destructions so tests see exactly when reference counting deletes it. */
class TrackedObject : public lang::Object {
public:
    explicit TrackedObject(int* deaths) : m_deaths(deaths) {}
    ~TrackedObject() override { ++*m_deaths; }

private:
    int* m_deaths;
};

#endif
