// The shots' trajectories, word-wrapped text for the scripts and the window's resize handle.
#include "DrawState.h"
#include "GameLua.h"

#include <framework/App.h>
#include <framework/OSInterface.h>
#include <game/Resources.h>
#include <gr/Context.h>
#include <lang/Float.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// UTF-16 code units at which a line may break; a hyphen stays on the line before the break.
const short LINE_FEED = 10;
const short SPACE = 32;
const short HYPHEN = 45;
const short ZERO_WIDTH_SPACE = short(0x200B);

bool isSeparator(short u) {
    return u == LINE_FEED || u == SPACE || u == HYPHEN || u == ZERO_WIDTH_SPACE;
}

bool isHighSurrogate(short u) {
    return (u & 0xFC00) == 0xD800;
}

/** The trajectory list of k (1 ... 3) in the current slot; -1 for other k. */
int trajectoryList(int slot, float k) {
    // Non-finite k counts as 0 and so gives -1. With the slot at 3, k = 2 gives list 4.
    const int i = std::isfinite(k) ? lang::Float::toIntSaturated(k) : 0;
    return i >= 1 && i <= 3 ? slot + i - 1 : -1;
}

} // namespace

void GameLua::startNewTrajectory() {
    // Six lists form two slots of three. The new slot's lists are emptied while the other slot
    // keeps the previous shot's path, so both stay visible. From slot 0 it switches to 3 and
    // clears lists 3 to 5.
    m_trajectorySlot = m_trajectorySlot == 0 ? 3 : 0;
    for (int i = m_trajectorySlot; i < m_trajectorySlot + 3; ++i) {
        m_trajectories[i].clear();
        m_trajectoryPuffs[i].clear();
    }
}

void GameLua::addToTrajectory(float k, float x, float y) {
    const int list = trajectoryList(m_trajectorySlot, k);
    if (list >= 0)
        m_trajectories[list].add(math::float2(x, y));
}

void GameLua::addPuffToTrajectory(float k, float x, float y) {
    const int list = trajectoryList(m_trajectorySlot, k);
    if (list >= 0)
        m_trajectoryPuffs[list].add(math::float2(x, y));
}

void GameLua::drawTrajectories() {
    static const char* const TRAIL[3] = {"TRAIL_WHITE_1", "TRAIL_WHITE_2", "TRAIL_WHITE_3"};
    // Both slots are drawn, and the trail sprites cycle 1, 2, 3 along each path by point index.
    for (int i = 0; i < 6; ++i) {
        const lang::Array<math::float2>& points = m_trajectories[i];
        for (int j = 0; j < points.size(); ++j)
            m_resources->drawSprite(TRAIL[j % 3], points[j].x, points[j].y, drawstate::pivot());
        for (const math::float2& puff : m_trajectoryPuffs[i])
            m_resources->drawSprite("BIRD_SPECIAL", puff.x, puff.y, drawstate::pivot());
    }
}

void GameLua::clipText(const lang::String& textSet, const lang::String& textId, float maxWidth) {
    const lang::String text = m_resources->getString(textSet, textId);
    // One extra unit leaves room for a terminator; N is the count actually written.
    std::vector<short> u(size_t(text.length()) + 1);
    const int N = text.getUTF16(u.data(), int(u.size()));
    auto width = [&](int a, int n) { return m_resources->getStringWidth(text, a, n); };
    auto fits = [&](int a, int n) { return float(width(a, n)) < maxWidth; };

    lua::LuaTable lines(state());
    int widest = 0;
    int k = 1;
    for (int start = 0; start < N;) {
        // fitted counts the words taken on this line, cand is where the last fitting word ends and
        // pos is where the next word starts; end closes the line and next is where the following
        // line begins.
        int fitted = 0, cand = N, pos = start, end, next;
        for (;;) {
            int q = pos;
            while (q < N && !isSeparator(u[q]))
                ++q;
            const int e = q < N && u[q] == HYPHEN ? q + 1 : q;
            const bool fit = fits(start, e - start);
            // A fitting word followed by a line feed ends the line there; the feed itself is
            // skipped when the next start is computed.
            if (fit && e < N && u[e] == LINE_FEED) {
                end = next = e;
                break;
            }
            if (fit) {
                pos = e;
                // Spaces after a word are stepped over so the next line never starts with them.
                while (pos < N && (u[pos] == SPACE || u[pos] == ZERO_WIDTH_SPACE))
                    ++pos;
                ++fitted;
                cand = e;
                if (pos >= N) {
                    end = cand;
                    next = pos;
                    break;
                }
                continue;
            }
            if (fitted > 0) {
                end = cand;
                next = pos;
                break;
            }
            // The first word alone is too wide: break it, never inside a surrogate pair.
            int c = 1;
            // Finds the widest prefix that fits, but takes at least one unit, so each line
            // consumes text even when a single unit is already too wide.
            while (start + c < N && fits(start, c + 1))
                ++c;
            end = start + c;
            // A cut right after a high surrogate would split a pair, so the cut moves back one
            // unit, or forward one when the pair opens the line.
            if (end < N && isHighSurrogate(u[end - 1]))
                end += end - 1 > start ? -1 : 1;
            next = end;
            break;
        }
        std::vector<short> line(u.begin() + start, u.begin() + end);
        line.push_back(0);
        lines.setString(k++, lang::String::fromUTF16(line.data()));
        widest = std::max(widest, width(start, end - start));
        start = next < N && u[next] == LINE_FEED ? next + 1 : next;
    }
    // Results land in m_clippedText as widestLine and a 1-based lines table; empty text gives no
    // lines and a width of 0.
    m_clippedText.setNumber("widestLine", float(widest));
    m_clippedText.setTable("lines", lines);
}

void GameLua::drawWindowResizer() {
    // The resize handle is drawn only in windowed mode, at the context's bottom-right corner.
    if (!m_app->os()->isFullscreen())
        m_resources->drawSprite("MAC_BTN_RESIZER", float(m_context->width()), float(m_context->height()),
                                drawstate::pivot());
}
