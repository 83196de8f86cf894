#pragma once
// The account's dye, minipet and PvP hero unlocks of a player: which record
// of each kind is unlocked (CUnlockBits over the record's data id), which
// unlocked record follows another, the summoned minipet with the server's
// minipet option, and the selected PvP hero. The server's messages for the
// controlled player fill them; requests go out only when their Can test
// passes. Records are named by their data id (0: none).

#include <cstdint>

#include "Engine/Text/TextFormat.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliUnlockBits.h"

namespace CharClient {

class CCharacter;
class CDyeMgr;
class CMinipetCollection;
class CPlayer;
class CPvpHeroCollection;

constexpr uint32_t CONTENT_TYPE_DYE_DEF = 8;
constexpr uint32_t CONTENT_TYPE_MINIPET_DEF = 33;
constexpr uint32_t CONTENT_TYPE_PVP_HERO = 41;
// CanSummonMinipet's reason for a locked minipet.
constexpr uint32_t MINIPET_REASON_LOCKED = 8;
// The hero panel's status lines and the two joints between them.
constexpr uint32_t HERO_TEXT_LOCKED = 265689;
constexpr uint32_t HERO_TEXT_UNLOCKED = 265695;
constexpr uint32_t HERO_TEXT_UNLOCK_HINT = 633995;
constexpr uint32_t HERO_TEXT_GROUP_MEMBER = 582930;
constexpr uint32_t HERO_TEXT_BASE_NOT_OWNED = 586374;
constexpr uint32_t HERO_TEXT_JOIN_SAME_LINE = 49785;
constexpr uint32_t HERO_TEXT_JOIN_NEXT_LINE = 49801;

// Whether a record of the type and data id exists in the content; the
// default asks the content database, tools and tests install their own.
using CharCollectionContentCheck = bool (*)(uint32_t contentType, uint32_t id);
bool CharCollectionContentHas(uint32_t contentType, uint32_t id);
void CharCollectionSetContentCheck(CharCollectionContentCheck check);

// What the game knows of the PvP match and heroes beyond this model: whether
// a match runs, whether hero changes are blocked now and the group of a
// hero (its base hero; 0 for a hero of no group). The default has no match,
// blocks nothing and has no groups.
class IPvpGameRules {
public:
    virtual bool IsMatchRunning() const { return false; }
    virtual bool IsHeroChangeBlocked() const = 0;
    virtual uint32_t GetHeroGroupBase(uint32_t heroId) const = 0;

protected:
    ~IPvpGameRules() = default;
};
void CharSetPvpGameRules(const IPvpGameRules* rules);
const IPvpGameRules& CharPvpGameRules();

// The chat lines the progression managers add (a coded text by its id on a
// chat channel with a display type); the chat context installs itself,
// without it the lines are left out.
class ICharChatLines {
public:
    virtual void AddMessage(uint32_t textId, uint32_t channel, uint32_t displayType) = 0;
    // A line of coded text on a channel (debug lines).
    virtual void AddText(uint32_t channel, TextCoded text) { (void)channel, (void)text; }

protected:
    ~ICharChatLines() = default;
};
void CharSetChatLines(ICharChatLines* lines);
void CharChatAddMessage(uint32_t textId, uint32_t channel, uint32_t displayType);
void CharChatAddText(uint32_t channel, TextCoded text);

class IDyeMgrNotify {
public:
    virtual void OnDyesReplaced(CCharacter* ownedCharacter) { (void)ownedCharacter; }
    virtual void OnDyeRemoved(uint32_t dyeId) { (void)dyeId; }
    virtual void OnDyeUnlocked(uint32_t dyeId) { (void)dyeId; }
    // Listeners unregister here.
    virtual void OnDyeMgrDestroyed(CDyeMgr* manager) { (void)manager; }

protected:
    ~IDyeMgrNotify() = default;
};

class CDyeMgr {
public:
    explicit CDyeMgr(CPlayer* player) : m_player(player) {}
    ~CDyeMgr();
    CDyeMgr(const CDyeMgr&) = delete;
    CDyeMgr& operator=(const CDyeMgr&) = delete;

    // The next unlocked dye after the id that the content has; 0 at the end.
    uint32_t NextUnlockedDye(uint32_t dyeId) const;
    uint32_t FirstUnlockedDye() const;
    bool IsDyeUnlocked(uint32_t dyeId) const { return m_unlocks.Test(dyeId); }
    const CUnlockBits& GetUnlocks() const { return m_unlocks; }
    void RegisterNotify(IDyeMgrNotify* notify);
    void UnregisterNotify(IDyeMgrNotify* notify);

