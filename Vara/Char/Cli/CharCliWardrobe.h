#pragma once
// A character's wardrobe: which armor skins, outfits and glider skins the
// account has unlocked (CUnlockBits over the record's data id), the equipped
// outfit with its four dyes and hidden flag, the equipped glider skin with
// its four dyes, and the equipped mail carrier. It answers the wardrobe
// panels, works out the material of each colour channel of an outfit skin
// (team colours, outfit dyes, the skin's own dyes), and sends the equip and
// dye requests only when their test passes; the state changes only when the
// server's message arrives. Records are named by their data id (0: none).

#include <cstdint>

#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliUnlockBits.h"

namespace CharClient {

class CCharacter;
class CWardrobeMgr;

constexpr uint32_t CONTENT_TYPE_SKIN_DEF = 5;
constexpr uint32_t CONTENT_TYPE_GLIDER_SKIN_DEF = 17;
constexpr uint32_t CONTENT_TYPE_MAIL_CARRIER_DEF = 29;
constexpr uint32_t CONTENT_TYPE_OUTFIT_DEF = 36;
constexpr unsigned WARDROBE_COLOR_SLOTS = 4;
constexpr unsigned WARDROBE_CURRENT_RECORD_BYTES = 16;
// A skin with this flag cannot be chosen; an outfit with this one is not
// available even when unlocked.
constexpr uint32_t SKIN_FLAG_NOT_SELECTABLE = 0x8;
constexpr uint32_t OUTFIT_FLAG_UNAVAILABLE = 0x4;
// GetSkinMaterials' flags.
constexpr uint32_t WARDROBE_MATERIALS_NO_OUTFIT_DYES = 0x1;
constexpr uint32_t WARDROBE_MATERIALS_NO_TEAM_COLORS = 0x2;
// The interface's team-colour option.
constexpr uint32_t WARDROBE_TEAM_COLORS_BY_MAP = 1;
constexpr uint32_t WARDROBE_TEAM_COLORS_OFF = 2;

struct WardrobeSkinDef {
    uint32_t id;
    bool armor;  // only armor skins take part in outfits and materials
    uint32_t equipSlot;
    uint32_t flags;
    uint32_t compositeToken;  // 0: no composite record
    uint32_t defaultDyes[WARDROBE_COLOR_SLOTS];
};

struct WardrobeOutfitDef {
    uint32_t id;
    uint32_t flags;
    const uint32_t* skins;  // skin data ids
    uint32_t skinCount;
};

// A colour channel's material; a channel without a dye has NoDye().
struct WardrobeMaterial {
    float values[5];
    static WardrobeMaterial NoDye() { return {{0.0f, 1.0f, 0.0f, 1.0f, 1.0f}}; }
};

struct WardrobeDyeDef {
    uint32_t id;
    // The dye's material for channel modes 0, 1 and 2.
    WardrobeMaterial variants[3];
};

// Where the controlled character is, for team colours.
enum EWardrobeMapKind : uint32_t { WARDROBE_MAP_OTHER, WARDROBE_MAP_WVW, WARDROBE_MAP_GAME_MODE };

// The wardrobe's records and the world it reads (the game's content and
// interface install theirs, tools and tests their own). The default has
// glider skins and mail carriers of the content database and nothing else.
class IWardrobeContent {
public:
    virtual bool FindSkin(uint32_t skinId, WardrobeSkinDef* out) = 0;
    virtual const WardrobeOutfitDef* FindOutfit(uint32_t outfitId) = 0;
    virtual bool HasGliderSkin(uint32_t gliderSkinId) = 0;
    virtual bool HasMailCarrier(uint32_t mailCarrierId) = 0;
    // The mail carrier record after the id (0 first); 0 at the end.
    virtual uint32_t NextMailCarrier(uint32_t mailCarrierId) = 0;
    virtual const WardrobeDyeDef* FindDye(uint32_t dyeId) = 0;
    virtual uint32_t GetDefaultDye() = 0;
    virtual uint32_t GetDefaultGliderSkin() = 0;
    virtual uint32_t GetDefaultMailCarrier() = 0;
    // The controlled player's unlock records own the mail carrier.
    virtual bool IsMailCarrierUnlocked(uint32_t mailCarrierId) = 0;
    // The composite data's channel mode of a colour slot.
    virtual uint32_t GetChannelMode(uint32_t slot, uint32_t keyA, uint32_t keyB, uint32_t compositeToken) = 0;
    // The team-colour record's dye for the owner's team and slot; 0: none.
    virtual uint32_t GetTeamColorDye(const CCharacter* owner, uint32_t slot) = 0;
    virtual uint32_t GetTeamColorOption() = 0;
    virtual EWardrobeMapKind GetMapKind() = 0;
    // Whether a controlled character exists and, on a WvW map, whether its
    // and the owner's team indices pass the WvW team test; elsewhere its
    // attitude toward the owner's agent.
    virtual bool HasControlledCharacter() = 0;
    virtual bool IsWvwTeamMatch(const CCharacter* owner) = 0;
    virtual uint32_t GetAttitudeToward(const CCharacter* owner) = 0;

protected:
    ~IWardrobeContent() = default;
};
void CharSetWardrobeContent(IWardrobeContent* content);
// The character's destructor frees its wardrobe here.
void CharWardrobeMgrDestroy(CWardrobeMgr* wardrobe);
IWardrobeContent& CharWardrobeContent();

class IWardrobeMgrNotify {
public:
    virtual void OnSkinsReplaced(CWardrobeMgr*) {}
    virtual void OnSkinUnlocked(CWardrobeMgr*, uint32_t skinId) { (void)skinId; }
    // Listeners unregister here.
    virtual void OnWardrobeMgrDestroyed(CWardrobeMgr*) {}
    virtual void OnGliderDyesChanged(CWardrobeMgr*) {}
    virtual void OnGliderSkinEquipped(CWardrobeMgr*, uint32_t gliderSkinId) { (void)gliderSkinId; }
    virtual void OnGliderSkinsReplaced(CWardrobeMgr*) {}
    virtual void OnGliderSkinUnlocked(CWardrobeMgr*, uint32_t gliderSkinId) { (void)gliderSkinId; }
    virtual void OnMailCarrierEquipped(CWardrobeMgr*, uint32_t mailCarrierId) { (void)mailCarrierId; }
    virtual void OnOutfitUnlocked(CWardrobeMgr*, uint32_t outfitId) { (void)outfitId; }
    virtual void OnOutfitsReplaced(CWardrobeMgr*, CCharacter* owner) { (void)owner; }
    virtual void OnOutfitDyesChanged(CWardrobeMgr*) {}
    virtual void OnOutfitEquipped(CWardrobeMgr*, uint32_t outfitId) { (void)outfitId; }
    // replaced: another outfit takes its place (else it was taken off).
    virtual void OnOutfitUnequipped(CWardrobeMgr*, uint32_t previousOutfitId, bool replaced) {
        (void)previousOutfitId, (void)replaced;
    }
    virtual void OnOutfitHiddenChanged(CWardrobeMgr*, uint32_t outfitId, uint32_t hidden) {
        (void)outfitId, (void)hidden;
    }

protected:
    ~IWardrobeMgrNotify() = default;
};

class CWardrobeMgr {
public:
    explicit CWardrobeMgr(CCharacter* owner) : m_owner(owner) {}
    ~CWardrobeMgr();
    CWardrobeMgr(const CWardrobeMgr&) = delete;
    CWardrobeMgr& operator=(const CWardrobeMgr&) = delete;

