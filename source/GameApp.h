#ifndef GAMEAPP_H
#define GAMEAPP_H

#include "GameLua.h"

#include <framework/App.h>
#include <lang/Ptr.h>
#include <math/float3.h>
#include <math/float3x4.h>

#include <memory>

namespace game {
class LuaResources;
class Resources;
}
namespace io {
class FileBundle;
}

/**
 * The game's application object: starts the game from the data folder, turns
 * the platform's input into the scripts' tables, keeps the zoom and runs each
 * frame around the script host. framework::configure and framework::init,
 * defined beside it, are the shell's way in.
 */
class GameApp : public framework::App, public GameLua::AppLink {
public:
    static constexpr float MIN_ZOOM = 0.01f;
    static constexpr float MAX_ZOOM = 100.0f;

    /**
     * The whole start-up. Errors of the start-up tables and of the game logic
     * are reported and skipped; any other exception leaves with nothing kept.
     */
    GameApp(gr::Context* context, framework::OSInterface* os);
    /** Saves the settings through the host's end; the file streams lose the bundle. */
    ~GameApp() override;

    GameLua* getGameLua() const { return m_gameLua.get(); }
    /** The registry behind the scripts' "res". */
    game::Resources& resources() const;

    void update(float dt, gr::Context* context, int mode) override;
    void keyDown(KeyType key) override;
    void keyUp(KeyType key) override;
    void mouseMove(int x, int y) override;
    void mouseWheel(int delta) override;
    void activate(bool active) override;
    bool activateAudio(bool active) override;

    // What the script host reads and sets.
    float zoom() const override { return m_zoom; }
    float previousZoom() const override { return m_previousZoom; }
    bool audioActive() const override { return m_audioActive; }
    void setZoom(float zoom) override { m_zoom = zoom; }
    void setPreviousZoom(float zoom) override { m_previousZoom = zoom; }
    void setMaxZoom(float zoom) override { m_maxZoom = zoom; }
    void setSmoothZoom(bool smooth) override { m_smoothZoom = smooth; }
    void setWheelDuringGesture(bool enabled) override { m_wheelDuringGesture = enabled; }

    /** Two-finger gesture: 0 idle, 1 undecided, 2 sweeping, 3 pinching, 4 waiting for all fingers to lift. */
    int gestureState() const { return m_gestureState; }
    /** The wheel's animation: where it goes, the time spent (-1 when idle) and its length. */
    float zoomTarget() const { return m_zoomTarget; }
    float zoomTime() const { return m_zoomTime; }
    float zoomDuration() const { return m_zoomDuration; }

    /** c × ((t / d − 1)³ + 1) + b. */
    static float tweenEaseCubicOut(float t, float b, float c, float d);
    /** With u = t / (d / 2): c / 2 × u³ + b for u < 1, else c / 2 × ((u − 2)³ + 2) + b. Nothing calls it yet. */
    static float tweenEaseCubicInOut(float t, float b, float c, float d);

private:
    struct Point {
        int x;
        int y;
    };

    float m_zoom = 1.0f;
    // Until the scripts set it: the zoom ceiling.
    float m_maxZoom = MAX_ZOOM;
    float m_zoomStart = 1.0f;
    float m_zoomTarget = 1.0f;
    float m_zoomTime = -1.0f;
    float m_zoomDuration = -1.0f;
    bool m_smoothZoom = true;
    float m_previousZoom = 1.0f;
    bool m_audioActive = false;
    bool m_wheelDuringGesture = true;
    Point m_sweepPosition = {-1, -1};
    Point m_sweepOtherPosition = {-1, -1};
    int m_sweepDistance = 0;
    float m_sweepTime = 0.0f;
    float m_sweepSpeed = 0.0f;
    int m_gestureState = 0;
    int m_previousGestureState = 0;
    float m_gestureStart[4] = {};
    float m_gestureDistance = -1.0f;
    float m_gestureZoom = 1.0f;
    lang::Ptr<io::FileBundle> m_bundle;
    lang::Ptr<lua::LuaState> m_lua;
    // Script objects cannot live in a lang::Ptr.
    std::unique_ptr<GameLua> m_gameLua;
    std::unique_ptr<game::LuaResources> m_luaResources;
    bool m_pressed[KEY_COUNT] = {};
    bool m_released[KEY_COUNT] = {};
    bool m_wasFullscreen = true;
    // The pinch rule's state; per application, so that applications in a row start alike.
    bool m_zooming = false;
    float m_initialDistance = 0.0f;
    float m_initialScale = 1.0f;

    void start(gr::Context* context);
    /** Ends the game naming the data file that was there but did not load, if one was. */
    void failOnDamagedData() const;
    /**
     * Serves the data files from the bundle its index lists. Without an index, or with a damaged
     * one, they are read directly; an index that cannot be read (one too large, say) ends the game.
     */
    void installBundle();
    void createEffects(gr::Context* context);
    /** The registry and the host before the interpreter their tables live in; the bundle last. */
    void release();

    void animateZoom(float dt);
    void updateMultitouch(float dt);
    void changeMultitouchState(int state);
    void pinch();
    void publishKeys();
    void volumeKeys();
    void switchResolution(gr::Context* context);
    /** The wheel's zoom step at the current zoom. */
    float zoomStep() const;
    bool birdSelected() const;
    void endSweep(int state);
    /** Whether a distance can divide: above the smallest normal float, below the largest. */
    static bool usableDistance(float distance);
    static float distance(const framework::TouchEvent& a, const framework::TouchEvent& b);
    static float clampZoom(float zoom);
};

/**
 * The transform taking the frame of the segment p0 to p1 onto that of q0 to
 * q1: p0 goes to q0, p1 to q1, and the x-y plane turns and scales alike. A
 * frame is rows (d.x, -d.y, 0), (d.y, d.x, 0), (d.z, d.z, 1) over the
 * segment's direction d, moved to its start. Nothing calls it yet.
 */
math::float3x4 spaceConversionMatrix(const math::float3& p0, const math::float3& p1, const math::float3& q0,
                                     const math::float3& q1);

#endif
