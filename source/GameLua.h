#ifndef GAMELUA_H
#define GAMELUA_H

#include <box2d/box2d.h>

#include <game/CompoSprite.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Image.h>
#include <lang/Array.h>
#include <lang/Hashtable.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lua/LuaObject.h>
#include <lua/LuaTable.h>
#include <math/float2.h>
#include <pf/VideoPlayer.h>
#include <pf/VideoPlayerObserver.h>
#include <pf/WebView.h>
#include <pf/WebViewObserver.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "UpdateCheck.h"

namespace framework {
class App;
}
namespace game {
class Resources;
class Sprite;
}
namespace gr {
class Context;
}
namespace io {
class ByteArrayInputStream;
}
namespace lang {
class Exception;
}
class MaskedImage;
class Particles;

/**
 * The script host: the one native object the game scripts reach. Its table is
 * the scripts' environment, so every registered function is a plain global to
 * them and every global they define lands here; "_G" is the interpreter's own
 * global table and "this" the host table. It owns the physics world. It must
 * die before its LuaState.
 */
class GameLua : public lua::LuaObject,
                private b2ContactListener,
                private b2ContactFilter,
                private pf::VideoPlayerObserver,
                private pf::WebViewObserver {
public:
    /**
     * What the host needs of the game application beyond framework::App: its
     * zoom and audio state. Found on the application by dynamic_cast; without
     * it the zoom is 1, audio is off and the setters change nothing.
     */
    class AppLink {
    public:
        virtual float zoom() const = 0;
        virtual float previousZoom() const = 0;
        virtual bool audioActive() const = 0;
        virtual void setZoom(float zoom) = 0;
        virtual void setPreviousZoom(float zoom) = 0;
        virtual void setMaxZoom(float zoom) = 0;
        virtual void setSmoothZoom(bool smooth) = 0;
        virtual void setWheelDuringGesture(bool enabled) = 0;

    protected:
        ~AppLink() = default;
    };

    /** One of the two physics poses the drawn pose is interpolated between. */
    struct Pose {
        float x;
        float y;
        float angle;
    };

    /**
     * A physics object: its body, the picture it is drawn with and what the
     * frame keeps for it. Counted, so that a frame pass walking the objects
     * keeps a record alive while a script callback removes it; the picture is
     * held too, so a sheet the scripts release stays drawable.
     */
    struct RenderObjectData : public lang::Object {
        lang::String m_name;
        lua::LuaTable m_record;
        /** Null once removeObject destroyed it. */
        b2Body* m_body = nullptr;
        lang::String m_spriteName;
        lang::Ptr<game::Sprite> m_sprite;
        /** The sheet m_sprite draws through. */
        lang::Ptr<game::SpriteSheet> m_spriteSheet;
        lang::Ptr<game::CompoSprite> m_compoSprite;
        /** The mask texture (setTexture): a plain record with one draws through the masked image. */
        lang::Ptr<gr::Image> m_texture;
        Pose m_snapshot[2] = {};
        /** -1 for boxes and polygons. */
        float m_radius = -1.0f;
        float m_width = 0.0f;
        float m_height = 0.0f;
        float m_x = 0.0f;
        float m_y = 0.0f;
        float m_angle = 0.0f;
        float m_scaleX = 1.0f;
        float m_scaleY = 1.0f;
        float m_baseScaleX = 1.0f;
        float m_baseScaleY = 1.0f;
        bool m_isCompoSprite = false;
        bool m_mirrored = false;
        bool m_mirrorByDirection = false;
        bool m_upright = false;
        bool m_noBirdBumpWobble = false;
        bool m_ignoredByMotionChecks = false;
        bool m_getsUp = false;
        bool m_passThrough = false;
        bool m_collisionEnabled = false;
        bool m_gettingUp = false;
        float m_gettingUpTimer = 0.0f;
        bool m_isBird = false;
        bool m_isCircle = false;
        bool m_isCharacter = false;
        bool m_animatedByScript = false;
        /** 0 none, then 1 to 6 in the order of setMaterial's names. */
        int m_materialType = 0;
        bool m_velocityQueued = false;
        float m_queuedVelocityX = 0.0f;
        float m_queuedVelocityY = 0.0f;
        float m_z = 0.0f;
        bool m_wasAwake = false;
        bool m_destroyTimerActive = false;
        float m_destroyTimer = 0.0f;
        bool m_wobbling = false;
        float m_wobbleTime = 0.0f;
        float m_wobbleAmplitude = 0.0f;
        float m_wobbleStart = 0.0f;
        float m_wobbleSpeed = 0.0f;
        float m_wobbleStrength = 0.0f;
    };

    /** A joint the scripts made, by name; record-only links have no Box2D joint. */
    struct jointData {
        lang::String m_name;
        lang::String m_end1;
        lang::String m_end2;
        b2Joint* m_joint = nullptr;
        int m_coordType = 0;
        /** The spring of a distance joint, kept because Box2D keeps only its stiffness. */
        float m_frequency = 0.0f;
        float m_dampingRatio = 0.0f;
    };

    typedef lang::Hashtable<lang::String, lang::Ptr<RenderObjectData> > ObjectTable;
    /** Records of m_objects by name, not owned. */
    typedef lang::Hashtable<lang::String, RenderObjectData*> RecordTable;
    typedef lang::Hashtable<int, lang::Array<lang::String> > ZOrderTable;

    /** A sprite placed on a theme layer, found by its id. */
    struct ThemeSpriteData {
        game::Sprite* sprite = nullptr; // not read by the drawing
        float x = 0;                    // physics units
        float y = 0;
        float scaleX = 1;
        float scaleY = 1;
        float angle = 0;
        float rotationSpeed = 0;
        bool mirrored = false;
        lang::String id;
        lang::String spriteName;
    };

    /** One row of repeated tiles of a theme, with its theme sprites. */
    struct ThemeLayerData {
        lang::String name;
        lang::String sprite;
        int16_t height = 0; // foreground layers only
        int16_t width = 0;
        int16_t pivotX = 0;
        int16_t pivotY = 0; // foreground layers only
        float parallax = 1;
        float scrollSpeed = 0;
        float scale = 1;
        float offset = 0;
        lang::Array<ThemeSpriteData> sprites;
    };

    /** The title of the news page, the one a load must report to count as loaded. */
    static const char NEWS_TITLE[];

    /**
     * Builds the physics world, registers the script functions and publishes
     * the host's tables and globals.
     */
    GameLua(framework::App* app, game::Resources* resources, lua::LuaState* lua, gr::Context* context);
    ~GameLua() override;

    /** Calls the scripts' "createStartUpAssets", then limits the clip counts of tracks 1 to 5 of the audio output. */
    void createAssets();
    /** The host's end leaves "settings.lua" as it is: a start that failed must not replace the player's file. */
    void keepSettingsUnsaved() { m_savesSettings = false; }

    /**
     * Reads a shipped table file (script key) from the data folder: into the
     * globals for an empty tableName, else as the global tableName, as
     * blockTable[tableName] (intoBlockTable) or into blockTable.blocks (both
     * flags). A failure is reported, never thrown: the old table stays. A
     * file that is there but does not load is kept as dataFailure().
     */
    void loadLuaFile(const lang::String& path, const lang::String& tableName, bool intoBlockTable, bool asBlocks);
    /**
     * Stores every numbered definition of the table's named groups in
     * blockTable.blocks under its "definition", adding "index" and "group".
     */
    void addToBlocksTable(lua::LuaTable& table);
    /**
     * Runs the game logic (script key, path taken as it is) and its
     * "updateValues"; the host is ready afterwards. A failure is reported.
     */
    void compile(const lang::String& path);
    /** Whether the game logic has been compiled and its "updateValues" has run. */
    bool ready() const { return m_ready; }
    /** The message of the last compile that failed; empty when none did. */
    const lang::String& compileFailure() const { return m_compileFailure; }
    /** "Unable to load <file>: <reason>" for the last data file that was there but did not load; empty when none. */
    const lang::String& dataFailure() const { return m_dataFailure; }
    /**
     * A saved table of the per-user folder (save key, else the empty key),
     * read as data only (lua::SavedTableReader). A missing file gives an empty
     * table, and so does an unreadable one, which is kept as "<name>.unreadable"
     * (".unreadable.2" and on when that name holds another one) with a line on
     * stderr: a text that is no saved table, or one over a megabyte, which is
     * moved aside unread. Anything but a regular file is refused unopened.
     */
    lua::LuaTable loadPersistentFile(const lang::String& name);
    /** Why nothing is saved to the per-user folder (the shell said so at start); empty when saving works. */
    lang::String savingOff() const;
    /** The longest name of a file the game makes in the per-user folder: lock files and kept copies included. */
    static lang::String longestSavedName();

    b2World* world() const { return m_world; }
    float worldScale() const { return m_worldScale; }
    /** The camera's top-left corner in drawing units. */
    const math::float2& topLeft() const { return m_topLeft; }
    Particles* particles() const { return m_particles; }
    /** The level's data tables ("themes" among them), filled by loading a level. */
    const lua::LuaTable& blockTable() const { return m_blockTable; }
    const lang::Array<ThemeLayerData>& backgroundLayers() const { return m_bgLayers; }
    const lang::Array<ThemeLayerData>& foregroundLayers() const { return m_fgLayers; }
    /** Trajectory list 0 ... 5 (points or puffs). */
    const lang::Array<math::float2>& trajectory(int list, bool puffs) const {
        return puffs ? m_trajectoryPuffs[list] : m_trajectories[list];
    }
    /** Draws "MAC_BTN_RESIZER" at the bottom-right corner unless the platform is in full screen. */
    void drawWindowResizer();
    bool deterministicPhysics() const { return m_deterministicPhysics; }
    /** Every physics object by name, in the order the frame visits them. */
    const ObjectTable& objects() const { return m_objects; }
    /** The birds made as circles. */
    const RecordTable& vozuv() const { return m_vozuv; }
    const RecordTable& characters() const { return m_characters; }
    /** Object names to draw by integer z order, in creation order within one. */
    const ZOrderTable& zOrder() const { return m_zOrder; }

    /**
     * The frame: audio, screen, zoom and touches for the scripts, the physics
     * sub-steps, the per-object bookkeeping, rolling sounds and the scripts'
     * "update". A script error ends the frame where it happened.
     */
    void update(float dt);
    /** The scripts' "draw". */
    void draw();
    /** "gameResumed" or "gamePaused", once the game logic is ready. */
    void activate(bool active);
    /** The colour the frame is cleared with. */
    unsigned int getBGColor() const { return m_bgColor; }

    /** The object's body; null, with a debug line, for an unknown name. */
    b2Body* getBody(const lang::String& name);
    /** The name of the object with that body; empty when none has it. */
    lang::String getBodyName(const b2Body* body) const;
    /** Whether a physical joint holds the object; record-only links do not count. */
    bool checkJointsForObject(const lang::String& name) const;
    /** The physical joints, in creation order. */
    const lang::Array<jointData>& joints() const { return m_joints; }
    /** The record-only links, in creation order. */
    const lang::Array<jointData>& jointRecords() const { return m_jointRecords; }

    /**
     * The answer of a platform's update checker, on the frame thread: the next
     * frame hands it to the scripts' "updateAvailable". Nothing here calls it.
     */
    void setUpdateAvailable(bool available);

    /** The news view the scripts created, null when there is none. */
    pf::WebView* newsView() const { return m_newsView; }

    // Observers of the video player and the news view.
    void videoPlayEnded() override;
    void onUrlLoadCompleted(bool ok, const lang::String& title, pf::WebView* view) override;
    int onLinkClicked(const lang::String& url, pf::WebView* view) override;
    void callLuaFunction(const lang::String& name) override;

    // The script functions, in registration order.
    void requestExit();
    void print(const lang::String& text);
    void setBGColor(float, float, float);
    void captureMouse(bool capture);
    bool isMouseCaptured();
    void setFullScreenMode(bool fullscreen);
    void setResolution(float width, float height);
    bool isInFullScreenMode();
    void setIsMultitouchMouseWheelSimulationEnabled(bool enabled);
    bool doesMouseClickSetsTouchCount();
    void enableSmoothZooming(bool enabled);
    void requestLatestVersionNumber();
    void checkForUpdates();
    void callVersionUpdater();
    void createBoxLua(const lang::String& name, const lang::String& sprite, float x, float y, float width, float height,
                      float density, float friction, float restitution, bool collisionEnabled, bool isBird, float z);
    void createCircleLua(const lang::String& name, const lang::String& sprite, float x, float y, float radius,
                         float density, float friction, float restitution, bool collisionEnabled, bool isBird, float z);
    void createPolygonLua(const lang::String& name, const lang::String& sprite, float x, float y, float width,
                          float height, float density, float friction, float restitution, bool collisionEnabled,
                          bool isBird, float z);
    int createJoint(lua::LuaState* lua);
    int createJoints(lua::LuaState* lua);
    void createThemeSprite(const lang::String&, const lang::String&, float, float, float, float, float, float, float, bool);
    void removeThemeSprite(const lang::String&, float);
    void modifyThemeSprite(const lang::String&, float, float, float, float, float, float);
    void rotateThemeSprites(float);
    void setThemeSprite(const lang::String&, const lang::String&, float);
    void destroyJoint(const lang::String&);
    int setJointParameters(lua::LuaState* lua);
    void clearVertices();
    void addVertex(float, float);
    void applyImpulse(const lang::String&, float, float, float, float);
    void applyForce(const lang::String&, float, float, float, float);
    void setPosition(const lang::String&, float, float);
    void setRotation(const lang::String&, float);
    void setVelocity(const lang::String&, float, float);
    void setAngularVelocity(const lang::String&, float);
    float getAngularVelocity(const lang::String&);
    float getVelocity(const lang::String&);
    void setPhysicsSimulationScale(float);
    void setPhysicsEnabled(bool);
    bool isPhysicsEnabled();
    void setTopLeft(float, float);
    void setMaxWorldScale(float scale);
    void removeObject(const lang::String&);
    void setEditing(bool);
    void setWorldScale(float scale);
    void drawRect(float, float, float, float, float, float, float, float, bool);
    void drawTexturedRect(const lang::String&, float, float, float, float, bool);
    void removeJointsFromObject(const lang::String&);
    int setRenderState(lua::LuaState* lua);
    void loadLevel(const lang::String&);
    void saveLevel(const lang::String&);
    void saveLuaFile(const lang::String&, const lang::String&, bool);
    void createDirectory(const lang::String& path);
    bool checkDirectory(const lang::String& path);
    void drawGameNative();
    void drawBackgroundNative();
    void drawLayer(float);
    void drawLevelParticlesNative(float);
    void drawMenuParticlesNative();
    void updateMenuParticlesNative(float);
    void setMenuParticlesScale(float);
    void clearParticlesNative();
    void enableInGameParticlesNative(bool);
    void setSprite(const lang::String&, const lang::String&);
    void setMaterial(const lang::String&, const lang::String&);
    void setTexture(const lang::String&, const lang::String&);
    void setTheme(const lang::String&);
    void setSleeping(const lang::String&, bool);
    void drawLine2D(float, float, float, float, float, float, float, float, float);
    void drawCompoSprite(const lang::String&, float, float);
    void throwException(const lang::String&);
    void drawForegroundNative();
    void setObjectParameter(const lang::String&, float, float);
    void setCollisionEnabled(const lang::String&, bool);
    void clipText(const lang::String&, const lang::String&, float);
    void startNewTrajectory();
    void addToTrajectory(float, float, float);
    void addPuffToTrajectory(float, float, float);
    void setLevelLimits(float, float, float, float);
    void setParticleSystemLimits(float, float);
    void goToTaskSwitcherLua();
    void setGameOn(bool on);
    bool checkForLuaFile(const lang::String&);
    void initGameCenter();
    void getLeaderboardScoresForPlayers();
    void getLeaderboardScoresForRange(const lang::String& category, float first, float count);
    void showLeaderboards();
    void showAchievements();
    void postHighscore(const lang::String& category, float score);
    void unlockAchievement(const lang::String& id, const lang::String& title);
    void showAdvertisement();
    void hideAdvertisement();
    void showVideoAdvertisement();
    void requestVideoAd();
    void requestAndShowVideo();
    void requestAd();
    void logFlurryEvent(const lang::String& event);
    void logFlurryEventWithParam(const lang::String& event, const lang::String& key, const lang::String& value);
    void logFlurryEventWithParams(const lang::String& event, const lang::String& parameters);
    void enableiAds();
    void disableiAds();
    void requestInterstitial();
    void showInterstitial();
    void createZarmoNews(float x, float y, float width, float height);
    void destroyZarmoNews();
    void loadZarmoNewsContent(const lang::String& url);
    void reloadZarmoNewsContent();
    void showZarmoNews();
    void hideZarmoNews();
    void playVideo(const lang::String& name);
    float getAngle(const lang::String&);
    int getIntersectingObjects(lua::LuaState* lua);
    int getRayCastedObjects(lua::LuaState* lua);
    void checkJointLimits(const lang::String&);
    int getWorldPoint(lua::LuaState* lua);
    int getLocalPoint(lua::LuaState* lua);
    void printGlobals();
    int setGameParameters(lua::LuaState* lua);
    int loadLuaFileToObject(lua::LuaState* lua);

    // Natives of other platforms' services; nothing calls them and they do nothing here.
    void damageOverTime(float);
    void prepareGameCenter();
    void removeGameCenter();
    void removeSupport();
    void getFriends();
    void setFriends();
    void getLeaderboardCategories();
    void setLeaderboardCategories();
    void getLeaderboardScoresForFriends();
    void setLeaderboardScores();
    void getAchievements();
    void setAchievements();
    void setAchievementMetaData();
    void getLeaderboardScoreForLocalPlayer();
    void showAchievementPopUp();
    void highScoresPosted();
    void stopMainMenuAnimation();
    void hideLoadingInitGameCenter();
    void prepareiAd();
    void setInterstitialReady();
    void interstitialDismissed();
    void prepareAdMob();
    void requestAdCallback();
    void startAdTimer();
    void setVideoReady();
    void hidingFinished();
    void fullScreenAdDisappeared();

private:
    framework::App* m_app;
    game::Resources* m_resources;
    gr::Context* m_context;
    lua::LuaTable m_keyPressed;
    lua::LuaTable m_keyReleased;
    lua::LuaTable m_keyHold;
    lua::LuaTable m_cursor;
    bool m_deterministicPhysics;
    lua::LuaTable m_multitouchSweep;
    lua::LuaTable m_multitouchZoom;
    b2World* m_world;
    lua::LuaTable m_objectsTable;
    lua::LuaTable m_clippedText;
    lua::LuaTable m_blockTable;
    lua::LuaTable m_deadBlocks;
    float m_worldScale;
    lang::Array<unsigned char> m_emptyKey;
    lang::Array<unsigned char> m_saveKey;
    lang::Array<unsigned char> m_scriptKey;
    lang::Ptr<pf::WebView> m_newsView;
    lang::Ptr<pf::VideoPlayer> m_videoPlayer;
    unsigned int m_bgColor;
    int m_snapshotIndex;
    lang::Array<math::float2> m_vertices;
    int m_rockRollingClip;
    int m_woodRollingClip;
    int m_lightRollingClip;
    ObjectTable m_objects;
    ZOrderTable m_zOrder;
    RecordTable m_vozuv;
    RecordTable m_characters;
    float m_physicsScale;
    bool m_physicsEnabled;
    bool m_editing;
    bool m_ready;
    lang::String m_compileFailure;
    lang::String m_dataFailure;
    /** Set while a level loads: contacts are ignored meanwhile. */
    bool m_loading;
    /** The host's end saves the settings unless told otherwise. */
    bool m_savesSettings = true;
    /** Reads of saved files end at a signal until the host's end, which reads them whole. */
    bool m_signalCutsReads = true;
    /** The best-score table a held lock kept from its save; saved by a later frame, at the latest at the end. */
    lang::String m_bestScoresWaiting;
    /** The objects loadLuaFileToObject made, kept until the host dies. */
    std::vector<std::unique_ptr<lua::LuaObject> > m_fileObjects;
    math::float2 m_topLeft;
    float m_accumulator;
    int m_levelMinX;
    int m_levelMaxX;
    int m_levelMinY;
    float m_skyColor[3];
    float m_groundColor[3];
    lang::Array<ThemeLayerData> m_bgLayers;
    lang::Array<ThemeLayerData> m_fgLayers;
    lang::Array<math::float2> m_trajectories[6];
    lang::Array<math::float2> m_trajectoryPuffs[6];
    int m_trajectorySlot;
    lang::Ptr<MaskedImage> m_maskedImage;
    Particles* m_particles;
    bool m_inGameParticlesEnabled;
    UpdateCheck m_updateCheck;
    /** An answer of setUpdateAvailable waits for the frame. */
    bool m_updateAvailablePending = false;
    bool m_updateAvailable = false;
    lang::Array<jointData> m_joints;
    lang::Array<jointData> m_jointRecords;
    /** The first error of a collision callback in the running step; the frame raises it after the step. */
    std::exception_ptr m_contactError;

    GameLua(const GameLua&) = delete;
    GameLua& operator=(const GameLua&) = delete;

    /** The application's zoom and audio state, null when it has none. */
    AppLink* appLink() const;
    void registerFunctions();
    /** The physics world as every new host and deterministic level load makes it. */
    void createWorld();
    /**
     * Calls the scripts' "latestVersionNumberReceived" once per reply of the
     * update check, then "updateAvailable" once per answer set.
     */
    void handOverUpdateCheck();

    /** What the per-object pass of a frame found. */
    struct FrameMotion {
        bool moving = false;
        bool awake = false;
        bool movingZeroTolerance = false;
        float woodVolume = 0.0f;
        float rockVolume = 0.0f;
        float lightVolume = 0.0f;
    };

    // Files.
    /** Why a script file failed; only a file that does not decrypt fails without a message. */
    static lang::String failureText(const lang::Exception& e);
    /** Puts the decryption of the bytes with key into text; false when they do not decrypt. */
    static bool decryptText(const lang::Array<unsigned char>& key, const char* bytes, int size,
                            io::ByteArrayInputStream& text);
    /**
     * Replaces the stream's bytes (a file read whole) by their decryption with key.
     * @exception lang::Exception with an empty message when they do not decrypt.
     */
    static void decryptText(const lang::Array<unsigned char>& key, io::ByteArrayInputStream& text);
    /** Runs the text into the table, restoring the interpreter on failure. @exception lang::Exception */
    void readProtected(lua::LuaTable& table, io::ByteArrayInputStream& text);
    /** Reads the text's entries into the table as data only (lua::SavedTableReader). @exception lang::Exception */
    static void readData(lua::LuaTable& table, const io::ByteArrayInputStream& text);
    /** The data files of a level load, each after its debug line. */
    void loadDataFiles();
    /** Every physics object and joint gone from the world and the host; the scripts' "objects" stays. */
    void removePhysicsObjects();
    /**
     * "loadedObjects" from the level file when the file names itself, else unchanged and
     * "levelFailure" saying why (nil after a load that worked).
     */
    void loadLevelFile(const lang::String& name);
    /**
     * Saves the table to the per-user file, the best scores merged with the file under its lock,
     * a failure said on stderr. With lockWaitMillis 0 a held lock keeps the best scores waiting
     * (m_bestScoresWaiting); otherwise a lock held still after that long fails the save.
     * @exception lang::Exception
     */
    void saveToFolder(const lang::String& fileName, const lang::String& tableName, int lockWaitMillis);
    /** The best scores a held lock kept waiting, saved now if the lock is free (see saveToFolder). */
    void saveWaitingBestScores(int lockWaitMillis);
    /**
     * Encrypts the table (an empty file for no table) into the per-user file, unless its text passes
     * what a saved table holds or would not be read back. @exception lang::Exception
     */
    void writeSaved(const lang::String& fileName, const lang::String& tableName);
    /**
     * Reads the per-user file into result, as loadPersistentFile tells (sayRefused:
     * with a line for a file that is not regular). Returns what to tell the player
     * when it was unreadable and has just been set aside, else "".
     */
    lang::String readPersistentFile(const lang::String& name, lua::LuaTable& result, bool sayRefused);
    /**
     * The saved file's text read as data into result with the save key, else the empty key;
     * false, result untouched and failure saying why, when neither gives a saved table.
     */
    bool readSaved(const lang::String& name, const io::ByteArrayInputStream& saved, lua::LuaTable& result,
                   lang::String* failure);
    /** A copy of the unreadable bytes of the saved file beside it, under a name no other copy holds; see toldUnreadable. */
    lang::String keepUnreadable(const lang::String& name, const io::ByteArrayInputStream& saved, const lang::String& why);
    /** The unreadable file itself renamed aside, unread, under a name nothing holds; see toldUnreadable. */
    lang::String moveUnreadable(const lang::String& name, const lang::String& why);
    /** Says on stderr that name was kept aside, and why; returns the same for the player. */
    lang::String toldUnreadable(const lang::String& name, const lang::String& aside, const lang::String& why);
    /** Says on stderr that name could not be read nor kept aside, and why; returns the same for the player. */
    lang::String toldNotKept(const lang::String& name, const lang::String& why, const lang::String& failure);
    /** What the player lost when the settings could not be saved at the end, and the reason. */
    lang::String unsavedSettings(const lang::String& reason) const;
    /**
     * Raises the scores' numbers to those of the saved file where it holds higher ones; false,
     * the scores as they were, when a signal may have cut the file's read short.
     */
    bool keepBestScores(const lang::String& fileName, const lang::String& tableName);
    /** Whether a signal ends the game while it cuts reads of saved files short (all but the end's). */
    bool signalCutsReads() const;

    /** The record of the name; null, with a debug line, for an unknown one. */
    RenderObjectData* findObject(const lang::String& name);
    /** The script record objects.world[name]. @exception lua::LuaException when either is no table. */
    lua::LuaTable worldRecord(const lang::String& name) const;

    // Creating objects: the body with its one fixture tied to the record.
    struct ObjectSpec;
    void createObject(const ObjectSpec& spec);
    b2Body* createBox(RenderObjectData* record, float x, float y, float width, float height, float density,
                      float friction, float restitution);
    b2Body* createCircle(RenderObjectData* record, float x, float y, float radius, float density, float friction,
                         float restitution);
    b2Body* createPolygon(RenderObjectData* record, float x, float y, float density, float friction,
                          float restitution);
    /** The convex hull of the vertex list (3 to 8 finite points); false when it has no area. */
    bool polygonShape(b2PolygonShape& shape) const;
    b2Body* createBody(RenderObjectData* record, b2BodyType type, float x, float y, const b2Shape& shape,
                       float density, float friction, float restitution);
    void resolveSprite(RenderObjectData* record, const lang::String& sprite, bool polygon);

    // Steps of the frame.
    void startAudioAsAsked();
    void publishZoom();
    void publishTouches();
    void stepWorld(float dt);
    void takeSnapshot();
    void interpolatePoses();
    void runDestroyTimers(float dt);
    void processObjects(float dt, FrameMotion& motion);
    /** Stops at the first callback that removed the object. */
    void processObject(RenderObjectData& r, int k, float dt, FrameMotion& motion);
    void wobble(RenderObjectData& r, int k, float dt);
    void playRollingSound(const char* name, float volume, int& clip);
    /** The theme layer of a script's layer number; null outside the layers. */
    ThemeLayerData* themeLayer(float layer);
    /** The first theme sprite with the id in the layer; null when there is none. */
    ThemeSpriteData* findThemeSprite(ThemeLayerData* layer, const lang::String& id);
    /** One object with its sprite or composite sprite, mirrored, upright and scaled as its record says. */
    void drawObject(const RenderObjectData& record);
    /** The parts of a composite sprite about (x, y), each turning about the composite's origin. */
    void drawParts(const game::CompoSprite& compo, float x, float y);
    /** Tiles and theme sprites of a background or foreground layer, advancing its offset. */
    void drawThemeLayer(ThemeLayerData& layer, bool spritesDrift);
    /** The layer's row of tiles from x0 while x_end > x. */
    void drawTiles(const ThemeLayerData& layer, float x0, float xEnd);
    /** The layer's theme sprites with horizontal parallax, drifting them first when asked. */
    void drawThemeSprites(ThemeLayerData& layer, float parallax, bool drift);
    /** Point lists then puff lists of the six trajectories, in the current render state. */
    void drawTrajectories();

    /** The table that is the last argument of a raw script function. @exception lua::LuaException when it is none. */
    static lua::LuaTable lastTable(lua::LuaState* lua);

    // Joints.
    void makeJoint(lua::LuaState* lua, const lua::LuaTable& table);
    /** Ends the object's links and joints; bodyGone: its body took the Box2D joints with it. */
    void removeJoints(const lang::String& name, bool bodyGone);
    /** Writes the world anchors of the joints whose records hold world points. */
    void updateJointAnchors();

    // Physics callbacks.
    void BeginContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    /** A script function through the interpreter's protected call: its errors carry the script call stack. */
    template <class... Args>
    void callProtected(const char* name, Args... args) {
        // The interpreter unwinds its own call records before the error leaves.
        state()->protectedCall([&] { call(name, args...); });
    }
    void birdsMeet(RenderObjectData& a, RenderObjectData& b);
    void birdHits(RenderObjectData& bird, RenderObjectData& other, b2Contact* contact);
    void blocksMeet(RenderObjectData& a, RenderObjectData& b);
};

/** The fixed text "werouyamsruuw"; nothing calls it. */
lang::String getUniqueID();

#endif
