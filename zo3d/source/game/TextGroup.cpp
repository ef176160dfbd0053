/*
 * Maps text ids to strings for one locale. get stores and returns the id itself for an unknown id.
 * getFormatted returns an empty string for an unknown id; otherwise it runs the formatter, with
 * this group used for id lookups.
 */
#include <game/TextGroup.h>

#include <game/TextFormatter.h>

namespace game {

TextGroup::TextGroup() {}

lang::String TextGroup::get(const lang::String& id) const {
    if (!m_texts.containsKey(id))
        m_texts.put(id, id);
    return m_texts.get(id);
}

lang::String TextGroup::getFormatted(const lang::String& id, const TextFormatter& formatter) const {
    return m_texts.containsKey(id) ? formatter.format(m_texts.get(id), this) : lang::String();
}

void TextGroup::getIDs(lang::Array<lang::String>& ids) const {
    ids.resize(m_texts.size());
    int i = 0;
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        ids[i++] = it.key();
}

} // namespace game
