#ifndef GAME_RESOURCES_H
#define GAME_RESOURCES_H

#include <audio/AudioClip.h>
#include <audio/AudioConfiguration.h>
#include <audio/AudioInput.h>
#include <audio/AudioOutput.h>
#include <game/Anchor.h>
#include <game/CompoSpriteSet.h>
#include <game/IFont.h>
#include <game/SpriteProvider.h>
#include <game/SpriteSheet.h>
#include <game/TextGroupSet.h>
#include <gr/Rect.h>
#include <io/PathName.h>
#include <lang/Array.h>
#include <lang/Hashtable.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace gr {
class Context;
}

namespace game {

/**
 * The registry of the game's 2D content and sounds. Sheets, composite sets,
 * fonts and text sets are kept under the base name of their file; clips under
 * the name given with them. One name table finds every sprite and composite
 * sprite by its own name; when loaded sets share a name, the set loaded last
 * owns it. Frame thread only.
 */
class Resources : public lang::Object, public SpriteProvider {
public:
    enum SpriteKind { KIND_NONE = 0, KIND_SPRITE = 1, KIND_COMPOSITE = 2 };

    /** A name-table entry; the object is a Sprite (kind 1) or CompoSprite (kind 2), not counted. */
    struct SpriteEntry {
        int kind = KIND_NONE;
        lang::String key;
        lang::Object* object = nullptr;
    };

    enum QueueType {
        QUEUE_SPRITESHEET = 0,
        QUEUE_COMPOSPRITESET = 1,
        QUEUE_BITMAPFONT = 2,
        QUEUE_SYSTEMFONT = 3,
        QUEUE_TEXTGROUPSET = 4,
        QUEUE_AUDIO = 5
    };

    struct QueueEntry {
        lang::String fileName;
        lang::String audioName;
        int type = QUEUE_SPRITESHEET;
    };

    /** Empty, with locale "en_EN", no font, no root and no audio; ctx is not counted. */
    explicit Resources(gr::Context* ctx);
    ~Resources() override;

    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    /** The folder that file names are resolved against. */
    void setPath(const lang::String& path);

    // Loading. A held key is returned without reading unless reload is asked for;
    // a failure propagates and leaves everything as it was.
    /** @exception io::IOException and the context's exceptions from the sheet reader. */
    SpriteSheet* createSpriteSheet(const lang::String& fileName, bool reload);
    /** Parts are found among the loaded sprites. @exception the composite reader's. */
    CompoSpriteSet* createCompoSpriteSet(const lang::String& fileName, bool reload);
    /** Leaves the current font as it is, also when reloading its key. */
    IFont* createBitmapFont(const lang::String& fileName, bool reload);
    /** There are no system fonts here: null. */
    IFont* createSystemFont(const lang::String& fileName, bool reload);
    /**
     * The set stays stored even when its locale list fails to read, without locales;
     * that failure then propagates.
     */
    TextGroupSet* createTextGroupSet(const lang::String& fileName, bool reload);

    void releaseSpriteSheet(const lang::String& fileName);
    void releaseCompoSpriteSet(const lang::String& fileName);
    void releaseFont(const lang::String& fileName);
    void releaseTextGroupSet(const lang::String& fileName);
    /** Stores set under key, dropping the names of the set held there; registers none of set's. */
    void addCompoSpriteSet(const lang::String& key, CompoSpriteSet* set);

    // Lookups: null or 0 when absent.
    SpriteSheet* getSpriteSheet(const lang::String& key) const { return m_sheets.get(key); }
    CompoSpriteSet* getCompoSpriteSet(const lang::String& key) const { return m_compoSets.get(key); }
    TextGroupSet* getTextGroupSet(const lang::String& key) const { return m_textSets.get(key); }
    audio::AudioClip* getAudioClip(const lang::String& name) const { return m_clips.get(name); }
    /** The sprite registered under name; composites give null. */
    Sprite* getSprite(const lang::String& name) override;
    CompoSprite* getCompoSprite(const lang::String& name) const;
    /** The sheet that registered name, when name is a sprite. */
    SpriteSheet* findSpriteSheet(const lang::String& name) const;
    /** The set that registered name, when name is a composite. */
    CompoSpriteSet* findCompoSpriteSet(const lang::String& name) const;
    int getSpriteWidth(const lang::String& name) const;
    int getSpriteHeight(const lang::String& name) const;
    int getSpritePivotX(const lang::String& name) const;
    int getSpritePivotY(const lang::String& name) const;

    // Drawing by name; an unknown name draws nothing.
    void drawSprite(const lang::String& name, float x, float y, Anchor anchor) const;
    /** Composites ignore the size. */
    void drawSprite(const lang::String& name, float x, float y, float width, float height, Anchor anchor) const;
    /** Stores the rectangle and gives it to the context's 2D state. */
    void setClipRect(const gr::Rect& rect);
    const gr::Rect& getClipRect() const { return m_clipRect; }

