/*
 * Loads, caches and uses a game's sprites, composites, fonts, text and audio. Each loaded file is
 * cached under its base name. Every sprite and composite name from the loaded files goes into
 * m_names with its kind, owning file key and object, and drawing and measuring look names up
 * there. Text is looked up in a text set for the current locale and drawn with the font chosen by
 * useFont. Audio goes through one output, which must be created before clips are created or
 * played. Loads can also be queued and run one entry per loadQueued call.
 */
#include <game/Resources.h>

#include <audio/AudioReader.h>
#include <audio/CompositeAudioClip.h>
#include <game/BitmapFont.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Float.h>
#include <lang/Format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace game {

namespace {

/** A few times the largest shipped sound read whole (44 KB); streamed clips are read as they play. */
const int MAX_SOUND_BYTES = 256 * 1024;

[[noreturn]] void fail(const char* message) {
    lang::throwError(lang::Exception(lang::Format(message)));
}

/**
 * The reader's PCM, read in steps: a WAV header may announce far more than the
 * file holds, so nothing is sized from it alone.
 */
std::vector<char> readPcm(audio::AudioReader& reader) {
    // With a data size of 100000, the buffer first grows to 65536 and then to 100000. A failed
    // read stops the loop early, and after each read the buffer is trimmed to what was read.
    const int step = 64 * 1024;
    std::vector<char> pcm;
    const int size = reader.dataSize();
    for (int offset = 0; offset < size;) {
        pcm.resize(static_cast<size_t>(offset) + std::min(step, size - offset));
        const int got = reader.readData(pcm.data() + offset, offset, static_cast<int>(pcm.size()) - offset);
        if (got <= 0)
            break;
        offset += got;
        pcm.resize(offset);
    }
    return pcm;
}

} // namespace

Resources::Resources(gr::Context* ctx) : m_ctx(ctx), m_clipRect(-10000, -10000, 10000, 10000), m_locale("en_EN") {}

Resources::~Resources() = default;

void Resources::setPath(const lang::String& path) {
    // The root applies to every later pathOf call, not to files already loaded.
    m_root = io::PathName(path);
}

lang::String Resources::keyOf(const lang::String& fileName) {
    // Only the base name is kept, so files with the same name in different folders share one cache
    // entry.
    return io::PathName(fileName).basename();
}

lang::String Resources::pathOf(const lang::String& fileName) const {
    // File names are taken relative to the root set by setPath.
    return io::PathName(m_root.toString(), io::PathName(fileName).toString()).toString();
}

void Resources::unregisterNames(const SpriteSheet* sheet) {
    for (auto it = sheet->getSprites().begin(); it != sheet->getSprites().end(); ++it)
        m_names.remove(it.key());
}

void Resources::unregisterNames(const CompoSpriteSet* set) {
    for (auto it = set->getCompoSprites().begin(); it != set->getCompoSprites().end(); ++it)
        m_names.remove(it.key());
}

SpriteSheet* Resources::createSpriteSheet(const lang::String& fileName, bool reload) {
    const lang::String key = keyOf(fileName);
    const SpriteSheet* held = m_sheets.get(key);
    // A cached sheet is returned as it is unless reload is asked for, in which case it is
    // replaced.
    if (held && !reload)
        return m_sheets.get(key);
    // The new sheet is built before the old names are removed, so a load that throws leaves the
    // cached sheet and its names in place.
    lang::Ptr<SpriteSheet> sheet = new SpriteSheet(m_ctx, pathOf(fileName));
    if (held)
        unregisterNames(held);
    // Each sprite name points at this sheet's key. A name already used by another file is taken
    // over by this one.
    for (auto it = sheet->getSprites().begin(); it != sheet->getSprites().end(); ++it)
        m_names.put(it.key(), SpriteEntry{KIND_SPRITE, key, it.value()});
    m_sheets.put(key, sheet);
    return sheet;
}

