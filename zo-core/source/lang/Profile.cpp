/*
 * Keeps per-block profiling data in static arrays indexed by an id handed out by id(): a name, a
 * time and a count for each block. setName registers a block, and the index-based getters see only
 * named slots, mapping the i-th named slot to its id. beginFrame clears the frame time and
 * endFrame turns it into the scale that getPercent multiplies each block's time by.
 */
#include <lang/Profile.h>

#include <cstring>

namespace lang {

char Profile::sm_names[MAX_BLOCKS][NAME_SIZE];
int Profile::sm_times[MAX_BLOCKS];
int Profile::sm_counts[MAX_BLOCKS];
int Profile::sm_time = 0;
double Profile::sm_scale = 0;
bool Profile::sm_init = false;
int Profile::sm_id = 0;

int Profile::id() {
    return sm_id++;
}

void Profile::init() {
    sm_init = true;
}

void Profile::setName(int id, const char* name) {
    init();
    if (id < 0 || id >= MAX_BLOCKS)
        return;
    std::strncpy(sm_names[id], name, NAME_SIZE - 1);
    sm_names[id][NAME_SIZE - 1] = 0;
}

void Profile::beginFrame() {
    init();
    sm_time = 0;
}

void Profile::endFrame() {
    init();
    // An empty frame has nothing to scale; avoids NaN percentages.
    sm_scale = sm_time != 0 ? 100.0 / (0 - sm_time) : 0;
}

void Profile::reset() {
    std::memset(sm_times, 0, sizeof(sm_times));
    std::memset(sm_counts, 0, sizeof(sm_counts));
}

int Profile::blocks() {
    int n = 0;
    for (const char* name : sm_names) {
        if (*name)
            ++n;
    }
    return n;
}

int Profile::indexToId(int i) {
    for (int slot = 0; slot < MAX_BLOCKS; ++slot) {
        // Counts down over named slots only, so index i skips unnamed gaps; an index past the last
        // named slot falls back to slot 0.
        if (sm_names[slot][0] && i-- == 0)
            return slot;
    }
    return 0;
}

const char* Profile::getName(int i) {
    return sm_names[indexToId(i)];
}

int Profile::getCount(int i) {
    return sm_counts[indexToId(i)];
}

float Profile::getPercent(int i) {
    return static_cast<float>(sm_times[indexToId(i)] * sm_scale);
}

} // namespace lang
