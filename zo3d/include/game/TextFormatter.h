#ifndef GAME_TEXTFORMATTER_H
#define GAME_TEXTFORMATTER_H

#include <lang/Hashtable.h>
#include <lang/Object.h>
#include <lang/String.h>
#include <lang/Tuple.h>

namespace game {

class TextGroup;

/** Replaces placeholders in texts by values or by other texts of a group. */
class TextFormatter : public lang::Object {
public:
    TextFormatter();

    /** Replaces a pair of the same placeholder; isTextId makes the replacement a text id. */
    void addPair(const lang::String& placeholder, const lang::String& replacement, bool isTextId);
    void removePair(const lang::String& placeholder);

    /**
     * The text with every occurrence of each placeholder replaced, pair by pair in the
     * table's iteration order. The search goes on after each inserted replacement, so a
     * replacement holding its own placeholder ends. Text ids are looked up in group when
     * one is given; without one the id itself goes in.
     */
    lang::String format(const lang::String& text, const TextGroup* group) const;

private:
    lang::Hashtable<lang::String, lang::Tuple<lang::String, bool> > m_pairs;
};

} // namespace game

#endif