CompoSpriteSet* Resources::createCompoSpriteSet(const lang::String& fileName, bool reload) {
    const lang::String key = keyOf(fileName);
    const CompoSpriteSet* held = m_compoSets.get(key);
    if (held && !reload)
        return m_compoSets.get(key);
    // Passing this as the provider resolves parts through getSprite, so their sprite sheets must
    // be loaded first.
    lang::Ptr<CompoSpriteSet> set = new CompoSpriteSet(pathOf(fileName), this);
    if (held)
        unregisterNames(held);
    for (auto it = set->getCompoSprites().begin(); it != set->getCompoSprites().end(); ++it)
        m_names.put(it.key(), SpriteEntry{KIND_COMPOSITE, key, it.value()});
    m_compoSets.put(key, set);
    return set;
}

IFont* Resources::createBitmapFont(const lang::String& fileName, bool reload) {
    const lang::String key = keyOf(fileName);
    // A reload replaces the cached font, but a font already chosen with useFont stays current.
    if (!reload && m_fonts.containsKey(key))
        return m_fonts.get(key);
    lang::Ptr<IFont> font = new BitmapFont(m_ctx, pathOf(fileName));
    m_fonts.put(key, font);
    return font;
}

IFont* Resources::createSystemFont(const lang::String&, bool) {
    return nullptr;
}

TextGroupSet* Resources::createTextGroupSet(const lang::String& fileName, bool reload) {
    const lang::String key = keyOf(fileName);
    if (!reload && m_textSets.containsKey(key))
        return m_textSets.get(key);
    lang::Ptr<TextGroupSet> set = new TextGroupSet(pathOf(fileName));
    // The set is stored before its locale codes are read.
    m_textSets.put(key, set);
    set->loadLocaleCodes();
    return set;
}

template <class T>
void Resources::release(lang::Hashtable<lang::String, lang::Ptr<T> >& table, const lang::String& fileName,
                        const char* message) {
    const lang::String key = keyOf(fileName);
    const T* held = table.get(key);
    // Releasing a file that is not loaded does nothing.
    if (!held)
        return;
    lang::Debug::printf("%s %s\n", message, fileName.c_str());
    unregisterNames(held);
    table.remove(key);
}

void Resources::releaseSpriteSheet(const lang::String& fileName) {
    release(m_sheets, fileName, "Releasing spritesheet");
}

void Resources::releaseCompoSpriteSet(const lang::String& fileName) {
    release(m_compoSets, fileName, "Releasing spritesheet");
}

void Resources::releaseFont(const lang::String& fileName) {
    release(m_fonts, fileName, "Releasing font");
}

void Resources::releaseTextGroupSet(const lang::String& fileName) {
    release(m_textSets, fileName, "Releasing textgroupset");
}

void Resources::addCompoSpriteSet(const lang::String& key, CompoSpriteSet* set) {
    // The names of the previous set under this key are removed before the set is replaced.
    const CompoSpriteSet* held = m_compoSets.get(key);
    if (held)
        unregisterNames(held);
    m_compoSets.put(key, set);
}

Sprite* Resources::getSprite(const lang::String& name) {
    const SpriteEntry& entry = m_names.get(name);
    // A composite's name gives null here, and getCompoSprite does the reverse for a plain sprite's
    // name.
    return entry.kind == KIND_SPRITE ? static_cast<Sprite*>(entry.object) : nullptr;
}

CompoSprite* Resources::getCompoSprite(const lang::String& name) const {
    const SpriteEntry& entry = m_names.get(name);
    return entry.kind == KIND_COMPOSITE ? static_cast<CompoSprite*>(entry.object) : nullptr;
}

SpriteSheet* Resources::findSpriteSheet(const lang::String& name) const {
    const SpriteEntry& entry = m_names.get(name);
    // The entry's key leads back to the owning sheet in m_sheets.
    return entry.kind == KIND_SPRITE ? m_sheets.get(entry.key).ptr() : nullptr;
}

CompoSpriteSet* Resources::findCompoSpriteSet(const lang::String& name) const {
    const SpriteEntry& entry = m_names.get(name);
    return entry.kind == KIND_COMPOSITE ? m_compoSets.get(entry.key).ptr() : nullptr;
}

