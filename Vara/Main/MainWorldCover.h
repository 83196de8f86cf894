#pragma once
// The ground cover's cards a frame can show. A fading layer's card of alpha
// a shrinks away in the vertex shader and is gone at its reach, end -
// (1 - a) spread from the fade's origin (the instance fade, MainWorldHooks):
// past it the card still costs its vertices and its triangles' setup, and
// shows nothing. A batch's cull keeps the batch's placements and picks the
// cards within their reach plus a margin of the origin it picked at; it
// picks again only once the origin has moved by the margin from there, so
// that every card the shader draws from any origin nearer than that is
// among the picked ones. A batch wholly past its cards' reach picks none,
// and one wholly within it picks all, without a look at each card. A batch
// that picks any card also sends its outermost ones (those whose boxes
// reach furthest along each axis, shrunk to nothing when past their
// reach): its bounds stay those of all its cards, and so does its place
// among the blended draws, which are sorted by their bounds.

#include <cstdint>

#include "Core/Collections/Array.h"

// How far the origin moves before a batch's cards are picked again, and
// the band past each card's reach that is kept for it meanwhile.
constexpr float MAIN_COVER_CULL_MARGIN = 128.0f;

class CMainCoverCull {
public:
    // The batch's placements (3 x 4 rows each, the translation in the last
    // column) and colours (the alpha the card's fade distance), copied; the
    // fade's end and spread; the card's own box (lo, hi). Nothing is picked
    // until the first Update.
    void Set(unsigned count, const float* transforms, const uint32_t* colours, float end, float spread,
             const float cardLo[3], const float cardHi[3]);
    // Picks the cards for a frame from `origin` when none were picked yet
    // or the origin has moved by the margin since; true when the picked
    // cards changed.
    bool Update(const float origin[3]);
    // Forgets the pick: the next Update picks again.
    void Forget() { m_picked = false; }
    unsigned Count() const { return m_colours.Count(); }
    const float* Transforms() const { return m_transforms.Data(); }
    const uint32_t* Colours() const { return m_colours.Data(); }
    // The picked cards, in the batch's order: their rows and colours.
    unsigned Picked() const { return m_pickedColours.Count(); }
    const float* PickedTransforms() const { return m_pickedTransforms.Data(); }
    const uint32_t* PickedColours() const { return m_pickedColours.Data(); }

    // The distance from the origin at which a card of this colour is gone.
    static float Reach(uint32_t colour, float end, float spread);

private:
    void Pick(const float origin[3]);

    TArray<float> m_transforms;
    TArray<uint32_t> m_colours;
    TArray<float> m_reach;
    TArray<uint8_t> m_outermost;  // 1: a card whose box reaches furthest along an axis
    float m_end = 0, m_spread = 0;
    float m_lo[3] = {}, m_hi[3] = {};  // the box of the cards' positions
    float m_minReach = 0, m_maxReach = 0;
    bool m_picked = false;
    float m_pickedAt[3] = {};
    TArray<uint32_t> m_pickedIndices;
    TArray<float> m_pickedTransforms;
    TArray<uint32_t> m_pickedColours;
};
