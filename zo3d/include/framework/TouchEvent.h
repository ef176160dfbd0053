#ifndef FRAMEWORK_TOUCHEVENT_H
#define FRAMEWORK_TOUCHEVENT_H

namespace framework {

/** One finger on a touch surface: the platform's id for it and its position in view pixels. */
struct TouchEvent {
    int id;
    int x;
    int y;
};

} // namespace framework

#endif
