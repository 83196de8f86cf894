#pragma once
// The entrance markers of the player's story instances: one primary marker
// at the entrance of the active quest's current step, and one marker per
// entrance of the other steps of the active storyline. The markers stand
// on the map as position markers of the marker context. A marker is hidden
// while the player's level is below its quest's, and storyline markers are
// hidden near the primary marker. The server may also place the primary
// marker itself (message 683).
//
// What the quests say comes through IEntranceQuests, which the character's
// quest manager fills in; it also tells the entrance when the active quest
// or the character's level changes.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Instance/InsCliWorld.h"

namespace MarkerClient {
class CMarker;
struct MarkerDef;
}  // namespace MarkerClient

namespace InstanceClient {

class IEntranceQuests {
public:
    // The controlled character's quest manager exists.
    virtual bool HasQuestManager() { return false; }
    // The active quest (a quest record) and its current step; null: none.
    virtual const void* GetActiveQuest() { return nullptr; }
    virtual bool GetActiveStep(uint32_t* step) { (void)step; return false; }
    // The storyline of a quest record, the manager's active storyline and
    // whether the manager reports progress in it.
    virtual const void* GetStoryline(const void* quest) { (void)quest; return nullptr; }
    virtual const void* GetActiveStoryline() { return nullptr; }
    virtual bool HasStorylineProgress() { return false; }
    // A storyline's quests and a quest's steps, in order.
    virtual unsigned GetStorylineQuestCount(const void* storyline) { (void)storyline; return 0; }
    virtual const void* GetStorylineQuest(const void* storyline, unsigned index) {
        (void)storyline, (void)index;
        return nullptr;
    }
    virtual unsigned GetStepCount(const void* quest) { (void)quest; return 0; }
    virtual uint32_t GetQuestLevel(const void* quest) { (void)quest; return 0; }
    // The connection point of a quest's step (where its instance is
    // entered); false when it has none.
    virtual bool FindConnectionPoint(const void* quest, uint32_t step, InsPosition* out) {
        (void)quest, (void)step, (void)out;
        return false;
    }
    // The marker definitions of the two marker kinds (the content's fixed
    // records); null: the content lacks it, and nothing is shown.
    virtual const MarkerClient::MarkerDef* GetMarkerDef(bool storyline) { (void)storyline; return nullptr; }

protected:
    ~IEntranceQuests() = default;
};
// Null restores the one that knows no quests.
void InstanceClientSetEntranceQuests(IEntranceQuests* quests);

class CEntranceMarker {
public:
    enum : uint32_t {
        FLAG_POSITION = 0x1,
        FLAG_STORYLINE = 0x2,
        FLAG_NEAR_PRIMARY = 0x4,
        FLAG_LEVEL_LOW = 0x8,
    };

    CEntranceMarker() { Reset(); }
    ~CEntranceMarker() { Reset(); }
    CEntranceMarker(const CEntranceMarker&) = delete;
    CEntranceMarker& operator=(const CEntranceMarker&) = delete;

    void Reset();
    void Show();
    void Hide();
    void CheckLevel();
    void SetQuest(const void* quest, uint32_t step, bool storyline);
    void SetPosition(const InsPosition& at);
    void SetFlag(uint32_t flag, bool on) { m_flags = on ? m_flags | flag : m_flags & ~flag; }

    const void* GetQuest() const { return m_quest; }
    uint32_t GetStep() const { return m_step; }
    uint32_t GetFlags() const { return m_flags; }
    const InsPosition& GetPosition() const { return m_position; }
    bool IsListeningToLevel() const { return m_listening; }
    // The marker shown, or null.
    MarkerClient::CMarker* GetShown() const;

private:
    const void* m_quest = nullptr;
    uint32_t m_step = 0;
    bool m_hasStep = false;
    const MarkerClient::MarkerDef* m_def = nullptr;
    InsPosition m_position;
    MarkerClient::CMarker* m_marker = nullptr;
    uint32_t m_markerResets = 0;  // the marker context's reset count when it was made
    uint32_t m_flags = 0;
    bool m_listening = false;
};

class CEntrance {
public:
    CEntrance() = default;
    ~CEntrance();
    CEntrance(const CEntrance&) = delete;
    CEntrance& operator=(const CEntrance&) = delete;

    // At map entry: the markers are made again from the quests; with the
    // instance flag 0 only the primary marker is prepared, for message 683.
    void Refresh(bool serverPlaced);
    void Reset();
    // Message 683.
    void PlacePrimary(const InsPosition& at);

    // The quest manager's notifications.
    void OnActiveQuestReplaced();
    void OnActiveQuestChanged();
    void OnQuestManagerGone();
    void OnLevelChanged();

    const CEntranceMarker& GetPrimary() const { return m_primary; }
    unsigned GetStorylineMarkerCount() const { return m_storyline.Count(); }
    const CEntranceMarker& GetStorylineMarker(unsigned index) const { return *m_storyline[index]; }

private:
    void UpdatePrimary();
    void RebuildStoryline();
    void ProximityPass();
    void FreeStoryline();

    CEntranceMarker m_primary;
    TArray<CEntranceMarker*> m_storyline{64};
    bool m_listening = false;
    const void* m_activeQuest = nullptr;
    const void* m_activeStoryline = nullptr;
};

}  // namespace InstanceClient
