/*
 * Supplies the quads and on-screen sizes of two world map models, a camera icon and a highlight
 * image. State changes reach the renderers in two ways: a rebuild when the quad itself must
 * differ, a refresh otherwise. The highlight's fade needs StartFade first, then repeated Advance
 * calls.
 */
#include "Vara/WorldMapModel/WmmHighlight.h"

namespace {

constexpr float CAMERA_QUAD = 32.0f;
constexpr float HIGHLIGHT_SIZE = 512.0f;
constexpr float HIGHLIGHT_ON = 0.4f;

}  // namespace

// ---- Camera ----

WmmCamera::WmmCamera(IWmmGame* game, const WmmCameraPoint& point)
    : WmmModel(WORLD_MAP_MODEL_TYPE_CAMERA, 0), m_game(game), m_point(point) {}

void WmmCamera::SetSelected(bool selected) {
    m_state = selected ? m_state | STATE_SELECTED : m_state & ~STATE_SELECTED;
    RebuildRendererModels();  // the texture changes
}

void WmmCamera::SetActive(bool active) {
    m_state = active ? m_state | STATE_ACTIVE : m_state & ~STATE_ACTIVE;
    // The choice of texture ignores this bit, so the existing quads can stay.
    RefreshAllRenderers();
}

void WmmCamera::OnMatchStateChanged(bool state) {
    // Quads requested before the match was displayed came back null, so they are requested again
    // here.
    if (state)
        RebuildRendererModels();
}

// The quad's rectangle from (0, 8) to (32, 24): 32 × 16 times the icon scale.
Coord2f WmmCamera::GetSize(const IWmmRenderer* renderer) const {
    const float scale = GetIconScale(renderer);
    return {CAMERA_QUAD * scale, (CAMERA_QUAD / 2) * scale};
}

CWmmQuad* WmmCamera::CreateRendererModel(IWmmRenderer*) {
    if (!m_game->IsMatchDisplayed())
        return nullptr;
    return CWmmQuad::Create(IsSelected() ? WMM_TEXTURE_CAMERA_SELECTED : WMM_TEXTURE_CAMERA, CAMERA_QUAD, CAMERA_QUAD);
}

// ---- Highlight ----

WmmHighlight::WmmHighlight(uint32_t imageFileId, Coord2f position)
    : WmmModel(WORLD_MAP_MODEL_TYPE_HIGHLIGHT, WMM_FLAG_ALL_FLOORS), m_imageFileId(imageFileId), m_position(position) {}

void WmmHighlight::StartFade(bool on) {
    // Starting from the current value lets a fade reversed midway continue without a jump.
    m_fadeStart = m_fade;
    m_fadeTarget = on ? HIGHLIGHT_ON : 0.0f;
    m_fadeTime = 0.0f;
}

void WmmHighlight::Advance(float seconds) {
    if (!(m_fadeTime < FADE_SECONDS))
        return;
    m_fadeTime += seconds;
    // The step that carries the time to a quarter second or past is the last:
    // it lands on the target.
    const float t = m_fadeTime < FADE_SECONDS ? 4.0f * m_fadeTime : 1.0f;
    // Squaring t makes the fade start slowly: from 0 towards 0.4, 0.125 seconds gives t = 0.5 and
    // a fade of 0.1.
    m_fade = m_fadeStart + (m_fadeTarget - m_fadeStart) * t * t;
    RefreshAllRenderers();
}

Coord2f WmmHighlight::GetSize(const IWmmRenderer* renderer) const {
    const float size = HIGHLIGHT_SIZE * GetIconScale(renderer);
    return {size, size};
}

CWmmQuad* WmmHighlight::CreateRendererModel(IWmmRenderer*) {
    return CWmmQuad::Create(m_imageFileId, HIGHLIGHT_SIZE, HIGHLIGHT_SIZE);
}
