#ifndef ZO_TESTS_GLMIRRORCHECK_H
#define ZO_TESTS_GLMIRRORCHECK_H

#include <gr/gl/GL_State.h>
#include <gr/gl1/GL1_State.h>

/**
 * Ask the driver for every item the mirror holds and expect the mirror's
 * value (gtest failures name the item). Unit selections are restored. The
 * viewport and scissor sentinels and a depth function of 0 are skipped:
 * they stand for "not sent yet". Only the units the driver has are asked.
 */
void expectMirrorMatchesDriver(const gr::GL_State& mirror);
void expectMirrorMatchesDriver(const gr::GL1_State& mirror);

#endif
