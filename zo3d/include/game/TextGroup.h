#ifndef GAME_TEXTGROUP_H
#define GAME_TEXTGROUP_H

#include <lang/Array.h>
#include <lang/Hashtable.h>
#include <lang/Object.h>
#include <lang/String.h>

namespace game {

class TextFormatter;

/** The texts of one locale by id. */
class TextGroup : public lang::Object {
public:
    TextGroup();

    /**
     * The text of id. An unknown id is added with itself as its text, so it reads as
     * the id and getIDs lists it afterwards.
     */
    lang::String get(const lang::String& id) const;
    /** The formatter applied to the text of id, with this group for text ids; "" for an absent id. */
    lang::String getFormatted(const lang::String& id, const TextFormatter& formatter) const;
    /** The ids in the table's iteration order. */
    void getIDs(lang::Array<lang::String>& ids) const;

    /** Stores the text of id, replacing an earlier one. */
    void put(const lang::String& id, const lang::String& text) { m_texts.put(id, text); }

private:
    mutable lang::Hashtable<lang::String, lang::String> m_texts;
};

} // namespace game

#endif