int Resources::measure(const lang::String& name, int (Sprite::*sprite)() const,
                       int (CompoSprite::*compo)() const) const {
    // The getter is chosen by the name's kind through member pointers, so the four size and pivot
    // queries share one lookup. A name of neither kind measures 0.
    const SpriteEntry& entry = m_names.get(name);
    if (entry.kind == KIND_SPRITE)
        return (static_cast<const Sprite*>(entry.object)->*sprite)();
    return entry.kind == KIND_COMPOSITE ? (static_cast<const CompoSprite*>(entry.object)->*compo)() : 0;
}

int Resources::getSpriteWidth(const lang::String& name) const {
    return measure(name, &Sprite::getWidth, &CompoSprite::getWidth);
}

int Resources::getSpriteHeight(const lang::String& name) const {
    return measure(name, &Sprite::getHeight, &CompoSprite::getHeight);
}

int Resources::getSpritePivotX(const lang::String& name) const {
    return measure(name, &Sprite::getPivotX, &CompoSprite::getPivotX);
}

int Resources::getSpritePivotY(const lang::String& name) const {
    return measure(name, &Sprite::getPivotY, &CompoSprite::getPivotY);
}

void Resources::drawSprite(const lang::String& name, float x, float y, Anchor anchor) const {
    const SpriteEntry& entry = m_names.get(name);
    if (entry.kind == KIND_SPRITE)
        static_cast<const Sprite*>(entry.object)->draw(m_ctx, x, y, anchor);
    else if (entry.kind == KIND_COMPOSITE)
        static_cast<const CompoSprite*>(entry.object)->draw(m_ctx, x, y, anchor);
}

void Resources::drawSprite(const lang::String& name, float x, float y, float width, float height,
                           Anchor anchor) const {
    const SpriteEntry& entry = m_names.get(name);
    if (entry.kind == KIND_SPRITE)
        static_cast<const Sprite*>(entry.object)->draw(m_ctx, x, y, width, height, anchor);
    else if (entry.kind == KIND_COMPOSITE)
        static_cast<const CompoSprite*>(entry.object)->draw(m_ctx, x, y, anchor);
}

void Resources::setClipRect(const gr::Rect& rect) {
    m_clipRect = rect;
    // The rectangle is kept and is also applied to the render state at once.
    m_ctx->getRenderState2D().clipRect = rect;
}

void Resources::loadLocale(const lang::String& setKey, const lang::String& locale) {
    TextGroupSet* set = m_textSets.get(setKey);
    if (!set)
        return;
    // Every loaded group is released before the requested locale is loaded. m_locale does not
    // change here.
    set->releaseTextGroup("ALL");
    set->loadTextGroup(locale);
}

lang::String Resources::getString(const lang::String& setKey, const lang::String& id) const {
    const TextGroupSet* set = m_textSets.get(setKey);
    // Without the set, the id itself is returned.
    return set ? set->getTextGroup(m_locale)->get(id) : id;
}

void Resources::useFont(const lang::String& key) {
    // An unknown key leaves the current font in place.
    IFont* font = m_fonts.get(key);
    if (!font)
        return;
    // The key is kept alongside the font.
    m_font = font;
    m_fontName = key;
}

const IFont& Resources::currentFont(const char* message) const {
    // Each font query passes its own message, which is thrown when no font has been chosen.
    if (!m_font)
        fail(message);
    return *m_font;
}

int Resources::getFontHeight() const {
    const IFont& font = currentFont("No font is set while trying to get font height!");
    // The height is ascent plus descent, with leading not included.
    return font.getMaxAscending() + font.getMaxDescending();
}

int Resources::getFontTracking() const {
    return currentFont("No font is set while trying to get font tracking").getTracking();
}

int Resources::getFontLeading() const {
    return currentFont("No font is set while trying to get font leading").getLeading();
}

int Resources::getFontMaxDescending() const {
    return currentFont("No font is set while trying to get font max descending").getMaxDescending();
}

int Resources::getFontMaxAscending() const {
    return currentFont("No font is set while trying to get font max ascending").getMaxAscending();
}

int Resources::getStringWidth(const lang::String& text, int begin, int count) const {
    return currentFont("No font is set while trying to get string width").getStringWidth(text, begin, count);
}

void Resources::drawString(const lang::String& setKey, const lang::String& id, float x, float y,
                           Anchor anchor) const {
    const IFont& font = currentFont("No font is set while trying to draw string");
    // The string is looked up by set and id first, then drawn with the current font.
    font.drawString(m_ctx, getString(setKey, id), x, y, anchor);
}