    CCharacter* GetOwner() const { return m_owner; }

    // ---- Skins ----
    uint32_t GetNextUnlockedSkin(uint32_t skinId) const { return Next(m_skins, skinId); }
    uint32_t GetFirstUnlockedSkin() const { return Next(m_skins, UNLOCK_NONE); }
    bool IsSkinUnlocked(uint32_t skinId) const { return m_skins.Test(skinId); }
    bool IsSkinSelectable(uint32_t skinId) const;

    // ---- Outfits ----
    bool IsOutfitAvailable(uint32_t outfitId) const;
    uint32_t GetNextUnlockedOutfit(uint32_t outfitId) const { return Next(m_outfits, outfitId); }
    uint32_t GetFirstUnlockedOutfit() const { return Next(m_outfits, UNLOCK_NONE); }
    bool IsOutfitEquipped(uint32_t outfitId) const { return m_equippedOutfit && m_equippedOutfit == outfitId; }
    bool IsOutfitShown() const { return m_equippedOutfit && !m_outfitHidden; }
    uint32_t GetOutfitHidden() const { return m_outfitHidden; }
    bool IsOutfitUnlocked(uint32_t outfitId) const { return m_outfits.Test(outfitId); }
    // Once any outfit bit was seen, true for the rest of the process.
    bool HasAnyOutfit() const;
    uint32_t GetEquippedOutfit() const { return m_equippedOutfit; }
    // The equipped outfit's armor skin of the equip slot; 0 without one.
    uint32_t GetOutfitSkin(uint32_t equipSlot) const;
    // Each slot's dye; a slot whose id has no dye gets the default dye.
    void GetOutfitDyes(uint32_t (&dyes)[WARDROBE_COLOR_SLOTS]) const { DyesOf(m_outfitDyes, dyes); }
    const uint16_t* GetOutfitDyeIds() const { return m_outfitDyes; }
    // False (nothing written) for a skin that is no armor skin or has no
    // composite record, or a channel mode outside 0-2.
    bool GetSkinMaterials(uint32_t keyA, uint32_t keyB, uint32_t skinId, WardrobeMaterial* materials,
                          unsigned count, uint32_t flags) const;

