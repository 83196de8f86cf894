#pragma once
// One objective of a WvW map: its type's icon in the owning team's colour,
// on every floor, with two badges per renderer: the claimable's state above
// the icon and, while a guild holds the claim, the guild badge at its lower
// right. A renderer may turn the objective and highlight it (drawn 1.2 times
// larger; the badges follow). The game link tells the item when the owner
// or the claimable changes. Client context thread only.

#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmModel.h"

enum : uint32_t {
    WMM_TEXTURE_WVW_STATE_0 = 17621958,  // state values 0 to 3 in order
    WMM_TEXTURE_WVW_GUILD_OWN = 17608746,
    WMM_TEXTURE_WVW_GUILD_OTHER = 17608747,
    WMM_TEXTURE_WVW_GUILD_TOLMERIN = 17696130,
    // The solid-colour material of 0x00000000: nothing shows.
    WMM_TEXTURE_TRANSPARENT = 0,
};

class WmmWvwObjective;

// A badge of one renderer.
class WmmWvwBadge final : public IWmmRenderable {
public:
    enum Kind { STATE, GUILD };
    WmmWvwBadge(WmmWvwObjective* owner, IWmmRenderer* renderer, Kind kind);
    ~WmmWvwBadge();
    WmmWvwBadge(const WmmWvwBadge&) = delete;
    WmmWvwBadge& operator=(const WmmWvwBadge&) = delete;
    void Refresh();
    bool IsAdded() const { return m_added; }
    uint32_t GetTexture() const { return m_model->GetTextureFileId(); }

    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_CONTINENT; }
    CWmmQuad* GetRendererModel(const IWmmRenderer*) const override { return m_model; }
    Coord2f GetPosition() const override;
    float GetRotation(const IWmmRenderer* renderer) const override;
    float GetIconScale(const IWmmRenderer* renderer) const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

private:
    // Whether the badge shows, and its texture.
    bool Choose(uint32_t* texture) const;

    bool m_added = false;
    CWmmQuad* m_model;
    WmmWvwObjective* m_owner;
    IWmmRenderer* m_renderer;
    Kind m_kind;
};

class WmmWvwObjective final : public WmmModel, public IWmmIcon {
public:
    WmmWvwObjective(IWmmGame* game, const WmmWvwObjectiveRef& objective);
    ~WmmWvwObjective() override;

    const WmmWvwObjectiveRef& GetObjective() const { return m_objective; }
    IWmmGame* GetGame() const { return m_game; }
    void SetHighlighted(IWmmRenderer* renderer, bool highlighted);
    const WmmWvwBadge* GetBadge(const IWmmRenderer* renderer, WmmWvwBadge::Kind kind) const;
    // What the game link forwards.
    void OnOwnerChanged();      // every model takes the team colour
    void OnClaimableChanged();  // state badges
    void OnClaimChanged();      // guild badges (the player's guild too)

    IWmmIcon* AsIcon() override { return this; }
    void OnShown(IWmmRenderer* renderer) override;
    void OnRendererRemoved(IWmmRenderer* renderer) override;
    void OnRendererAdded(IWmmRenderer* renderer, uint32_t sortKey, float rotation) override;
    void SetRotation(IWmmRenderer* renderer, float rotation) override;
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_CONTINENT; }
    Coord2f GetPosition() const override;
    float GetRotation(const IWmmRenderer* renderer) const override;
    float GetIconScale(const IWmmRenderer* renderer) const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    struct PerRenderer {
        IWmmRenderer* renderer;
        float rotation;  // stored negated
        WmmWvwBadge* guild;
        WmmWvwBadge* state;
        uint32_t flags;  // bit 0: highlighted
    };
    PerRenderer* Find(const IWmmRenderer* renderer) const;
    void RefreshTeamColor(CWmmQuad* model);

    IWmmGame* m_game;
    WmmWvwObjectiveRef m_objective;
    TArray<PerRenderer> m_renderers{8};
};
