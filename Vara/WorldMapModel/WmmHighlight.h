#pragma once
// Two kinds of the map's own: the spectator camera points of a PvP match,
// and the large image a marker shows at a world position, which fades in
// to 40 % or out to nothing in a quarter second.

#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmModel.h"

enum : uint32_t {
    WMM_TEXTURE_CAMERA_SELECTED = 198664,
    WMM_TEXTURE_CAMERA = 198663,
    // The material flags a highlight image is loaded with.
    WMM_HIGHLIGHT_MATERIAL_FLAGS = 44,
};

class WmmCamera final : public WmmModel, public IWmmIcon {
public:
    WmmCamera(IWmmGame* game, const WmmCameraPoint& point);
    const void* GetRecord() const { return m_point.record; }
    bool IsSelected() const { return (m_state & STATE_SELECTED) != 0; }
    bool IsActive() const { return (m_state & STATE_ACTIVE) != 0; }
    void SetSelected(bool selected);
    void SetActive(bool active);
    // The PvP game's match state changed: quads appear or vanish with the match.
    void OnMatchStateChanged(bool state);

    IWmmIcon* AsIcon() override { return this; }
    float GetFade() const override { return IsActive() ? 1.0f : 0.2f; }
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return m_point.position; }
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    enum : uint8_t { STATE_SELECTED = 0x1, STATE_ACTIVE = 0x2 };
    IWmmGame* m_game;
    WmmCameraPoint m_point;
    uint8_t m_state = STATE_ACTIVE;
};

class WmmHighlight final : public WmmModel, public IWmmIcon {
public:
    // The image's texture file id stands for the name the highlight registry
    // gives (the material cache resolves it).
    WmmHighlight(uint32_t imageFileId, Coord2f position);
    uint32_t GetImageFileId() const { return m_imageFileId; }
    void StartFade(bool on);
    bool IsFading() const { return m_fadeTime < FADE_SECONDS; }

    IWmmIcon* AsIcon() override { return this; }
    float GetFade() const override { return m_fade; }
    void Advance(float seconds) override;
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return m_position; }
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    static constexpr float FADE_SECONDS = 0.25f;
    uint32_t m_imageFileId;
    Coord2f m_position;
    float m_fade = 0.0f;
    float m_fadeStart = 0.0f;
    float m_fadeTarget = 0.0f;
    float m_fadeTime = FADE_SECONDS;  // no fade runs
};