    // ---- Gliders ----
    // The default glider skin is always unlocked.
    bool IsGliderSkinUnlocked(uint32_t gliderSkinId) const;
    bool HasAnyGliderSkin() const { return m_gliders.Any(); }
    uint32_t GetEquippedGliderSkin() const { return m_equippedGlider; }
    void GetGliderDyes(uint32_t (&dyes)[WARDROBE_COLOR_SLOTS]) const { DyesOf(m_gliderDyes, dyes); }
    const uint16_t* GetGliderDyeIds() const { return m_gliderDyes; }

    // ---- Mail carriers ----
    // The default mail carrier is always owned and is no other carrier.
    bool IsMailCarrierOwned(uint32_t mailCarrierId) const;
    bool HasOtherMailCarrier() const;
    uint32_t GetEquippedMailCarrier() const { return m_equippedMailCarrier; }

    const CUnlockBits& GetSkins() const { return m_skins; }
    const CUnlockBits& GetOutfits() const { return m_outfits; }
    const CUnlockBits& GetGliderSkins() const { return m_gliders; }
    // The 16 bytes the character hands over when its agent state 61 ends.
    uint8_t* GetCurrentRecord() { return m_current; }
    const uint8_t* GetCurrentRecord() const { return m_current; }

    // ---- Requests 50, 90, 106, 111, 108, 109 and 51; false: not sent ----
    bool EquipGliderSkin(uint32_t gliderSkinId);
    bool EquipMailCarrier(uint32_t mailCarrierId);
    bool EquipOutfit(uint32_t outfitId);
    bool UnequipOutfit();
    // Dye data ids, 0 for none; an id past 16 bits is refused (logged).
    bool SetOutfitDyes(const uint32_t (&dyes)[WARDROBE_COLOR_SLOTS]);
    bool SetOutfitHidden(uint32_t hidden);
    bool SetGliderDyes(const uint32_t (&dyes)[WARDROBE_COLOR_SLOTS]);

    // A second registration keeps the first.
    void RegisterNotify(IWardrobeMgrNotify* notify);
    void UnregisterNotify(IWardrobeMgrNotify* notify);

    // ---- The server's messages; false: refused (logged), nothing changed ----
    void SetEquippedGliderSkin(uint32_t gliderSkinId);             // 179
    void SetGliderDyesFromServer(const uint16_t (&dyes)[4]);       // 180
    bool UnlockGliderSkin(uint32_t gliderSkinId);                  // 181
    void ReplaceGliderSkins(const uint32_t* words, unsigned count);  // 182
    bool SetEquippedMailCarrier(uint32_t mailCarrierId);           // 256
    void SetOutfitDyesFromServer(const uint16_t (&dyes)[4]);       // 294, 295
    bool SetEquippedOutfit(uint32_t outfitId);                     // 296
    void ClearEquippedOutfit();                                    // 297
    void ReplaceOutfits(const uint32_t* words, unsigned count);    // 298
    bool UnlockOutfit(uint32_t outfitId);                          // 299
    void SetOutfitHiddenFromServer(uint32_t hidden);               // 300
    bool UnlockSkin(uint32_t skinId);                              // 463
    void ReplaceSkins(const uint32_t* words, unsigned count);      // 464

    // For tests: forgets the process-wide latches.
    static void ResetLatchesForTests();

private:
    // The next set bit after id (UNLOCK_NONE: from the start); 0 at the end.
    static uint32_t Next(const CUnlockBits& bits, uint32_t id);
    static void DyesOf(const uint16_t (&ids)[WARDROBE_COLOR_SLOTS], uint32_t (&dyes)[WARDROBE_COLOR_SLOTS]);
    bool TeamColorApplies() const;
    template <class R>
    bool SendDyes(uint16_t msgId, const uint16_t (&current)[4], const uint32_t (&dyes)[WARDROBE_COLOR_SLOTS]);

    CCharacter* m_owner;
    CUnlockBits m_skins{CONTENT_TYPE_SKIN_DEF};
    CUnlockBits m_outfits{CONTENT_TYPE_OUTFIT_DEF};
    CUnlockBits m_gliders{CONTENT_TYPE_GLIDER_SKIN_DEF};
    uint32_t m_equippedOutfit = 0;
    uint32_t m_equippedMailCarrier = 0;
    uint32_t m_equippedGlider = 0;
    uint16_t m_outfitDyes[WARDROBE_COLOR_SLOTS] = {};
    uint16_t m_gliderDyes[WARDROBE_COLOR_SLOTS] = {};
    uint32_t m_outfitHidden = 0;
    uint8_t m_current[WARDROBE_CURRENT_RECORD_BYTES] = {};
    TTagList<IWardrobeMgrNotify> m_notifyList;
};

}  // namespace CharClient
