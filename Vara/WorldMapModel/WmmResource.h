#pragma once
// The world-map items of gathering: a resource node (a gadget where the
// player gathers: its gathering icon, hidden with its arrows while the
// controlled character cannot gather it) and a resource shrine (a point of
// interest in one of four appearances by its state and the map's mode,
// faded on other floors by its own floor rule). Both keep a floor arrow per
// renderer. Client context thread only.

#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmIconItem.h"

class WmmResourceNode final : public WmmIconItem {
public:
    static constexpr uint32_t GATHERING_TYPES = 3;
    static constexpr uint32_t TEXTURES[GATHERING_TYPES] = {198614, 198615, 198616};
    static constexpr uint32_t RESTRICTION_GATHER = 16;
    static constexpr float ICON_SIZE = 32.0f;

    WmmResourceNode(IWmmGame* game, const void* node, const WmmResourceNodeInfo& info);

    const void* GetNode() const { return m_node; }
    // The icon file (0: none: a gather type past the table without a file of its own).
    uint32_t GetIconFileId() const;
    bool IsActive() const;
    // The gadget, its loot or the controlled character's core stats changed.
    void UpdateActive();

    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return {m_info.position.x, m_info.position.y}; }
    float GetRotation(const IWmmRenderer* renderer) const override;
    Coord2f GetSize(const IWmmRenderer*) const override { return {ICON_SIZE, ICON_SIZE}; }

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;
    bool ArrowShown() const override { return IsActive(); }

private:
    int32_t GetArrowFloor() const override { return m_floor; }
    bool IsOnCurrentMap() const override { return true; }
    uint32_t GetHeightRelation() const override { return m_game->GetHeightRelation(m_info.position); }

    const void* m_node;
    WmmResourceNodeInfo m_info;
    int32_t m_floor;
};

class WmmResShrine final : public WmmIconItem {
public:
    enum Art : uint32_t { ART_NORMAL, ART_UNAVAILABLE, ART_HIDDEN, ART_HIGHLIGHTED };
    static constexpr uint32_t TEXTURES[4] = {198636, 129728, 0, 198637};
    static constexpr uint32_t DEF_FLAG_GUILD_UNLOCK = 0x800000;
    static constexpr float ICON_SIZE = 64.0f;

    WmmResShrine(IWmmGame* game, const void* shrine);

    const void* GetShrine() const { return m_shrine; }
    // The shrine's point of interest lies on the current map.
    bool IsOfCurrentMap() const { return m_ofCurrentMap; }
    uint32_t GetArt() const { return m_art; }
    void SetHighlighted(bool on);
    // The shrine record, the controlled character or its mode changed.
    void Update();
    // Its floor opacity for a floor shown (before the transition's blend).
    float ShrineFloorAlpha(int32_t floor) const;

    WmmCoordMode GetCoordMode() const override { return m_coordMode; }
    Coord2f GetPosition() const override;
    float GetRotation(const IWmmRenderer* renderer) const override;
    float GetIconScale(const IWmmRenderer* renderer) const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override;
    float GetFloorAlpha(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    uint32_t ComputeArt() const;
    int32_t GetArrowFloor() const override { return m_info.floor; }
    bool IsOnCurrentMap() const override { return m_coordMode == WORLD_MAP_COORD_MAP; }
    uint32_t GetHeightRelation() const override { return m_game->GetHeightRelation(m_info.position); }

    const void* m_shrine;
    WmmShrineInfo m_info;
    WmmCoordMode m_coordMode = WORLD_MAP_COORD_CONTINENT;
    bool m_ofCurrentMap = false;
    uint32_t m_art = ART_NORMAL;
    bool m_highlighted = false;
    // Where a shrine on another map stands on the continent: not known yet.
    Coord2f m_continentPosition;
};
