/*
 * Replaces placeholders in a text with stored replacements. A pair flagged as a text id is looked
 * up in the given group at format time; other pairs are inserted literally. Placeholders are
 * applied one after another in map order, so later placeholders also match inside earlier
 * replacements.
 */
#include <game/TextFormatter.h>

#include <game/TextGroup.h>

namespace game {

TextFormatter::TextFormatter() {}

void TextFormatter::addPair(const lang::String& placeholder, const lang::String& replacement, bool isTextId) {
    m_pairs.put(placeholder, lang::Tuple<lang::String, bool>(replacement, isTextId));
}

void TextFormatter::removePair(const lang::String& placeholder) {
    m_pairs.remove(placeholder);
}

lang::String TextFormatter::format(const lang::String& text, const TextGroup* group) const {
    lang::String result = text;
    for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it) {
        const lang::String& placeholder = it.key();
        const lang::Tuple<lang::String, bool>& pair = it.value();
        for (int p = result.indexOf(placeholder); p >= 0;) {
            const lang::String replacement = group && pair.second ? group->get(pair.first) : pair.first;
            const int after = p + placeholder.length();
            lang::String next;
            next.assign(result, 0, p);
            next += replacement;
            next.append(result, after, result.length() - after);
            result = next;
            // The search resumes after the inserted text, so a replacement that contains its own
            // placeholder cannot loop. Example: "{n}" replaced by "x{n}" at 0 resumes the search
            // at 4.
            p = result.indexOf(placeholder, p + replacement.length());
        }
    }
    return result;
}

} // namespace game