    // Texts and fonts.
    void useLocale(const lang::String& locale) { m_locale = locale; }
    const lang::String& getLocale() const { return m_locale; }
    /** Replaces every loaded group of the set by that locale's; the current locale stays. */
    void loadLocale(const lang::String& setKey, const lang::String& locale);
    /**
     * The id for an unknown set, else the text of the current locale's group.
     * @exception lang::Exception when that locale is not loaded in the set.
     */
    lang::String getString(const lang::String& setKey, const lang::String& id) const;
    /** An unknown key changes nothing. */
    void useFont(const lang::String& key);
    /** The font useFont chose; it stays alive after a release or reload of its key. */
    IFont* getFont() const { return m_font; }
    const lang::String& getFontName() const { return m_fontName; }
    // Each throws lang::Exception without a current font.
    int getFontHeight() const;
    int getFontTracking() const;
    int getFontLeading() const;
    int getFontMaxDescending() const;
    int getFontMaxAscending() const;
    int getStringWidth(const lang::String& text, int begin, int count) const;
    void drawString(const lang::String& setKey, const lang::String& id, float x, float y, Anchor anchor) const;
    void drawString(const lang::String& setKey, const lang::String& id, int begin, int count, float x, float y,
                    Anchor anchor) const;
    /**
     * Draws value with that many decimals (0 or less: truncated to an int) as a text
     * with the current font.
     * @exception lang::Exception for 10 decimals or more, and without a current font.
     */
    void drawNumber(float value, int decimals, float x, float y, Anchor anchor) const;

    // Audio. Without an output, operations that need one throw lang::Exception.
    /** Drops the current output first; when creation fails there is none. */
    audio::AudioOutput* createAudioOutput(const audio::AudioConfiguration& config);
    audio::AudioInput* createAudioInput(const audio::AudioConfiguration& config);
    void releaseAudioOutput() { m_output = nullptr; }
    void releaseAudioInput() { m_input = nullptr; }
    audio::AudioOutput* getAudioOutput() const { return m_output; }
    audio::AudioInput* getAudioInput() const { return m_input; }
    bool startAudioOutput();
    void stopAudioOutput();
    bool startAudioInput();
    void stopAudioInput();
    void setMasterVolume(float volume);
    float getMasterVolume() const;
    /**
     * A clip from the file under the root: decoded into memory unless streaming is
     * asked for or the file is MP3. An old clip of that name is stopped first.
     */
    audio::AudioClip* createAudio(const lang::String& fileName, const lang::String& name, bool stream);
    /** A clip of a copy of the PCM bytes. */
    audio::AudioClip* createAudio(const lang::String& name, const void* data, int bytes,
                                  const audio::AudioConfiguration& config);
    /** The clips played back to back; needs no output. */
    audio::AudioClip* createCompositeAudio(const lang::String& name, const lang::Array<lang::Ptr<audio::AudioClip> >& clips);
    void releaseAudio(const lang::String& name);
    /** The instance id, or -1 for an unknown name or a refused play. */
    int playAudio(const lang::String& name, float volume, bool loop, int track) const;
    void stopAudio(const lang::String& name) const;
    void stopAllAudio() const;
    void pauseAllAudio() const;
    void resumeAllAudio() const;
    bool isAudioPlaying(int id) const;
    bool isAudioPlaying(const lang::String& name) const;

    // Load queue: filled by callers, loaded one entry per loadQueued.
    void queueCreateSpriteSheet(const lang::String& fileName) { queue(fileName, QUEUE_SPRITESHEET); }
    void queueCreateCompoSpriteSet(const lang::String& fileName) { queue(fileName, QUEUE_COMPOSPRITESET); }
    void queueCreateBitmapFont(const lang::String& fileName) { queue(fileName, QUEUE_BITMAPFONT); }
    void queueCreateSystemFont(const lang::String& fileName) { queue(fileName, QUEUE_SYSTEMFONT); }
    void queueCreateTextGroupSet(const lang::String& fileName) { queue(fileName, QUEUE_TEXTGROUPSET); }
    /** Skipped when an entry of that audio name is queued. */
    void queueCreateAudio(const lang::String& fileName, const lang::String& name);
    /** Takes the first entry out, then loads it (audio streaming), so a failure does not block the rest. */
    void loadQueued();
    void loadAllQueued();
    int queueSize() const { return m_queue.size(); }

private:
    gr::Context* m_ctx;
    gr::Rect m_clipRect;
    lang::Ptr<audio::AudioOutput> m_output;
    lang::Ptr<audio::AudioInput> m_input;
    lang::Ptr<IFont> m_font;
    lang::String m_fontName;
    io::PathName m_root;
    lang::String m_locale;
    lang::Hashtable<lang::String, lang::Ptr<TextGroupSet> > m_textSets;
    lang::Hashtable<lang::String, lang::Ptr<SpriteSheet> > m_sheets;
    lang::Hashtable<lang::String, lang::Ptr<CompoSpriteSet> > m_compoSets;
    lang::Hashtable<lang::String, lang::Ptr<IFont> > m_fonts;
    lang::Hashtable<lang::String, lang::Ptr<audio::AudioClip> > m_clips;
    lang::Hashtable<lang::String, SpriteEntry> m_names;
    lang::Array<QueueEntry> m_queue;

    /** The key of a file name: its base name. */
    static lang::String keyOf(const lang::String& fileName);
    /** The root joined with a file name. */
    lang::String pathOf(const lang::String& fileName) const;

    /** A sprite's or composite's value; 0 for other names. */
    int measure(const lang::String& name, int (Sprite::*sprite)() const, int (CompoSprite::*compo)() const) const;
    void unregisterNames(const SpriteSheet* sheet);
    void unregisterNames(const CompoSpriteSet* set);
    /** Fonts and text sets register no names. */
    void unregisterNames(const IFont*) {}
    void unregisterNames(const TextGroupSet*) {}
    /** Writes "message fileName" and drops the set under the file's key with its names. */
    template <class T>
    void release(lang::Hashtable<lang::String, lang::Ptr<T> >& table, const lang::String& fileName,
                 const char* message);
    const IFont& currentFont(const char* action) const;
    audio::AudioOutput* output(const char* action) const;
    audio::AudioClip* storeClip(const lang::String& name, audio::AudioClip* clip);
    void queue(const lang::String& fileName, QueueType type);
};

} // namespace game

#endif
