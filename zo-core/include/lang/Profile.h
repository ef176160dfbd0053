#ifndef LANG_PROFILE_H
#define LANG_PROFILE_H

namespace lang {

/**
 * Static table of named profiling blocks: 256 slots, each with a name of at
 * most 15 characters, a time and a count. Unlocked: one thread uses it.
 */
class Profile {
public:
    static constexpr int MAX_BLOCKS = 256;
    static constexpr int NAME_SIZE = 16;

    /** A new block id; ids beyond the table are ignored by setName. */
    static int id();
    static void init();
    static void setName(int id, const char* name);
    static void beginFrame();
    static void endFrame();
    /** Clears every time and count. */
    static void reset();

    /** The number of named slots. */
    static int blocks();

    // The i-th named slot in slot order; slot 0 when there are fewer.
    static int indexToId(int i);
    static const char* getName(int i);
    static int getCount(int i);
    static float getPercent(int i);

private:
    static char sm_names[MAX_BLOCKS][NAME_SIZE];
    static int sm_times[MAX_BLOCKS];
    static int sm_counts[MAX_BLOCKS];
    static int sm_time;
    static double sm_scale;
    static bool sm_init;
    static int sm_id;
};

} // namespace lang

#endif
