// The game application's frame and input.
#include "GameApp.h"

#include <framework/OSInterface.h>
#include <game/LuaResources.h>
#include <lang/Debug.h>
#include <lang/Exception.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

// Runs u from −1 at t = 0 to 0 at t = d, so the value goes from b to b + c, fast at first and
// slowing to a stop. For example, t = 0.25, d = 0.5, b = 1, c = 0.2 gives u = −0.5 and 1 + 0.2 ×
// 0.875 = 1.175.
float GameApp::tweenEaseCubicOut(float t, float b, float c, float d) {
    const float u = t / d - 1.0f;
    return c * (u * u * u + 1.0f) + b;
}

// Both halves meet at t = d / 2, where u = 1 and v = −1 give b + c / 2. The first half speeds up
// and the second slows down to b + c at t = d.
float GameApp::tweenEaseCubicInOut(float t, float b, float c, float d) {
    const float u = t / (d / 2.0f);
    if (u < 1.0f)
        return c / 2.0f * u * u * u + b;
    const float v = u - 2.0f;
    return c / 2.0f * (v * v * v + 2.0f) + b;
}

namespace {

/** The frame of the segment from start in direction d. */
math::float3x4 segmentFrame(const math::float3& start, const math::float3& d) {
    const math::float3x3 r(d.x, -d.y, 0.0f, d.y, d.x, 0.0f, d.z, d.z, 1.0f);
    return math::float3x4(r, start);
}

} // namespace

math::float3x4 spaceConversionMatrix(const math::float3& p0, const math::float3& p1, const math::float3& q0,
                                     const math::float3& q1) {
    // Right to left: the inverse of p's frame takes the p segment to the unit frame at the origin,
    // then q's frame carries it onto the q segment. Swapping the factors maps the other way.
    return segmentFrame(q0, q1 - q0) * segmentFrame(p0, p1 - p0).inverse();
}

float GameApp::clampZoom(float zoom) {
    // Uses the fixed bounds 0.01 to 100, not the scripts' m_maxZoom.
    return std::min(std::max(zoom, MIN_ZOOM), MAX_ZOOM);
}

bool GameApp::usableDistance(float distance) {
    // Rejects zero, negatives, subnormals and infinity; NaN fails both comparisons, so it is
    // rejected too.
    return distance > FLT_MIN && distance < FLT_MAX;
}

