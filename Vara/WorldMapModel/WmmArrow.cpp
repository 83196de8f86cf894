/*
 * Decides which up/down marker an item shows on one renderer and keeps that renderer's item list
 * in step with the choice. SetFloorDelta stores the floors and calls Update when the rank
 * difference changes; Update picks an icon, and SetIcon swaps the quad behind it. Being shown and
 * having an icon are separate states, and the arrow is in the renderer only while both hold. Size,
 * position and rotation are derived from the owner on each query.
 */
#include "Vara/WorldMapModel/WmmArrow.h"

#include <cmath>

#include "Core/Basics/MathCommon.h"

namespace {

constexpr float ARROW_SIZE = 16.0f;

// Orders the floors 3, 0, 1, 2 as ranks 0 to 3; other values stand for themselves. An item on
// floor 3 seen from floor 0 gives 0 - 1 = -1, so it counts as one floor below.
int32_t Rank(int32_t floor) {
    switch (floor) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 0;
    default:
        return floor;
    }
}

}  // namespace

int32_t WmmFloorRankDelta(int32_t a, int32_t b) { return a == b ? 0 : Rank(a) - Rank(b); }

WmmArrow::WmmArrow(IWmmArrowOwner* owner, IWmmRenderer* renderer) : m_owner(owner), m_renderer(renderer) {}

WmmArrow::~WmmArrow() {
    if (m_model) {
        if (m_flags & FLAG_SHOWN)
            m_renderer->RemoveItem(this);
        m_model->Release();
    }
}

void WmmArrow::SetFloorDelta(int32_t rendererFloor, int32_t currentFloor) {
    m_rendererFloor = rendererFloor;
    m_currentFloor = currentFloor;
    const int32_t d = WmmFloorRankDelta(m_owner->GetArrowFloor(), rendererFloor);
    if (d == m_difference)
        return;
    m_difference = d;
    Update();
}

void WmmArrow::Update() {
    if (m_difference)
        ShowFloorIcon();
    else
        ShowSameFloorIcon();
}

void WmmArrow::ShowFloorIcon() {
    const int32_t magnitude = m_difference < 0 ? -m_difference : m_difference;
    // Differences past three share the third icon. Owner on floor 3, renderer on floor 2: 0 - 3 =
    // -3, so the third icon, flipped.
    const int32_t n = magnitude < 3 ? magnitude : 3;
    m_flags = m_difference < 0 ? m_flags | FLAG_FLIPPED : m_flags & ~FLAG_FLIPPED;
    static constexpr uint32_t ICONS[] = {0, WMM_TEXTURE_ARROW_FLOOR_1, WMM_TEXTURE_ARROW_FLOOR_2,
                                         WMM_TEXTURE_ARROW_FLOOR_3};
    SetIcon(n && m_owner->IsOnCurrentMap() ? ICONS[n] : 0);
}

void WmmArrow::ShowSameFloorIcon() {
    m_flags &= ~FLAG_FLIPPED;
    if (m_currentFloor != m_rendererFloor || !m_owner->IsOnCurrentMap()) {
        SetIcon(0);
        return;
    }
    const uint32_t relation = m_owner->GetHeightRelation();
    SetIcon(relation == 0 ? uint32_t{WMM_TEXTURE_ARROW_ABOVE} : relation == 2 ? uint32_t{WMM_TEXTURE_ARROW_BELOW} : 0u);
}

void WmmArrow::SetIcon(uint32_t icon) {
    if (icon == m_icon)
        return;
    // The old quad leaves the renderer before its reference is released, since the renderer
    // reaches it through GetRendererModel.
    if (m_model) {
        if (m_flags & FLAG_SHOWN)
            m_renderer->RemoveItem(this);
        m_model->Release();
        m_model = nullptr;
    }
    m_icon = icon;
    if (!icon)
        return;
    m_model = CWmmQuad::Create(icon, ARROW_SIZE, ARROW_SIZE);
    if (m_flags & FLAG_SHOWN)
        m_renderer->AddItem(this, m_owner->GetArrowSortKey(m_renderer) + 1);
}

void WmmArrow::SetShown(bool shown) {
    if (shown == ((m_flags & FLAG_SHOWN) != 0))
        return;
    // The flag is kept even without a quad, so a later SetIcon knows to add the new one.
    m_flags = shown ? m_flags | FLAG_SHOWN : m_flags & ~FLAG_SHOWN;
    if (!m_model)
        return;
    if (shown)
        m_renderer->AddItem(this, m_owner->GetArrowSortKey(m_renderer) + 1);
    else
        m_renderer->RemoveItem(this);
}

void WmmArrow::Resort() {
    if (m_model && (m_flags & FLAG_SHOWN))
        m_renderer->ResortItem(this, m_owner->GetArrowSortKey(m_renderer) + 1);
}

float WmmArrow::GetIconScale(const IWmmRenderer* renderer) const {
    // An owner 8 units wide gives 0.5; owners wider than 16 leave the arrow at its full size.
    const float scale = m_owner->GetArrowOwnerSize(renderer).x / ARROW_SIZE;
    return scale < 0.001f ? 0.001f : (scale > 1.0f ? 1.0f : scale);
}

Coord2f WmmArrow::GetSize(const IWmmRenderer* renderer) const {
    const float size = ARROW_SIZE * GetIconScale(renderer);
    return {size, size};
}

float WmmArrow::GetRotation(const IWmmRenderer* renderer) const {
    return m_owner->GetArrowOwnerRotation(renderer) + (IsFlipped() ? MATH_PI : 0.0f);
}

// Beside the owner's icon, a quarter of its size out (in the renderer's
// units, as the owner's size is), turned with it.
Coord2f WmmArrow::GetPosition() const {
    if (!m_model)
        return {0.0f, 0.0f};
    const Coord2f size = m_owner->GetArrowOwnerSize(m_renderer);
    // An owner of 32 by 32 gives (8, 8), or (8, -8) when flipped, before the turn.
    Coord2f offset = {size.x / 4.0f, size.y / 4.0f};
    if (IsFlipped())
        offset.y = -offset.y;
    float angle = m_owner->GetArrowOwnerRotation(m_renderer);
    if (m_owner->GetArrowCoordMode() == WORLD_MAP_COORD_CONTINENT)
        angle = -angle;
    const float c = std::cos(angle), s = std::sin(angle);
    const Coord2f at = m_owner->GetArrowOwnerPosition(m_renderer);
    return {at.x + offset.x * c - offset.y * s, at.y + offset.x * s + offset.y * c};
}
