#pragma once
// A character on the world map and the minimap: an arrow that turns with the
// controlled character's facing, a small dot coloured by attitude for the
// others. Other characters' floors are polled once a second and recomputed
// only after 60 units of movement into another zone; the controlled
// character's floor follows the map layout's floor changes (the context
// forwards them).

#include "Engine/Agent/AgTimer.h"
#include "Vara/WorldMapModel/WmmModel.h"

class IWmmGame;
class WmmContext;

// Icon textures (file ids of the material cache).
enum : uint32_t {
    WMM_TEXTURE_AGENT_CONTROLLED = 197417,
    WMM_TEXTURE_AGENT_ATTITUDE_0 = 198618,
    WMM_TEXTURE_AGENT_ATTITUDE_1 = 129915,
    WMM_TEXTURE_AGENT_ATTITUDE_2 = 198619,
    WMM_TEXTURE_AGENT_OWNED = 198621,
};

class WmmAgent final : public WmmModel, public IWmmIcon, private CAgentTimerSet {
public:
    WmmAgent(WmmContext* context, IWmmGame* game, uint32_t agentId);
    ~WmmAgent() override;

    uint32_t GetAgentId() const { return m_agentId; }
    bool IsControlled() const { return (m_flags & FLAG_CONTROLLED) != 0; }
    int32_t GetFloor() const { return m_floor; }
    // (Re)arms the expiry of a temporarily shown item.
    void ArmExpiry(uint32_t ms) { Add(TIMER_EXPIRY, ms, nullptr); }
    bool HasExpiry() const { return Contains(TIMER_EXPIRY); }
    uint32_t GetExpiryRemaining() const { return GetRemaining(TIMER_EXPIRY); }
    // The map layout's floor changed (controlled character only).
    void OnFloorChanged();
    // The texture the item's quad takes.
    uint32_t GetTextureFileId() const;

    IWmmIcon* AsIcon() override { return this; }
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override;
    float GetRotation(const IWmmRenderer* renderer) const override;
    float GetIconScale(const IWmmRenderer* renderer) const override;
    Coord2f GetSize(const IWmmRenderer* renderer) const override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    enum : uint32_t { TIMER_EXPIRY = 0, TIMER_POLL = 1 };
    enum : uint32_t { FLAG_CONTROLLED = 0x1 };
    void OnTimer(uint32_t key, ICallback* callback) override;
    void Poll();
    void MoveToFloor(int32_t floor);

    WmmContext* m_context;
    IWmmGame* m_game;
    uint32_t m_agentId;
    Coord3f m_lastPosition;
    int32_t m_floor;
    uint64_t m_floorKey = ~uint64_t{0};
    uint32_t m_flags = 0;
};