    // Messages 170, 171 and 172; false: refused (logged).
    void RemoveDye(uint32_t dyeId);
    void ReplaceDyes(const uint32_t* words, unsigned count);
    bool UnlockDye(uint32_t dyeId);

private:
    CPlayer* m_player;
    CUnlockBits m_unlocks{CONTENT_TYPE_DYE_DEF};
    TTagList<IDyeMgrNotify> m_notify;
};

class IMinipetCollectionNotify {
public:
    virtual void OnMinipetsReplaced(CMinipetCollection*) {}
    virtual void OnMinipetUnlocked(CMinipetCollection*, uint32_t minipetId) { (void)minipetId; }
    virtual void OnMinipetSummoned(CMinipetCollection*, uint32_t minipetId) { (void)minipetId; }
    virtual void OnMinipetOptionChanged(CMinipetCollection*, bool value) { (void)value; }
    // Listeners unregister here.
    virtual void OnMinipetCollectionDestroyed(CMinipetCollection*) {}

protected:
    ~IMinipetCollectionNotify() = default;
};

class CMinipetCollection {
public:
    CMinipetCollection() = default;
    ~CMinipetCollection();
    CMinipetCollection(const CMinipetCollection&) = delete;
    CMinipetCollection& operator=(const CMinipetCollection&) = delete;

    // reasons (optional): MINIPET_REASON_LOCKED for a locked minipet, else 0.
    bool CanSummonMinipet(uint32_t minipetId, uint32_t* reasons = nullptr) const;
    uint32_t NextUnlockedMinipet(uint32_t minipetId) const;
    uint32_t FirstUnlockedMinipet() const;
    uint32_t GetSummonedMinipet() const { return m_summoned; }
    bool IsMinipetUnlocked(uint32_t minipetId) const { return m_unlocks.Test(minipetId); }
    bool GetMinipetOption() const { return (m_flags & OPTION_FLAG) != 0; }
    // Once any minipet bit was seen, true for the rest of the process.
    static bool HasAnyMinipet();
    const CUnlockBits& GetUnlocks() const { return m_unlocks; }

    // Requests 98, 99 and 100; false: not sent.
    bool SummonMinipet(uint32_t minipetId);
    bool DismissMinipet();
    bool SetMinipetOption(bool value);
    void RegisterNotify(IMinipetCollectionNotify* notify);
    void UnregisterNotify(IMinipetCollectionNotify* notify);

    // Messages 264, 265, 270 and 271; false: refused (logged).
    void SetOptionFromServer(bool value);
    bool SetSummoned(uint32_t minipetId);
    bool UnlockMinipet(uint32_t minipetId);
    void ReplaceMinipets(const uint32_t* words, unsigned count);

    // For tests: forgets the process-wide latch.
    static void ResetLatchForTests();

private:
    static constexpr uint32_t OPTION_FLAG = 0x4;
    void Latch() const;

    CUnlockBits m_unlocks{CONTENT_TYPE_MINIPET_DEF};
    uint32_t m_summoned = 0;
    uint32_t m_flags = 0;
    TTagList<IMinipetCollectionNotify> m_notify;
};

class IPvpHeroCollectionNotify {
public:
    virtual void OnHeroUnlocked(CPvpHeroCollection*, uint32_t heroId) { (void)heroId; }
    virtual void OnHeroSelected(CPvpHeroCollection*, uint32_t heroId) { (void)heroId; }
    virtual void OnHeroesReplaced(CPvpHeroCollection*) {}
    // Listeners unregister here.
    virtual void OnPvpHeroCollectionDestroyed(CPvpHeroCollection*) {}

protected:
    ~IPvpHeroCollectionNotify() = default;
};

class CPvpHeroCollection {
public:
    explicit CPvpHeroCollection(CPlayer* player) : m_player(player) {}
    ~CPvpHeroCollection();
    CPvpHeroCollection(const CPvpHeroCollection&) = delete;
    CPvpHeroCollection& operator=(const CPvpHeroCollection&) = delete;

    // Not while hero changes are blocked or the owned character has its
    // state 0x20; a hero of a group needs the group's base hero unlocked.
    bool CanSelectHero(uint32_t heroId) const;
    uint32_t GetSelectedHero() const { return m_selected; }
    // A hero of no group and a group's base hero are always unlocked.
    bool IsHeroUnlocked(uint32_t heroId) const;
    const CUnlockBits& GetUnlocks() const { return m_unlocks; }
    // The hero panel's status of a hero: locked (with how to unlock it) or
    // unlocked, a group member's note, and for a group's base hero whether
    // the account owns it itself. A hero of no group is simply unlocked.
    TextCoded GetHeroStatusText(uint32_t heroId) const;
    // Request 122; false: not sent.
    bool SelectHero(uint32_t heroId);
    void RegisterNotify(IPvpHeroCollectionNotify* notify);
    void UnregisterNotify(IPvpHeroCollectionNotify* notify);

    // Messages 382, 383 and 384; false: refused (logged).
    bool SetSelected(uint32_t heroId);
    void ReplaceHeroes(const uint32_t* words, unsigned count);
    bool UnlockHero(uint32_t heroId);

private:
    CPlayer* m_player;
    CUnlockBits m_unlocks{CONTENT_TYPE_PVP_HERO};
    uint32_t m_selected = 0;
    TTagList<IPvpHeroCollectionNotify> m_notify;
};

}  // namespace CharClient
