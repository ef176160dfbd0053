/*
 * Exposes a Resources object to Lua as the global table res. The constructor registers each script
 * function. registerMethod entries take typed arguments, while registerLuaMethod entries read the
 * Lua stack themselves to handle optional or shifting arguments and push their own results.
 * Numbers arrive as floats and become ints through saturating conversion. Anchors come as up to
 * two optional tokens after the coordinates, and several handlers accept the sprite name with or
 * without a self argument before it.
 */
#include <game/LuaResources.h>

#include <lang/Float.h>
#include <lua/LuaTable.h>
#include <pf/Launcher.h>

#include <climits>

namespace game {

namespace {

/** Applies the anchor tokens at first and up to the stack top, at most two. */
void applyTokens(lua::LuaState* state, int first, Anchor* anchor) {
    // Each token sets only its own axis, so the vertical and horizontal tokens may come in either
    // order.
    for (int i = first; i < first + 2 && i <= state->top(); ++i)
        anchor->fromString(state->toString(i));
}

/** The name of the bounds functions: at 1 for a lone argument, else after self at 2. */
lang::String boundsName(lua::LuaState* state) {
    return state->toString(state->top() == 1 ? 1 : 2);
}

audio::AudioConfiguration configuration(float channels, float bits, float rate) {
    audio::AudioConfiguration config;
    config.channels = lang::Float::toIntSaturated(channels);
    config.bitsPerSample = lang::Float::toIntSaturated(bits);
    config.samplesPerSecond = lang::Float::toIntSaturated(rate);
    return config;
}

} // namespace

LuaResources::LuaResources(lua::LuaState* lua, gr::Context* ctx) : LuaObject(lua), m_resources(ctx) {
    registerMethod("setPath", this, &LuaResources::setPath);
    registerLuaMethod("createSpriteSheet", this, &LuaResources::createSpriteSheet);
    registerLuaMethod("createCompoSpriteSet", this, &LuaResources::createCompoSpriteSet);
    registerLuaMethod("createBitmapFont", this, &LuaResources::createBitmapFont);
    registerLuaMethod("createSystemFont", this, &LuaResources::createSystemFont);
    registerLuaMethod("createTextGroupSet", this, &LuaResources::createTextGroupSet);
    registerMethod("createAudioOutput", this, &LuaResources::createAudioOutput);
    registerMethod("createAudioInput", this, &LuaResources::createAudioInput);
    registerLuaMethod("createAudio", this, &LuaResources::createAudio);
    registerMethod("releaseSpriteSheet", this, &LuaResources::releaseSpriteSheet);
    registerMethod("releaseCompoSpriteSet", this, &LuaResources::releaseCompoSpriteSet);
    registerMethod("releaseFont", this, &LuaResources::releaseFont);
    registerMethod("releaseTextGroupSet", this, &LuaResources::releaseTextGroupSet);
    registerMethod("loadLocale", this, &LuaResources::loadLocale);
    registerMethod("useLocale", this, &LuaResources::useLocale);
    registerMethod("useFont", this, &LuaResources::useFont);
    registerLuaMethod("drawSprite", this, &LuaResources::drawSprite);
    // Composite sprites share the sprite handler because Resources::drawSprite chooses between the
    // two kinds by name.
    registerLuaMethod("drawCompoSprite", this, &LuaResources::drawSprite);
    registerLuaMethod("drawString", this, &LuaResources::drawString);
    registerMethod("setClipRect", this, &LuaResources::setClipRect);
    registerMethod("getString", this, &LuaResources::getString);
    registerLuaMethod("playAudio", this, &LuaResources::playAudio);
    registerMethod("stopAudio", this, &LuaResources::stopAudio);
    registerMethod("stopAllAudio", this, &LuaResources::stopAllAudio);
    registerLuaMethod("isAudioPlaying", this, &LuaResources::isAudioPlaying);
    registerLuaMethod("getSpriteBounds", this, &LuaResources::getSpriteBounds);
    registerLuaMethod("getSpritePivot", this, &LuaResources::getSpritePivot);
    registerLuaMethod("getCompoSpriteBounds", this, &LuaResources::getCompoSpriteBounds);
    registerLuaMethod("getCompoSpriteData", this, &LuaResources::getCompoSpriteData);
    registerMethod("getStringWidth", this, &LuaResources::getStringWidth);
    registerMethod("getFontMaxAscending", this, &LuaResources::getFontMaxAscending);
    registerMethod("getFontMaxDescending", this, &LuaResources::getFontMaxDescending);
    registerMethod("getFontLeading", this, &LuaResources::getFontLeading);
    registerMethod("getFontTracking", this, &LuaResources::getFontTracking);
    registerMethod("getFontHeight", this, &LuaResources::getFontHeight);
    registerMethod("getLocale", this, &LuaResources::getLocale);
    registerMethod("startAudioOutput", this, &LuaResources::startAudioOutput);
    registerMethod("stopAudioOutput", this, &LuaResources::stopAudioOutput);
    registerMethod("startAudioInput", this, &LuaResources::startAudioInput);
    registerMethod("stopAudioInput", this, &LuaResources::stopAudioInput);
    registerMethod("setMasterVolume", this, &LuaResources::setMasterVolume);
    registerMethod("setTrackVolume", this, &LuaResources::setTrackVolume);
    registerMethod("getTrackVolume", this, &LuaResources::getTrackVolume);
    registerMethod("openURL", this, &LuaResources::openURL);
    // The table is published only after every method has been registered on it.
    lua->globals().setTable("res", this);
}

void LuaResources::createAudioOutput(float channels, float bits, float rate) {
    m_resources.createAudioOutput(configuration(channels, bits, rate));
}

void LuaResources::createAudioInput(float channels, float bits, float rate) {
    m_resources.createAudioInput(configuration(channels, bits, rate));
}

void LuaResources::setClipRect(float x, float y, float width, float height) {
    using lang::Float;
    // Lua passes a position and a size, but the rectangle takes corners: x 10 with width 20 gives
    // left 10 and right 30.
    m_resources.setClipRect(gr::Rect(Float::toIntSaturated(x), Float::toIntSaturated(y),
                                     Float::toIntSaturated(x + width), Float::toIntSaturated(y + height)));
}

float LuaResources::getStringWidth(lang::String text) {
    // INT_MAX as the count covers the whole text, because the font clamps it to the text's length.
    return static_cast<float>(m_resources.getStringWidth(text, 0, INT_MAX));
}

void LuaResources::setTrackVolume(float volume, float track) {
    audio::AudioOutput* output = m_resources.getAudioOutput();
    // Without an audio output, volume changes are dropped and track volumes read as 0.
    if (output)
        output->setTrackVolume(volume, lang::Float::toIntSaturated(track));
}

float LuaResources::getTrackVolume(float track) {
    audio::AudioOutput* output = m_resources.getAudioOutput();
    return output ? output->getTrackVolume(lang::Float::toIntSaturated(track)) : 0.f;
}

bool LuaResources::openURL(lang::String url) {
    pf::Launcher launcher;
    return launcher.openURL(url);
}

template <class R>
int LuaResources::create(lua::LuaState* state, R* (Resources::*member)(const lang::String&, bool)) {
    // Reload is on only when argument 2 is the boolean true. Any other value returns a cached
    // resource if there is one.
    const bool reload = state->isBoolean(2) && state->toBoolean(2);
    (m_resources.*member)(state->toString(1), reload);
    return 0;
}

int LuaResources::createAudio(lua::LuaState* state) {
    const lang::String file = state->toString(1);
    const lang::String name = state->toString(2);
    // With two arguments the clip is streamed. A third argument decides by Lua truth.
    const bool stream = state->top() < 3 || state->toBoolean(3);
    m_resources.createAudio(file, name, stream);
    return 0;
}

int LuaResources::drawSprite(lua::LuaState* state) {
    // A number at position 2 means the name is at 1, as in res.drawSprite(name, x, y). Otherwise
    // argument 1 is self and the name is at 2.
    const int n = state->isNumber(2) ? 1 : 2;
    const lang::String name = state->toString(n);
    const float x = state->toNumber(n + 1);
    const float y = state->toNumber(n + 2);
    // Without anchor tokens, a sprite is drawn at its pivot.
    Anchor anchor(Anchor::VPIVOT, Anchor::HPIVOT);
    applyTokens(state, n + 3, &anchor);
    // The anchor slots are fixed at n+3 and n+4, so width and height are read at n+5 and n+6, and
    // only when both are present.
    if (state->top() >= n + 6)
        m_resources.drawSprite(name, x, y, state->toNumber(n + 5), state->toNumber(n + 6), anchor);
    else
        m_resources.drawSprite(name, x, y, anchor);
    return 0;
}

int LuaResources::drawString(lua::LuaState* state) {
    const lang::String set = state->toString(1);
    const lang::String id = state->toString(2);
    const float x = state->toNumber(3);
    const float y = state->toNumber(4);
    // Text defaults to top-left anchoring, unlike sprites.
    Anchor anchor(Anchor::TOP, Anchor::LEFT);
    applyTokens(state, 5, &anchor);
    m_resources.drawString(set, id, x, y, anchor);
    return 0;
}

int LuaResources::playAudio(lua::LuaState* state) {
    const int args = state->top();
    const lang::String name = state->toString(1);
    // Volume defaults to 1, loop to false and track to 0. The pushed number is what
    // Resources::playAudio returns, which is -1 for an unknown name.
    const float volume = args >= 2 ? state->toNumber(2) : 1.f;
    const bool loop = args >= 3 && state->toBoolean(3);
    const int track = args >= 4 ? lang::Float::toIntSaturated(state->toNumber(4)) : 0;
    state->pushNumber(static_cast<float>(m_resources.playAudio(name, volume, loop, track)));
    return 1;
}

int LuaResources::isAudioPlaying(lua::LuaState* state) {
    bool playing = false;
    if (state->isNumber(1)) // numeric strings count, converted as Lua converts them
        playing = m_resources.isAudioPlaying(lang::Float::toIntSaturated(lua_tonumber(state->lua(), 1)));
    else if (state->type(1) == lua::LuaState::STRING)
        playing = m_resources.isAudioPlaying(lang::String(state->toString(1)));
    state->pushBoolean(playing);
    return 1;
}

int LuaResources::getSpriteBounds(lua::LuaState* state) {
    const lang::String name = boundsName(state);
    state->pushNumber(static_cast<float>(m_resources.getSpriteWidth(name)));
    state->pushNumber(static_cast<float>(m_resources.getSpriteHeight(name)));
    return 2;
}

int LuaResources::getSpritePivot(lua::LuaState* state) {
    const lang::String name = boundsName(state);
    state->pushNumber(static_cast<float>(m_resources.getSpritePivotX(name)));
    state->pushNumber(static_cast<float>(m_resources.getSpritePivotY(name)));
    return 2;
}

// The pivot is the offset from the top-left corner to the origin, so the four values give the box
// relative to the origin. A composite 8x6 with pivot (-8, -2) gives 8, 2, 16, 8.
int LuaResources::getCompoSpriteBounds(lua::LuaState* state) {
    const lang::String name = boundsName(state);
    const int pivotX = m_resources.getSpritePivotX(name);
    const int pivotY = m_resources.getSpritePivotY(name);
    state->pushNumber(static_cast<float>(-pivotX));
    state->pushNumber(static_cast<float>(-pivotY));
    state->pushNumber(static_cast<float>(m_resources.getSpriteWidth(name) - pivotX));
    state->pushNumber(static_cast<float>(m_resources.getSpriteHeight(name) - pivotY));
    return 4;
}

int LuaResources::getCompoSpriteData(lua::LuaState* state) {
    CompoSprite* compo = m_resources.getCompoSprite(state->toString(1));
    lua::LuaTable parts(state);
    // A name that is unknown or not a composite yields an empty table. Parts are numbered from 1,
    // and each part is a table of name, x and y.
    for (int i = 0; compo && i < compo->getSpriteCount(); ++i) {
        const CompoSprite::Entry* entry = compo->getSpriteEntry(i);
        lua::LuaTable part(state);
        part.setString(1, entry->name);
        part.setNumber(2, entry->x);
        part.setNumber(3, entry->y);
        parts.setTable(i + 1, part);
    }
    state->pushTable(parts);
    return 1;
}

} // namespace game
