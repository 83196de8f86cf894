#pragma once
// The world-map item of another player whom the local player follows on
// the map (a party, squad or guild member), perhaps on another map of the
// region. The model polls it once a second: whether it may be shown, its
// relation icon, and the floor it stands on, looked up again only once it
// has moved 60 units. Client context thread only.

#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmModel.h"

class WmmTrackedPlayer final : public WmmModel, public IWmmIcon {
public:
    static constexpr uint32_t POLL_MS = 1000;
    // Squared: a move shorter than 60 units keeps the floor.
    static constexpr float FLOOR_STEP_SQ = 3600.0f;
    enum : uint32_t {
        FLAG_SHOWN = 0x1,
        FLAG_POSITION_KNOWN = 0x2,
        FLAG_LOCAL_ID = 0x4,
        FLAG_SQUAD = 0x8,
        FLAG_MEMBER = 0x10,
        FLAG_SQUAD_FIRST = 0x20,
    };

    WmmTrackedPlayer(IWmmGame* game, const void* player);

    const void* GetPlayer() const { return m_player; }
    uint32_t GetPlayerFlags() const { return m_playerFlags; }
    int32_t GetListedFloor() const { return m_floor; }
    // How often the position's zone was taken (tests read it).
    unsigned GetFloorLookups() const { return m_floorLookups; }
    uint32_t GetIconFileId() const;
    // Shown now (the poll found it trackable and related).
    bool IsShown() const { return (m_playerFlags & FLAG_SHOWN) != 0; }
    // On the current map as the last poll found it.
    bool IsOnCurrentMap() const { return m_exists && m_info.onCurrentMap; }
    // The player's name (null: gone); valid until the next call into the game.
    const char16_t* GetName() const { return m_game->GetTrackedPlayerName(m_player); }
    bool IsTrackable() const;
    // The poll: shown or not, and the floor it stands on.
    void UpdatePosition();
    // Flags again, icons rebuilt, position polled.
    void Refresh();

    uint32_t GetFilterCategory() const override;
    IWmmIcon* AsIcon() override { return this; }
    float GetFade() const override;
    WmmCoordMode GetCoordMode() const override;
    Coord2f GetPosition() const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    void UpdateFlags();
    void MoveToFloor(int32_t floor);

    IWmmGame* m_game;
    const void* m_player;
    bool m_exists = false;
    WmmTrackedPlayerInfo m_info;
    uint32_t m_playerFlags = 0;
    int32_t m_floor = 0;
    bool m_hasLast = false;
    Coord3f m_last{};
    uint64_t m_lastKey = ~0ull;
    unsigned m_floorLookups = 0;
};
