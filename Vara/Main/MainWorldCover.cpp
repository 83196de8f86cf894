/*
 * Narrows a batch of fading cards to those that can still be seen from a viewpoint. Set copies the
 * batch and works out each card's reach, the box of the card positions and the cards that bound
 * the batch. Update decides from the distance moved whether Pick must run, then compares index
 * lists to tell the caller if anything changed. Pick settles the batch from its box where it can
 * and tests each card otherwise, so Set has to come first.
 */
#include "Vara/Main/MainWorldCover.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned ROWS = 12;  // floats of a placement's 3 x 4 rows

float Squared(float x) { return x * x; }

}  // namespace

// The colour's top byte is the alpha: with end 3200 and spread 2600, alpha 255 reaches 3200 and
// alpha 0 only 600. A spread larger than end can make the result negative.
float CMainCoverCull::Reach(uint32_t colour, float end, float spread) {
    const float alpha = static_cast<float>(colour >> 24) / 255.0f;
    return end - (1.0f - alpha) * spread;
}

void CMainCoverCull::Set(unsigned count, const float* transforms, const uint32_t* colours, float end, float spread,
                         const float cardLo[3], const float cardHi[3]) {
    m_transforms.Assign(transforms, count * ROWS);
    m_colours.Assign(colours, count);
    m_end = end;
    m_spread = spread;
    m_reach.SetCount(count);
    // The two limits start at opposite ends so that the cards' own reaches replace them below.
    m_minReach = end;
    m_maxReach = end - spread;
    // Starting from the first card's position keeps the world origin out of the box.
    for (unsigned axis = 0; axis < 3; ++axis) {
        m_lo[axis] = count ? transforms[4 * axis + 3] : 0.0f;
        m_hi[axis] = m_lo[axis];
    }
    // The outermost cards: the first whose world box reaches lowest and
    // highest along each axis (its rows times the card's box).
    m_outermost.SetCount(count);
    unsigned outermost[6] = {};
    float extent[6] = {};
    for (unsigned i = 0; i < count; ++i) {
        m_outermost[i] = 0;
        const float* m = transforms + i * ROWS;
        for (unsigned axis = 0; axis < 3; ++axis) {
            // The absolute row values give the half size under rotation: a row 0, -1, 0, 10 over a
            // card from -16 to 16 in y gives centre 10, half 16 and the range -6 to 26.
            float centre = m[4 * axis + 3], half = 0;
            for (unsigned k = 0; k < 3; ++k) {
                centre += m[4 * axis + k] * 0.5f * (cardLo[k] + cardHi[k]);
                half += std::fabs(m[4 * axis + k]) * 0.5f * (cardHi[k] - cardLo[k]);
            }
            if (!i || centre - half < extent[2 * axis]) {
                extent[2 * axis] = centre - half;
                outermost[2 * axis] = i;
            }
            if (!i || centre + half > extent[2 * axis + 1]) {
                extent[2 * axis + 1] = centre + half;
                outermost[2 * axis + 1] = i;
            }
        }
    }
    // One card may hold several of the six places; a flag per card keeps it from being sent twice.
    for (unsigned k = 0; count && k < 6; ++k)
        m_outermost[outermost[k]] = 1;
    for (unsigned i = 0; i < count; ++i) {
        m_reach[i] = Reach(colours[i], end, spread);
        m_minReach = std::min(m_minReach, m_reach[i]);
        m_maxReach = std::max(m_maxReach, m_reach[i]);
        for (unsigned axis = 0; axis < 3; ++axis) {
            const float p = transforms[i * ROWS + 4 * axis + 3];
            m_lo[axis] = std::min(m_lo[axis], p);
            m_hi[axis] = std::max(m_hi[axis], p);
        }
    }
    m_picked = false;
    m_pickedIndices.Clear();
    m_pickedTransforms.Clear();
    m_pickedColours.Clear();
}

bool CMainCoverCull::Update(const float origin[3]) {
    if (m_picked) {
        float moved = 0;
        for (unsigned axis = 0; axis < 3; ++axis)
            moved += Squared(origin[axis] - m_pickedAt[axis]);
        if (moved < Squared(MAIN_COVER_CULL_MARGIN))
            return false;
    }
    // Pick overwrites the index list, so the old one is copied first.
    const TArray<uint32_t> before = m_pickedIndices;
    const bool first = !m_picked;
    Pick(origin);
    // A first pick counts as a change even when empty, as the caller may still be showing the
    // whole batch.
    if (first)
        return true;
    if (before.Count() != m_pickedIndices.Count())
        return true;
    // Both lists ascend by card index, so comparing place by place is enough.
    for (unsigned i = 0; i < before.Count(); ++i)
        if (before[i] != m_pickedIndices[i])
            return true;
    return false;
}

void CMainCoverCull::Pick(const float origin[3]) {
    m_picked = true;
    for (unsigned axis = 0; axis < 3; ++axis)
        m_pickedAt[axis] = origin[axis];
    // The nearest and the farthest point of the cards' box.
    float nearest = 0, farthest = 0;
    for (unsigned axis = 0; axis < 3; ++axis) {
        const float o = origin[axis];
        // An axis on which the origin lies inside the box adds nothing.
        nearest += Squared(o < m_lo[axis] ? m_lo[axis] - o : o > m_hi[axis] ? o - m_hi[axis] : 0.0f);
        farthest += Squared(std::max(std::fabs(o - m_lo[axis]), std::fabs(o - m_hi[axis])));
    }
    const unsigned count = m_colours.Count();
    m_pickedIndices.Clear();
    const float outer = m_maxReach + MAIN_COVER_CULL_MARGIN, inner = m_minReach + MAIN_COVER_CULL_MARGIN;
    if (!count || outer <= 0 || nearest >= Squared(outer)) {
        // Every card is past its reach.
    } else if (inner > 0 && farthest < Squared(inner)) {
        m_pickedIndices.SetCount(count);
        for (unsigned i = 0; i < count; ++i)
            m_pickedIndices[i] = i;
    } else {
        bool any = false;
        for (unsigned i = 0; i < count; ++i) {
            const float keep = m_reach[i] + MAIN_COVER_CULL_MARGIN;
            const float* m = m_transforms.Data() + i * ROWS;
            const float d =
                Squared(m[3] - origin[0]) + Squared(m[7] - origin[1]) + Squared(m[11] - origin[2]);
            // The sign is tested before squaring: a keep of -72 would otherwise accept cards
            // within 72 units.
            const bool near = keep > 0 && d < Squared(keep);
            any = any || near;
            if (near || m_outermost[i])
                m_pickedIndices.Add(i);
        }
        // Only the outermost cards: the batch shows nothing.
        if (!any)
            m_pickedIndices.Clear();
    }
    const unsigned picked = m_pickedIndices.Count();
    m_pickedTransforms.SetCount(picked * ROWS);
    m_pickedColours.SetCount(picked);
    // Rows and colours are rebuilt from the same indices, so entry k of both belongs to one card.
    for (unsigned k = 0; k < picked; ++k) {
        const unsigned i = m_pickedIndices[k];
        std::copy_n(m_transforms.Data() + i * ROWS, ROWS, m_pickedTransforms.Data() + k * ROWS);
        m_pickedColours[k] = m_colours[i];
    }
}
