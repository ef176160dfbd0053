/*
 * Keeps a physical size that reset replaces and reports width and height through the current
 * orientation, so the reported pair swaps whenever the orientation is a quarter turn.
 */
#include "StubContext.h"

StubContext::StubContext(int width, int height, OrientationType orientation)
    : m_physicalWidth(width), m_physicalHeight(height), m_orientation(orientation), m_customModelTransform(1),
      m_projection(1), m_fovScaleBias(1, 0) {}

int StubContext::width() const {
    // Example: at 640 by 480 with ORIENTATION_90, width() is 480 and height() is 640.
    return m_orientation == ORIENTATION_90 || m_orientation == ORIENTATION_270 ? m_physicalHeight : m_physicalWidth;
}

int StubContext::height() const {
    return m_orientation == ORIENTATION_90 || m_orientation == ORIENTATION_270 ? m_physicalWidth : m_physicalHeight;
}

void StubContext::reset(int width, int height) {
    m_physicalWidth = width;
    m_physicalHeight = height;
}