void Resources::drawString(const lang::String& setKey, const lang::String& id, int begin, int count, float x,
                           float y, Anchor anchor) const {
    const IFont& font = currentFont("No font is set while trying to draw string");
    font.drawString(m_ctx, getString(setKey, id), begin, count, x, y, anchor);
}

void Resources::drawNumber(float value, int decimals, float x, float y, Anchor anchor) const {
    if (decimals >= 10)
        lang::throwError(lang::Exception(lang::Format("drawNumber supports only digits up to 9, trying to use {0}", decimals)));
    char text[64]; // room for FLT_MAX with 9 decimals
    // With zero or negative decimals the value is drawn as an integer. Otherwise it is
    // fixed-point, so 3.14159 with 2 decimals draws 3.14.
    if (decimals <= 0)
        std::snprintf(text, sizeof text, "%d", lang::Float::toIntSaturated(value));
    else
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    drawString("", text, 0, static_cast<int>(std::strlen(text)), x, y, anchor);
}

audio::AudioOutput* Resources::createAudioOutput(const audio::AudioConfiguration& config) {
    // The previous output is dropped before the new one is constructed.
    m_output = nullptr;
    m_output = new audio::AudioOutput(config);
    return m_output;
}

audio::AudioInput* Resources::createAudioInput(const audio::AudioConfiguration& config) {
    m_input = nullptr;
    m_input = new audio::AudioInput(config);
    return m_input;
}

audio::AudioOutput* Resources::output(const char* action) const {
    // Each audio action that needs an output fails here with that action named in the message.
    if (!m_output)
        lang::throwError(
            lang::Exception(lang::Format("Trying to {0} but no audio output has been created", lang::String(action))));
    return m_output;
}

bool Resources::startAudioOutput() {
    return output("start audio output")->startOutput();
}

void Resources::stopAudioOutput() {
    // Stopping without an output does nothing, while starting without one throws.
    if (m_output)
        m_output->stopOutput();
}

bool Resources::startAudioInput() {
    // Starting input throws when no input exists, while stopping it stays silent.
    if (!m_input)
        fail("Trying to start audio input but no audio input has been created");
    return m_input->startInput();
}

void Resources::stopAudioInput() {
    if (m_input)
        m_input->stopInput();
}

void Resources::setMasterVolume(float volume) {
    if (m_output)
        m_output->setMasterVolume(volume);
}

float Resources::getMasterVolume() const {
    return m_output ? m_output->getMasterVolume() : 0.f;
}

audio::AudioClip* Resources::createAudio(const lang::String& fileName, const lang::String& name, bool stream) {
    audio::AudioOutput* out = output("create audio");
    const lang::String path = pathOf(fileName);
    const io::FileFormat format = io::guessFileFormat(fileName);
    lang::Ptr<audio::AudioClip> clip;
    // Only clips that are neither streamed nor MP3 are decoded into memory. MP3 and streamed clips
    // are opened from the path.
    if (!stream && format != io::FILEFORMAT_MP3) {
        io::FileInputStream in(path, MAX_SOUND_BYTES);
        audio::AudioConfiguration config;
        std::vector<char> pcm;
        try {
            // The reader lives inside the try so that its errors can be given the file path.
            audio::AudioReader reader(&in, format);
            pcm = readPcm(reader);
            config.channels = reader.channels();
            config.bitsPerSample = reader.bitsPerSample();
            config.samplesPerSecond = reader.sampleRate();
        } catch (const io::IOException&) {
            // Stream failures name the stream already.
            throw;
        } catch (const lang::Exception& e) {
            // The reader sees bytes, not where they came from: the message names the file.
            const lang::String message = e.getMessage().format();
            // The path is added only when the message lacks it, so the path never appears twice.
            if (message.indexOf(path) >= 0)
                throw;
            throw lang::Exception(lang::Format("{0}: {1}", path, message));
        }
        // The clip is built from the decoded PCM in the format the reader reported.
        clip = new audio::AudioClip(out, pcm.data(), static_cast<int>(pcm.size()), config);
    } else {
        clip = new audio::AudioClip(out, path);
    }
    return storeClip(name, clip);
}

