#pragma once
// A player's PvP state while the server keeps the player in its PvP mode:
// two chosen records (an item and a PvP record), a chosen pair with a flag,
// a further record, four weapon upgrades (items) and the five-word rating
// block, as the server reports them. The player's changes are sent only
// when they differ and no match runs and the owned character is not in its
// locked state 0x20; otherwise a chat line says why. Records are named by
// their content id (0: none; an id the content lacks reads as none).

#include <cstdint>

#include "Services/TagList/TagList.h"

namespace CharClient {

class CPlayer;
class CPvpMgr;

constexpr uint32_t PVP_RATING_TYPES = 5;
constexpr uint32_t PVP_WEAPON_UPGRADE_SLOTS = 4;
constexpr uint32_t CONTENT_TYPE_PVP_CHOICE = 39;
// The chat lines of a refused change (channel 14, display type 8).
constexpr uint32_t PVP_TEXT_MATCH_RUNNING = 300351;
constexpr uint32_t PVP_TEXT_CHARACTER_LOCKED = 189329;

class IPvpNotify {
public:
    virtual void OnChoiceAChanged(CPvpMgr*, uint32_t recordId) { (void)recordId; }
    virtual void OnChoiceBChanged(CPvpMgr*, uint32_t recordId) { (void)recordId; }
    virtual void OnRecordCChanged(CPvpMgr*, uint32_t recordId) { (void)recordId; }
    virtual void OnPairChanged(CPvpMgr*, uint32_t firstId, uint32_t secondId, bool flag) {
        (void)firstId, (void)secondId, (void)flag;
    }
    virtual void OnRatingsChanged(CPvpMgr*) {}
    virtual void OnPvpEvent(CPvpMgr*) {}
    virtual void OnWeaponUpgradeChanged(CPvpMgr*, uint32_t index, uint32_t recordId) { (void)index, (void)recordId; }
    // The manager goes away: listeners unregister here.
    virtual void OnPvpMgrDestroyed(CPvpMgr*, CPlayer* owner) { (void)owner; }

protected:
    ~IPvpNotify() = default;
};

class CPvpMgr {
public:
    explicit CPvpMgr(CPlayer* owner) : m_owner(owner) {}
    ~CPvpMgr();
    CPvpMgr(const CPvpMgr&) = delete;
    CPvpMgr& operator=(const CPvpMgr&) = delete;

    uint32_t GetChoiceA() const { return m_choiceA; }
    uint32_t GetChoiceB() const { return m_choiceB; }
    uint32_t GetRecordC() const { return m_recordC; }
    uint32_t GetPairFirst() const { return m_pairFirst; }
    uint32_t GetPairSecond() const { return m_pairSecond; }
    bool GetPairFlag() const { return (m_flags & 1) != 0; }
    // 0 for a type at or beyond PVP_RATING_TYPES.
    uint32_t GetRating(uint32_t type) const { return type < PVP_RATING_TYPES ? m_ratings[type] : 0; }
    // 0 for an index at or beyond PVP_WEAPON_UPGRADE_SLOTS.
    uint32_t GetWeaponUpgrade(uint32_t index) const {
        return index < PVP_WEAPON_UPGRADE_SLOTS ? m_weaponUpgrades[index] : 0;
    }
    // Whether a change may be sent now; false adds the chat line of why.
    bool CanChange() const;

    // Requests 123-127; false: not sent.
    bool RequestChoiceA(uint32_t recordId);
    bool RequestChoiceB(uint32_t recordId);
    bool RequestWeaponUpgrade(uint32_t index, uint32_t recordId);
    bool RequestByGuid(const uint8_t (&guid)[16]);
    bool RequestPair(uint32_t firstId, bool flag);

    void RegisterNotify(IPvpNotify* notify);
    void UnregisterNotify(IPvpNotify* notify);

    // The server's messages.
    void SetChoiceA(uint32_t recordId);
    void SetChoiceB(uint32_t recordId);
    void SetRecordC(uint32_t recordId);
    void SetPair(uint32_t secondId, uint32_t firstId, bool flag);
    void SetRatings(const uint32_t (&ratings)[PVP_RATING_TYPES]);
    void RaiseEvent();
    // False (logged) for an index at or beyond PVP_WEAPON_UPGRADE_SLOTS.
    bool SetWeaponUpgrade(uint32_t index, uint32_t recordId);

private:
    CPlayer* m_owner;
    TTagList<IPvpNotify> m_notify;
    uint32_t m_choiceA = 0;
    uint32_t m_choiceB = 0;
    uint32_t m_pairSecond = 0;
    uint32_t m_recordC = 0;
    uint32_t m_ratings[PVP_RATING_TYPES] = {};
    uint32_t m_pairFirst = 0;
    uint32_t m_weaponUpgrades[PVP_WEAPON_UPGRADE_SLOTS] = {};
    uint8_t m_flags = 0;
};

}  // namespace CharClient