float GameApp::distance(const framework::TouchEvent& a, const framework::TouchEvent& b) {
    // The integer difference is made a float before squaring, so large coordinates cannot overflow
    // int.
    const float dx = static_cast<float>(a.x - b.x);
    const float dy = static_cast<float>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// The order matters. Input is turned into zoom and key tables before the scripts' update reads
// them, and volumeKeys reads the keyPressed just published. The scene scope closes before present.
void GameApp::update(float dt, gr::Context* context, int) {
    animateZoom(dt);
    updateMultitouch(dt);
    pinch();
    publishKeys();
    volumeKeys();
    switchResolution(context);
    {
        gr::Context::RenderScene scene(context);
        // What a damaged data file breaks in the scripts is blamed on that file.
        try {
            m_gameLua->update(dt);
            context->clear(m_gameLua->getBGColor(), true, true, true);
            m_gameLua->draw();
        } catch (const lang::Exception&) {
            // A damaged data file replaces the script's error with one naming the file; without
            // one, the original exception goes on.
            failOnDamagedData();
            throw;
        }
        failOnDamagedData();
    }
    context->present();
    context->statistics().reset();
    lua::LuaTable cursor = m_gameLua->getTable("cursor");
    // While the mouse is captured, the scripts' cursor position is reset to 0, 0 after every
    // frame.
    if (m_os->isMouseCaptured()) {
        cursor.setNumber("x", 0.0f);
        cursor.setNumber("y", 0.0f);
    }
    // Cleared after the scripts ran, so the next mouseWheel starts a new sum instead of adding to
    // this frame's.
    cursor.setBoolean("wheelTriggered", false);
}

void GameApp::animateZoom(float dt) {
    // An idle animation has m_zoomTime at −1. The negated comparison also stays idle on NaN.
    if (!m_smoothZoom || !(m_zoomTime > -1.0f))
        return;
    m_zoomTime += dt;
    m_zoom = tweenEaseCubicOut(m_zoomTime, m_zoomStart, m_zoomTarget - m_zoomStart, m_zoomDuration);
    // Past its duration the animation snaps exactly to the target and goes idle.
    if (m_zoomTime > m_zoomDuration) {
        m_zoomTime = -1.0f;
        m_zoom = m_zoomTarget;
    }
    m_zoom = clampZoom(m_zoom);
}

// A two-finger pinch scales the zoom by the ratio of the current to the starting finger distance.
// For example, a start at 100 px and zoom 1.5, now at 150 px, gives 2.25. This runs after
// updateMultitouch, so its zoom is the one the frame keeps. It is not clamped here.
void GameApp::pinch() {
    const lang::Array<framework::TouchEvent>& t = touches();
    if (t.size() != 2) {
        m_zooming = false;
        return;
    }
    if (!m_zooming) {
        m_zooming = true;
        m_initialDistance = distance(t[0], t[1]);
        m_initialScale = m_zoom;
    }
    if (usableDistance(m_initialDistance))
        m_zoom = distance(t[0], t[1]) / m_initialDistance * m_initialScale;
}

// Pressed and released are edges collected by keyDown and keyUp since the last publish, then
// cleared. A press and release within one frame show both true. Hold asks the current state.
void GameApp::publishKeys() {
    lua::LuaTable pressed = m_gameLua->getTable("keyPressed");
    lua::LuaTable released = m_gameLua->getTable("keyReleased");
    lua::LuaTable hold = m_gameLua->getTable("keyHold");
    for (int code = 0; code < KEY_COUNT; ++code) {
        const KeyType key = static_cast<KeyType>(code);
        const char* name = toString(key);
        pressed.setBoolean(name, m_pressed[code]);
        released.setBoolean(name, m_released[code]);
        hold.setBoolean(name, isKeyDown(key));
        m_pressed[code] = false;
        m_released[code] = false;
    }
}

void GameApp::volumeKeys() {
    const lua::LuaTable pressed = m_gameLua->getTable("keyPressed");
    const struct {
        KeyType a;
        KeyType b;
        float change;
    } keys[] = {{KEY_VOLUME_UP, KEY_ADD, 0.1f}, {KEY_VOLUME_DOWN, KEY_SUBTRACT, -0.1f}};
    // Either key of a pair counts, and each pair applies once per frame. For example, 0.95 + 0.1
    // is clamped to 1. The value is also written to the settings table, which the host saves at
    // its end.
    for (const auto& k : keys) {
        if (!pressed.getBoolean(toString(k.a)) && !pressed.getBoolean(toString(k.b)))
            continue;
        const float volume = std::min(std::max(resources().getMasterVolume() + k.change, 0.0f), 1.0f);
        resources().setMasterVolume(volume);
        if (m_gameLua->isTable("settings"))
            m_gameLua->getTable("settings").setNumber("volume", volume);
    }
}

void GameApp::switchResolution(gr::Context* context) {
    // The start-up publishes "osx", so this runs only after the scripts change deviceModel and
    // raise the one-shot changeResolution flag, cleared below.
    if (!m_gameLua->isString("deviceModel") || m_gameLua->getString("deviceModel") != "iphone4" ||
        !m_gameLua->isBoolean("changeResolution") || !m_gameLua->getBoolean("changeResolution"))
        return;
    const bool full = m_gameLua->isString("wantedResolution") && m_gameLua->getString("wantedResolution") == "FULL";
    if (full) {
        m_os->setResolution(context->nativeWidth(), context->nativeHeight());
        lang::Debug::printf("Retina resolution\n");
    } else {
        m_os->setResolution(context->nativeWidth() / 2, context->nativeHeight() / 2);
        lang::Debug::printf("Half resolution\n");
    }
    m_gameLua->setBoolean("changeResolution", false);
}

float GameApp::zoomStep() const {
    // Below zoom 1 a notch is 0.1, otherwise 0.2; Shift makes it 5 percent of that, so 0.2 becomes
    // 0.01.
    const float step = m_zoom < 1.0f ? 0.1f : 0.2f;
    return isKeyDown(KEY_SHIFT) ? step * 0.05f : step;
}

void GameApp::mouseWheel(int delta) {
    // States 1 to 3 are a two-finger gesture in progress; there the wheel counts only when the
    // scripts allow it.
    if (m_gestureState >= 1 && m_gestureState <= 3 && !m_wheelDuringGesture)
        return;
    const float d = static_cast<float>(delta);
    if (m_smoothZoom) {
        m_previousZoom = m_zoom;
        const float step = zoomStep();
        // While an animation runs above zoom 0.6 and under the scripts' ceiling, the target moves
        // half a step and the remaining time is 1 − elapsed. At 0.2 s elapsed that is 0.8 s.
        // Otherwise a new 0.5 s animation starts from the current zoom.
        if (m_zoomTime > -1.0f && m_zoom > 0.6f && m_maxZoom > m_zoom) {
            m_zoomTarget = clampZoom(m_zoomTarget + step * 0.5f * d);
            m_zoomDuration = 1.0f - m_zoomTime;
        } else {
            m_zoomTarget = clampZoom(m_zoom + step * d);
            m_zoomDuration = 0.5f;
        }
        m_zoomStart = m_zoom;
        m_zoomTime = 0.0f;
    } else if (!isKeyDown(KEY_CONTROL)) {
        m_previousZoom = m_zoom;
        const float step = zoomStep();
        if (delta < 0 && m_zoom > MIN_ZOOM)
            m_zoom += d * step;
        if (delta > 0 && m_zoom < MAX_ZOOM)
            m_zoom += step * d;
        m_zoom = clampZoom(m_zoom);
    }
    // The notches since the last frame add up: the scripts see every one.
    lua::LuaTable cursor = m_gameLua->getTable("cursor");
    // Two notches of +1 before one frame leave wheel at 2.
    const bool earlier = cursor.isBoolean("wheelTriggered") && cursor.getBoolean("wheelTriggered");
    cursor.setNumber("wheel", earlier ? cursor.getNumber("wheel") + d : d);
    cursor.setBoolean("wheelTriggered", true);
}

void GameApp::keyDown(KeyType key) {
    // Codes outside 0 to KEY_COUNT − 1 are ignored.
    if (key >= 0 && key < KEY_COUNT)
        m_pressed[key] = true;
}

void GameApp::keyUp(KeyType key) {
    if (key >= 0 && key < KEY_COUNT)
        m_released[key] = true;
}

void GameApp::mouseMove(int x, int y) {
    lua::LuaTable cursor = m_gameLua->getTable("cursor");
    cursor.setNumber("x", static_cast<float>(x));
    cursor.setNumber("y", static_cast<float>(y));
}

void GameApp::activate(bool active) {
    // The base application is told first, then the scripts.
    App::activate(active);
    m_gameLua->activate(active);
}

bool GameApp::activateAudio(bool active) {
    m_audioActive = active;
    bool enabled = true;
    if (m_gameLua->isTable("settings")) {
        const lua::LuaTable settings = m_gameLua->getTable("settings");
        if (settings.isBoolean("audioEnabled"))
            enabled = settings.getBoolean("audioEnabled");
    }
    // Deactivating stops input and output and always reports success.
    if (!active) {
        resources().stopAudioInput();
        resources().stopAudioOutput();
        return true;
    }
    // && binds tighter than ?:, so output starts only when settings allow it (true when absent)
    // and an output exists; the result is that start's. Input below starts whenever it exists,
    // whatever audioEnabled says.
    const bool result = enabled && resources().getAudioOutput() ? resources().startAudioOutput() : true;
    if (resources().getAudioInput())
        resources().startAudioInput();
    return result;
}

bool GameApp::birdSelected() const {
    // A bird counts as selected whenever the scripts' global selectedBird is a table.
    return m_gameLua->isTable("selectedBird");
}

void GameApp::changeMultitouchState(int state) {
    m_previousGestureState = m_gestureState;
    m_gestureState = state;
    // Returning to idle forgets the gesture distance, so the next gesture takes a fresh one.
    if (state == 0)
        m_gestureDistance = -1.0f;
}

void GameApp::endSweep(int state) {
    // Pixels per second over the current window. For example, 60 px in 0.3 s gives 200. Zero time
    // gives 0 instead of dividing.
    m_sweepSpeed = m_sweepTime != 0.0f ? static_cast<float>(m_sweepDistance) / m_sweepTime : 0.0f;
    lua::LuaTable sweep = m_gameLua->getTable("multitouchSweep");
    sweep.setNumber("sweepSpeed", m_sweepSpeed);
    // Only a full lift resets the sweep sums; state 4 keeps them.
    if (state == 0) {
        m_sweepTime = 0.0f;
        m_sweepDistance = 0;
    }
    sweep.setBoolean("isSweepping", false);
    changeMultitouchState(state);
}

void GameApp::updateMultitouch(float dt) {
    const bool fullscreen = m_os->isFullscreen();
    // Entering full screen releases mouse capture.
    if (!m_wasFullscreen && fullscreen)
        m_os->captureMouse(false);
    m_wasFullscreen = fullscreen;
    if (!fullscreen) {
        // Outside full screen the gesture is forced idle every frame, without endSweep.
        changeMultitouchState(0);
        return;
    }
    const lang::Array<framework::TouchEvent>& t = touches();
    const int count = t.size();
    switch (m_gestureState) {
    case 0:
        // A bird selection keeps two fingers from starting a gesture. The start points and
        // distance are kept for deciding its kind.
        if (count == 2 && !birdSelected()) {
            m_gestureStart[0] = static_cast<float>(t[0].x);
            m_gestureStart[1] = static_cast<float>(t[0].y);
            m_gestureStart[2] = static_cast<float>(t[1].x);
            m_gestureStart[3] = static_cast<float>(t[1].y);
            m_gestureDistance = distance(t[0], t[1]);
            m_gestureZoom = m_zoom;
            changeMultitouchState(1);
        }
        break;
    case 1: {
        if (count != 2 || birdSelected()) {
            changeMultitouchState(4);
            break;
        }
        const float ux = t[0].x - m_gestureStart[0], uy = t[0].y - m_gestureStart[1];
        const float vx = t[1].x - m_gestureStart[2], vy = t[1].y - m_gestureStart[3];
        const float lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
        // Both fingers must move more than 5 px from their start before the kind is decided; until
        // then the state stays undecided.
        if (!(lu > 5.0f && lv > 5.0f))
            break;
        // Rounding may carry the product of two unit vectors past ±1.
        const float dot = std::min(std::max((ux / lu) * (vx / lv) + (uy / lu) * (vy / lv), -1.0f), 1.0f);
        const float sideways = std::fabs(ux / lu);
        // Fingers moving in nearly opposite directions (a cosine at most −0.9) mean a pinch,
        // measured from the distance now.
        if (dot >= -1.0f && dot <= -0.9f) {
            m_gestureDistance = distance(t[0], t[1]);
            m_gameLua->getTable("multitouchZoom").setNumber("zoomCoolingTime", -1.0f);
            changeMultitouchState(3);
        } else if (dot >= 0.9f && dot <= 1.0f && sideways >= 0.9f && sideways <= 1.0f) {
            m_sweepPosition = {t[0].x, t[0].y};
            m_sweepOtherPosition = {t[1].x, t[1].y};
            m_sweepTime = 0.0f;
            m_sweepDistance = 0;
            changeMultitouchState(2);
        }
        break;
    }
    case 2:
        if (birdSelected()) {
            m_gameLua->getTable("multitouchSweep").setBoolean("isSweepping", false);
            changeMultitouchState(4);
        } else if (count == 2) {
            // Offsets are since the last frame and follow the first finger only.
            const int dx = t[0].x - m_sweepPosition.x, dy = t[0].y - m_sweepPosition.y;
            lua::LuaTable sweep = m_gameLua->getTable("multitouchSweep");
            sweep.setNumber("sweepOffsetX", static_cast<float>(dx));
            sweep.setNumber("sweepOffsetY", static_cast<float>(dy));
            sweep.setNumber("sweepCurrentX", static_cast<float>(t[0].x));
            sweep.setNumber("sweepCurrentY", static_cast<float>(t[0].y));
            sweep.setBoolean("isSweepping", true);
            m_sweepPosition = {t[0].x, t[0].y};
            m_sweepOtherPosition = {t[1].x, t[1].y};
            m_sweepTime += dt;
            m_sweepDistance += dx;
            // The speed window restarts every 0.5 s with this frame's offset, so speed reflects
            // recent motion.
            if (m_sweepTime >= 0.5f) {
                m_sweepTime = 0.0f;
                m_sweepDistance = dx;
            }
            m_sweepSpeed = 0.0f;
        } else {
            // All fingers up ends the gesture fully; some still down waits in state 4.
            endSweep(count == 0 ? 0 : 4);
        }
        break;
    case 3:
        if (birdSelected()) {
            changeMultitouchState(4);
        } else if (count == 2) {
            // Fingers that began apart and met give no usable start distance.
            if (usableDistance(m_gestureDistance))
                m_zoom = distance(t[0], t[1]) / m_gestureDistance * m_gestureZoom;
        } else {
            // Zoom cooling starts at 0 when the pinch ends; −1 was set while it ran.
            m_gameLua->getTable("multitouchZoom").setNumber("zoomCoolingTime", 0.0f);
            changeMultitouchState(count == 0 ? 0 : 4);
        }
        break;
    case 4:
        // State 4 ends only when every finger has lifted, so a partial lift cannot start a new
        // gesture.
        if (count == 0)
            changeMultitouchState(0);
        break;
    }
}
