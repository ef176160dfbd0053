#ifndef GAME_LUARESOURCES_H
#define GAME_LUARESOURCES_H

#include <game/Resources.h>
#include <lua/LuaObject.h>

namespace gr {
class Context;
}

namespace game {

/**
 * The script table "res": the game's resource registry, published as a
 * global with 44 functions. Scripts call them with dot syntax; the drawing
 * and measuring functions that say so also accept a leading self.
 */
class LuaResources : public lua::LuaObject {
public:
    /** Builds the registry over ctx, registers the functions and sets the global "res". */
    LuaResources(lua::LuaState* lua, gr::Context* ctx);

    Resources& getResources() { return m_resources; }

    void setPath(lang::String path) { m_resources.setPath(path); }
    void setMasterVolume(float volume) { m_resources.setMasterVolume(volume); }
    float getMasterVolume() const { return m_resources.getMasterVolume(); }

private:
    Resources m_resources;

    // Typed script functions: strict float, string and bool arguments.
    void createAudioOutput(float channels, float bits, float rate);
    void createAudioInput(float channels, float bits, float rate);
    void releaseSpriteSheet(lang::String file) { m_resources.releaseSpriteSheet(file); }
    void releaseCompoSpriteSet(lang::String file) { m_resources.releaseCompoSpriteSet(file); }
    void releaseFont(lang::String file) { m_resources.releaseFont(file); }
    void releaseTextGroupSet(lang::String file) { m_resources.releaseTextGroupSet(file); }
    void loadLocale(lang::String set, lang::String locale) { m_resources.loadLocale(set, locale); }
    void useLocale(lang::String locale) { m_resources.useLocale(locale); }
    void useFont(lang::String key) { m_resources.useFont(key); }
    void setClipRect(float x, float y, float width, float height);
    lang::String getString(lang::String set, lang::String id) { return m_resources.getString(set, id); }
    void stopAudio(lang::String name) { m_resources.stopAudio(name); }
    void stopAllAudio() { m_resources.stopAllAudio(); }
    float getStringWidth(lang::String text);
    float getFontMaxAscending() { return static_cast<float>(m_resources.getFontMaxAscending()); }
    float getFontMaxDescending() { return static_cast<float>(m_resources.getFontMaxDescending()); }
    float getFontLeading() { return static_cast<float>(m_resources.getFontLeading()); }
    float getFontTracking() { return static_cast<float>(m_resources.getFontTracking()); }
    float getFontHeight() { return static_cast<float>(m_resources.getFontHeight()); }
    lang::String getLocale() { return m_resources.getLocale(); }
    void startAudioOutput() { m_resources.startAudioOutput(); }
    void stopAudioOutput() { m_resources.stopAudioOutput(); }
    void startAudioInput() { m_resources.startAudioInput(); }
    void stopAudioInput() { m_resources.stopAudioInput(); }
    void setTrackVolume(float volume, float track);
    float getTrackVolume(float track);
    bool openURL(lang::String url);

    // Raw script functions: they read the stack and return their result count.
    int createSpriteSheet(lua::LuaState* state) { return create(state, &Resources::createSpriteSheet); }
    int createCompoSpriteSet(lua::LuaState* state) { return create(state, &Resources::createCompoSpriteSet); }
    int createBitmapFont(lua::LuaState* state) { return create(state, &Resources::createBitmapFont); }
    int createSystemFont(lua::LuaState* state) { return create(state, &Resources::createSystemFont); }
    int createTextGroupSet(lua::LuaState* state) { return create(state, &Resources::createTextGroupSet); }
    int createAudio(lua::LuaState* state);
    int drawSprite(lua::LuaState* state);
    int drawString(lua::LuaState* state);
    int playAudio(lua::LuaState* state);
    int isAudioPlaying(lua::LuaState* state);
    int getSpriteBounds(lua::LuaState* state);
    int getSpritePivot(lua::LuaState* state);
    int getCompoSpriteBounds(lua::LuaState* state);
    int getCompoSpriteData(lua::LuaState* state);

    /** A create function: the file name at 1, reload only when the value at 2 is a boolean. */
    template <class R>
    int create(lua::LuaState* state, R* (Resources::*member)(const lang::String&, bool));
};

} // namespace game

#endif