audio::AudioClip* Resources::createAudio(const lang::String& name, const void* data, int bytes,
                                         const audio::AudioConfiguration& config) {
    return storeClip(name, new audio::AudioClip(output("create audio"), data, bytes, config));
}

audio::AudioClip* Resources::createCompositeAudio(const lang::String& name,
                                                  const lang::Array<lang::Ptr<audio::AudioClip> >& clips) {
    return storeClip(name, new audio::CompositeAudioClip(m_output, clips));
}

audio::AudioClip* Resources::storeClip(const lang::String& name, audio::AudioClip* clip) {
    // The new clip is held before the old entry is touched. A clip already stored under the name
    // is stopped first, then replaced.
    lang::Ptr<audio::AudioClip> held = clip;
    audio::AudioClip* old = m_clips.get(name);
    if (old && m_output)
        m_output->stopClip(old);
    m_clips.put(name, held);
    return clip;
}

void Resources::releaseAudio(const lang::String& name) {
    audio::AudioClip* clip = m_clips.get(name);
    if (!clip)
        return;
    if (m_output)
        m_output->stopClip(clip);
    m_clips.remove(name);
}

int Resources::playAudio(const lang::String& name, float volume, bool loop, int track) const {
    audio::AudioOutput* out = output("play audio clip");
    audio::AudioClip* clip = m_clips.get(name);
    // An unknown name gives -1 instead of a value from playClip.
    return clip ? out->playClip(clip, volume, loop, track) : -1;
}

void Resources::stopAudio(const lang::String& name) const {
    audio::AudioOutput* out = output("stop audio clip");
    audio::AudioClip* clip = m_clips.get(name);
    if (clip)
        out->stopClip(clip);
}

void Resources::stopAllAudio() const {
    output("stop all audio clips")->stopClips();
}

void Resources::pauseAllAudio() const {
    output("pause all audio clips")->pauseClips();
}

void Resources::resumeAllAudio() const {
    output("resume all audio clips")->resumeClips();
}

bool Resources::isAudioPlaying(int id) const {
    // Without an output, nothing counts as playing.
    return m_output && m_output->isClipPlaying(id);
}

bool Resources::isAudioPlaying(const lang::String& name) const {
    audio::AudioClip* clip = m_clips.get(name);
    return m_output && clip && m_output->isClipPlaying(clip);
}

void Resources::queue(const lang::String& fileName, QueueType type) {
    // A file already in the queue is not queued again, whatever its type.
    for (const QueueEntry& entry : m_queue) {
        if (entry.fileName == fileName)
            return;
    }
    m_queue.add(QueueEntry{fileName, lang::String(), type});
}

void Resources::queueCreateAudio(const lang::String& fileName, const lang::String& name) {
    for (const QueueEntry& entry : m_queue) {
        // Audio entries are kept unique by clip name rather than by file name.
        if (entry.audioName == name)
            return;
    }
    m_queue.add(QueueEntry{fileName, name, QUEUE_AUDIO});
}

void Resources::loadQueued() {
    if (m_queue.size() == 0)
        return;
    const QueueEntry entry = m_queue[0];
    // The entry is removed before loading, so a load that throws is not retried on the next call.
    m_queue.remove(0);
    switch (entry.type) {
    case QUEUE_SPRITESHEET:
        createSpriteSheet(entry.fileName, false);
        break;
    case QUEUE_COMPOSPRITESET:
        createCompoSpriteSet(entry.fileName, false);
        break;
    case QUEUE_BITMAPFONT:
        createBitmapFont(entry.fileName, false);
        break;
    case QUEUE_TEXTGROUPSET:
        createTextGroupSet(entry.fileName, false);
        break;
    case QUEUE_AUDIO:
        // Queued audio is always streamed.
        createAudio(entry.fileName, entry.audioName, true);
        break;
    default: // no system fonts
        break;
    }
}

void Resources::loadAllQueued() {
    // Each call loads one entry in queue order. A load that throws stops the loop and leaves the
    // rest of the queue in place.
    while (m_queue.size() > 0)
        loadQueued();
}

} // namespace game
