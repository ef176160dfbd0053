/*
 * Tests lang::Functor, which stores either a plain function or a member function with its object
 * pointer, plus an optional bound argument, and runs it through operator(). The tests check calls
 * through derived objects, that bound arguments are copied, and, via CountedValue::live, that each
 * copy or assignment owns exactly one clone of the call.
 */
#include <lang/Functor.h>
#include <lang/String.h>

#include "CountedValue.h"

#include <gtest/gtest.h>

using namespace lang;

namespace {

class Recorder {
public:
    void tick() { ++m_ticks; }
    int tickReturning() { return ++m_ticks; }
    void byValue(String s) { m_text += s; }
    void byReference(const String& s) { m_text += s; }
    void counted(CountedValue v) { m_ticks += v.value(); }

    int m_ticks = 0;
    String m_text;
};

// Lets a base-class member be bound to a derived object.
class Derived : public Recorder {};

int sm_plainCalls = 0;

void plain() {
    ++sm_plainCalls;
}

} // namespace

TEST(Functor, CallsAMemberFunctionOnItsObject) {
    Recorder r;
    Functor f(&Recorder::tick, &r);
    f();
    f();
    Functor g(&Recorder::tickReturning, &r);
    g();
    EXPECT_EQ(3, r.m_ticks);

    Derived d;
    Functor h(&Recorder::tick, &d);
    h();
    EXPECT_EQ(1, d.m_ticks);
}

TEST(Functor, KeepsItsOwnCopyOfTheArgument) {
    Recorder r;
    Functor* f;
    {
        String text("first");
        f = new Functor(&Recorder::byValue, &r, text);
        // The later change and the end of scope must not reach the bound copy.
        text = "changed";
    }
    Functor copy(*f);
    // The copy must outlive the deleted original, which shows that it holds its own argument.
    delete f;
    copy();
    EXPECT_EQ(String("first"), r.m_text);

    Functor literal(&Recorder::byReference, &r, "+second");
    literal();
    EXPECT_EQ(String("first+second"), r.m_text);
}

TEST(Functor, CallsAPlainFunction) {
    sm_plainCalls = 0;
    Functor f(&plain);
    Functor copy(f);
    f();
    copy();
    EXPECT_EQ(2, sm_plainCalls);
}

TEST(Functor, EachCopyOwnsAClone) {
    Recorder r;
    const int live = CountedValue::live();
    {
        Functor f(&Recorder::counted, &r, CountedValue(2));
        EXPECT_EQ(live + 1, CountedValue::live());
        Functor copy(f);
        EXPECT_EQ(live + 2, CountedValue::live());
        Functor other(&Recorder::counted, &r, CountedValue(5));
        other = f;
        // After this assignment, the clone holding 5 is gone and a clone of f's call holding 2
        // replaces it, so the count stays at three.
        EXPECT_EQ(live + 3, CountedValue::live()) << "assignment frees the old call";
        other = other;
        EXPECT_EQ(live + 3, CountedValue::live());
        other();
        copy();
        f();
    }
    EXPECT_EQ(live, CountedValue::live());
    // Three calls each add 2, giving 6; this confirms that other now runs f's call rather than the
    // one holding 5.
    EXPECT_EQ(6, r.m_ticks);
}
