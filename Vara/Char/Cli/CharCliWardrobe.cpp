// A character's wardrobe: skin, outfit and glider skin unlocks, what is
// equipped with its dyes, the colour channel materials of outfit skins and
// the equip and dye requests.

#include "Vara/Char/Cli/CharCliWardrobe.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliRequest.h"

namespace CharClient {

namespace {

// Glider skins and mail carriers are whatever the content database holds;
// the records the rest of the wardrobe reads come from the game's content.
class CDatabaseWardrobeContent final : public IWardrobeContent {
public:
    // A skin the content holds, without armour details.
    bool FindSkin(uint32_t id, WardrobeSkinDef* out) override {
        // Id 0 means no record, so it is refused before the database is asked.
        if (!id || !CharCollectionContentHas(CONTENT_TYPE_SKIN_DEF, id))
            return false;
        *out = WardrobeSkinDef{};
        // The other fields stay zero: armor is false and compositeToken is 0, so GetSkinMaterials
        // refuses every skin while this default content is installed.
        out->id = id;
        return true;
    }
    // Without outfit records, SetEquippedOutfit and UnlockOutfit refuse every id. ReplaceOutfits
    // still stores its words, as it does not look up records.
    const WardrobeOutfitDef* FindOutfit(uint32_t) override { return nullptr; }
    bool HasGliderSkin(uint32_t id) override { return id && CharCollectionContentHas(CONTENT_TYPE_GLIDER_SKIN_DEF, id); }
    bool HasMailCarrier(uint32_t id) override { return id && CharCollectionContentHas(CONTENT_TYPE_MAIL_CARRIER_DEF, id); }
    uint32_t NextMailCarrier(uint32_t) override { return 0; }
    const WardrobeDyeDef* FindDye(uint32_t) override { return nullptr; }
    uint32_t GetDefaultDye() override { return 0; }
    uint32_t GetDefaultGliderSkin() override { return 0; }
    uint32_t GetDefaultMailCarrier() override { return 0; }
    bool IsMailCarrierUnlocked(uint32_t) override { return false; }
    uint32_t GetChannelMode(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
    uint32_t GetTeamColorDye(const CCharacter*, uint32_t) override { return 0; }
    // With this answer TeamColorApplies returns false before it asks for the map, the team or the
    // attitude.
    uint32_t GetTeamColorOption() override { return WARDROBE_TEAM_COLORS_OFF; }
    EWardrobeMapKind GetMapKind() override { return WARDROBE_MAP_OTHER; }
    bool HasControlledCharacter() override { return false; }
    bool IsWvwTeamMatch(const CCharacter*) override { return false; }
    uint32_t GetAttitudeToward(const CCharacter*) override { return 0; }
};
CDatabaseWardrobeContent s_wardrobeDatabase;
// Never null, since CharSetWardrobeContent puts the database back for null; the code below uses it
// unchecked. The pointer is borrowed, so installed content must outlive its use.
IWardrobeContent* s_wardrobeContent = &s_wardrobeDatabase;

// Once set, for the life of the process.
bool s_wardrobeAnyOutfit = false;
// Both latches are shared by the wardrobes of all characters, not kept per manager.
bool s_wardrobeOtherCarrier = false;

// Request ids are 16-bit on the wire.
constexpr uint32_t WARDROBE_MAX_WORD = 0xFFFF;

}  // namespace

void CharSetWardrobeContent(IWardrobeContent* content) { s_wardrobeContent = content ? content : &s_wardrobeDatabase; }
IWardrobeContent& CharWardrobeContent() { return *s_wardrobeContent; }

// The wardrobe is made on first use, so callers always get a reference. CharWardrobeMgrDestroy is
// the matching release.
CWardrobeMgr& CCharacter::GetWardrobeMgr() {
    if (!m_wardrobeMgr)
        m_wardrobeMgr = MemNew<CWardrobeMgr>(MemCategoryGetCharClient(), this);
    return *m_wardrobeMgr;
}

void CharWardrobeMgrDestroy(CWardrobeMgr* wardrobe) { MemDelete(wardrobe); }

// Listeners are told while the members still exist, and they must unregister in that callback: the
// assert right after expects an empty list.
CWardrobeMgr::~CWardrobeMgr() {
    m_notifyList.Notify(&IWardrobeMgrNotify::OnWardrobeMgrDestroyed, this);
    ASSERTMSG(m_notifyList.IsEmpty(), "m_notifyList.IsEmpty()");
}

// The unlock sets are left alone, so a wardrobe that still holds an outfit bit sets the outfit
// latch again at its next HasAnyOutfit.
void CWardrobeMgr::ResetLatchesForTests() {
    s_wardrobeAnyOutfit = false;
    s_wardrobeOtherCarrier = false;
}

// Skips set bits whose record the content lacks, since Replace can store such ids, and turns
// UNLOCK_NONE into 0. With bits 3, 7 and 9 and no record for 7, the id after 3 is 9 and the one
// after 9 is 0. The test goes to the content collections, not to the installed IWardrobeContent.
uint32_t CWardrobeMgr::Next(const CUnlockBits& bits, uint32_t id) {
    for (uint32_t next = id == UNLOCK_NONE ? bits.First() : bits.Next(id); next != UNLOCK_NONE; next = bits.Next(next))
        if (CharCollectionContentHas(bits.GetContentType(), next))
            return next;
    return 0;
}

void CWardrobeMgr::DyesOf(const uint16_t (&ids)[WARDROBE_COLOR_SLOTS], uint32_t (&dyes)[WARDROBE_COLOR_SLOTS]) {
    for (unsigned i = 0; i < WARDROBE_COLOR_SLOTS; ++i)
        dyes[i] = ids[i] && s_wardrobeContent->FindDye(ids[i]) ? ids[i] : s_wardrobeContent->GetDefaultDye();
}

// ---- Queries ----

bool CWardrobeMgr::IsSkinSelectable(uint32_t skinId) const {
    WardrobeSkinDef skin{};
    // A skin without a record counts as selectable; only a record that carries the flag says no.
    return !s_wardrobeContent->FindSkin(skinId, &skin) || !(skin.flags & SKIN_FLAG_NOT_SELECTABLE);
}

bool CWardrobeMgr::IsOutfitAvailable(uint32_t outfitId) const {
    // A missing record does not make the outfit unavailable; the unlock bit then decides alone.
    const WardrobeOutfitDef* outfit = s_wardrobeContent->FindOutfit(outfitId);
    if (outfit && (outfit->flags & OUTFIT_FLAG_UNAVAILABLE))
        return false;
    return IsOutfitUnlocked(outfitId);
}

// The set is searched only until the latch is set. Losing the bits later, as through
// ReplaceOutfits with no words, does not turn the answer back to false.
bool CWardrobeMgr::HasAnyOutfit() const {
    if (!s_wardrobeAnyOutfit && m_outfits.Any())
        s_wardrobeAnyOutfit = true;
    return s_wardrobeAnyOutfit;
}

uint32_t CWardrobeMgr::GetOutfitSkin(uint32_t equipSlot) const {
    const WardrobeOutfitDef* outfit = m_equippedOutfit ? s_wardrobeContent->FindOutfit(m_equippedOutfit) : nullptr;
    // The first armor skin in the outfit's list that matches the slot wins. Skins without a record
    // and skins that are not armor are passed over, and a null outfit ends the loop at once.
    for (uint32_t i = 0; outfit && i < outfit->skinCount; ++i) {
        WardrobeSkinDef skin{};
        if (s_wardrobeContent->FindSkin(outfit->skins[i], &skin) && skin.armor && skin.equipSlot == equipSlot)
            return skin.id;
    }
    return 0;
}

bool CWardrobeMgr::IsGliderSkinUnlocked(uint32_t gliderSkinId) const {
    const uint32_t defaultSkin = s_wardrobeContent->GetDefaultGliderSkin();
    // A default of 0 means there is none, so it must not make glider skin 0 count as unlocked.
    return (defaultSkin && gliderSkinId == defaultSkin) || m_gliders.Test(gliderSkinId);
}

bool CWardrobeMgr::IsMailCarrierOwned(uint32_t mailCarrierId) const {
    const uint32_t defaultCarrier = s_wardrobeContent->GetDefaultMailCarrier();
    if (defaultCarrier && mailCarrierId == defaultCarrier)
        return true;
    return mailCarrierId && s_wardrobeContent->IsMailCarrierUnlocked(mailCarrierId);
}

// Only a positive answer is latched. While the answer is no, each call walks the carriers again,
// so a carrier unlocked later is found.
bool CWardrobeMgr::HasOtherMailCarrier() const {
    if (s_wardrobeOtherCarrier)
        return true;
    const uint32_t defaultCarrier = s_wardrobeContent->GetDefaultMailCarrier();
    for (uint32_t id = s_wardrobeContent->NextMailCarrier(0); id; id = s_wardrobeContent->NextMailCarrier(id))
        if (id != defaultCarrier && IsMailCarrierOwned(id))
            return s_wardrobeOtherCarrier = true;
    return false;
}

// Option 2 turns team colours off and option 1 lets the map decide; other values turn them on. By
// map, a WvW map needs a controlled character and a team match, a game mode map needs attitude 1,
// and other maps pass.
bool CWardrobeMgr::TeamColorApplies() const {
    switch (s_wardrobeContent->GetTeamColorOption()) {
    case WARDROBE_TEAM_COLORS_OFF: return false;
    case WARDROBE_TEAM_COLORS_BY_MAP:
        switch (s_wardrobeContent->GetMapKind()) {
        case WARDROBE_MAP_WVW: return s_wardrobeContent->HasControlledCharacter() && s_wardrobeContent->IsWvwTeamMatch(m_owner);
        case WARDROBE_MAP_GAME_MODE: return s_wardrobeContent->GetAttitudeToward(m_owner) == 1;
        default: return true;
        }
    default: return true;
    }
}

bool CWardrobeMgr::GetSkinMaterials(uint32_t keyA, uint32_t keyB, uint32_t skinId, WardrobeMaterial* materials,
                                    unsigned count, uint32_t flags) const {
    // The final copy writes all four slots whatever count says, so the caller's array must hold
    // four.
    ASSERTMSG(count == WARDROBE_COLOR_SLOTS, "colorCount == ConstItem::COLOR_SLOTS");
    WardrobeSkinDef skin{};
    // The skin comes from outside data: a wrong kind or a missing composite
    // record is refused, not asserted.
    DATA_CHECK(s_wardrobeContent->FindSkin(skinId, &skin) && skin.armor, false, "wardrobe: skin %u is no armor skin", skinId);
    DATA_CHECK(skin.compositeToken != 0, false, "wardrobe: skin %u has no composite record", skinId);
    // Worked out once, so all four slots of a call follow the same team-colour decision.
    const bool teamColors = !(flags & WARDROBE_MATERIALS_NO_TEAM_COLORS) && TeamColorApplies();
    // Results are gathered here because a later slot can still be refused; the caller's array is
    // then untouched.
    WardrobeMaterial out[WARDROBE_COLOR_SLOTS];
    for (uint32_t slot = 0; slot < WARDROBE_COLOR_SLOTS; ++slot) {
        const uint32_t mode = s_wardrobeContent->GetChannelMode(slot, keyA, keyB, skin.compositeToken);
        // The mode indexes the dye's three variants below, so it is checked before use.
        DATA_CHECK(mode <= 2, false, "wardrobe: skin %u slot %u has channel mode %u", skinId, slot, mode);
        const WardrobeDyeDef* dye = nullptr;
        // Dye sources are tried in order: team colour, outfit dye, the skin's own dye. A source
        // that names no dye, or one the content lacks, leaves dye null and the next is tried.
        if (teamColors)
            if (const uint32_t team = s_wardrobeContent->GetTeamColorDye(m_owner, slot))
                dye = s_wardrobeContent->FindDye(team);
        // An outfit dye equal to the default dye counts as undyed, so the skin's own colour shows.
        // With default dye 1, outfit dye 1 and skin dye 20, the slot takes dye 20; with outfit dye
        // 5 it takes dye 5.
        if (!dye && !(flags & WARDROBE_MATERIALS_NO_OUTFIT_DYES) && m_outfitDyes[slot] &&
            m_outfitDyes[slot] != s_wardrobeContent->GetDefaultDye())
            dye = s_wardrobeContent->FindDye(m_outfitDyes[slot]);
        if (!dye && skin.defaultDyes[slot])
            dye = s_wardrobeContent->FindDye(skin.defaultDyes[slot]);
        out[slot] = dye ? dye->variants[mode] : WardrobeMaterial::NoDye();
    }
    std::memcpy(materials, out, sizeof out);
    return true;
}

// ---- Requests ----

bool CWardrobeMgr::EquipGliderSkin(uint32_t gliderSkinId) {
    // The range test comes before the cast to 16 bits, which would turn 0x10005 into 5 and ask for
    // another skin. The equipped skin does not change here; SetEquippedGliderSkin does that when
    // the server answers.
    if (gliderSkinId > WARDROBE_MAX_WORD || !IsGliderSkinUnlocked(gliderSkinId))
        return false;
    return CharRequestSend(CharMsgCli50{50, static_cast<uint16_t>(gliderSkinId)});
}

bool CWardrobeMgr::EquipMailCarrier(uint32_t mailCarrierId) {
    if (mailCarrierId > WARDROBE_MAX_WORD || !IsMailCarrierOwned(mailCarrierId))
        return false;
    return CharRequestSend(CharMsgCli90{90, static_cast<uint16_t>(mailCarrierId)});
}

bool CWardrobeMgr::EquipOutfit(uint32_t outfitId) {
    // Goes through IsOutfitAvailable rather than the unlock bit alone, so an unlocked outfit
    // flagged unavailable is not requested.
    if (outfitId > WARDROBE_MAX_WORD || !IsOutfitAvailable(outfitId))
        return false;
    return CharRequestSend(CharMsgCli106{106, static_cast<uint16_t>(outfitId)});
}

// Without an equipped outfit nothing is sent and the answer is false.
bool CWardrobeMgr::UnequipOutfit() { return m_equippedOutfit && CharRequestSend(CharMsgCli111{111}); }

// R is the message record, built from the message id and four 16-bit dyes. The current dyes are
// those last stored from the server, so a request still on its way does not count.
template <class R>
bool CWardrobeMgr::SendDyes(uint16_t msgId, const uint16_t (&current)[4], const uint32_t (&dyes)[WARDROBE_COLOR_SLOTS]) {
    bool anyRequested = false, anyCurrent = false;
    for (unsigned i = 0; i < WARDROBE_COLOR_SLOTS; ++i) {
        // One dye out of range refuses the whole request. The largest id accepted is 65534, as
        // 65535 fails the test.
        DATA_CHECK(dyes[i] < WARDROBE_MAX_WORD, false, "wardrobe: dye %u does not fit request %u", dyes[i], msgId);
        anyRequested |= dyes[i] != 0;
        anyCurrent |= current[i] != 0;
    }
    // Taking off dyes that are not there asks nothing of the server.
    if (!anyRequested && !anyCurrent)
        return false;
    // Zeros are sent as they stand, so four zeros with a dye in place ask for its removal.
    return CharRequestSend(R{msgId, static_cast<uint16_t>(dyes[0]), static_cast<uint16_t>(dyes[1]),
                             static_cast<uint16_t>(dyes[2]), static_cast<uint16_t>(dyes[3])});
}

bool CWardrobeMgr::SetOutfitDyes(const uint32_t (&dyes)[WARDROBE_COLOR_SLOTS]) { return SendDyes<CharMsgCli108>(108, m_outfitDyes, dyes); }
bool CWardrobeMgr::SetGliderDyes(const uint32_t (&dyes)[WARDROBE_COLOR_SLOTS]) { return SendDyes<CharMsgCli51>(51, m_gliderDyes, dyes); }

bool CWardrobeMgr::SetOutfitHidden(uint32_t hidden) {
    // Compared with the server's last value, which this request leaves unchanged; a repeat before
    // the answer is therefore sent again.
    return hidden != m_outfitHidden && CharRequestSend(CharMsgCli109{109, static_cast<uint8_t>(hidden)});
}

void CWardrobeMgr::RegisterNotify(IWardrobeMgrNotify* notify) {
    ASSERTMSG(notify, "handler");
    // Keeps a listener from being called twice for one event.
    if (!m_notifyList.IsRegistered(notify))
        m_notifyList.Add(notify);
}
void CWardrobeMgr::UnregisterNotify(IWardrobeMgrNotify* notify) { m_notifyList.Remove(notify); }

// ---- The server's messages ----

void CWardrobeMgr::SetEquippedGliderSkin(uint32_t gliderSkinId) {
    // A glider skin the content lacks is stored as 0, which leaves none equipped. Listeners are
    // told even when the value is the same, and they get the stored id, not the one received.
    m_equippedGlider = s_wardrobeContent->HasGliderSkin(gliderSkinId) ? gliderSkinId : 0;
    m_notifyList.Notify(&IWardrobeMgrNotify::OnGliderSkinEquipped, this, m_equippedGlider);
}

namespace {
// Returns whether the dyes differed, so that callers notify only on a change. The parameters are
// references to arrays, so sizeof gives all 8 bytes and not the size of a pointer.
bool StoreWardrobeDyes(uint16_t (&into)[4], const uint16_t (&dyes)[4]) {
    if (std::memcmp(into, dyes, sizeof into) == 0)
        return false;
    std::memcpy(into, dyes, sizeof into);
    return true;
}
}  // namespace

void CWardrobeMgr::SetGliderDyesFromServer(const uint16_t (&dyes)[4]) {
    if (StoreWardrobeDyes(m_gliderDyes, dyes))
        m_notifyList.Notify(&IWardrobeMgrNotify::OnGliderDyesChanged, this);
}

bool CWardrobeMgr::UnlockGliderSkin(uint32_t gliderSkinId) {
    // The record is looked up first, so an id the content lacks never sets a bit. Set also
    // succeeds for a bit already set, so a repeated unlock is announced again.
    if (!s_wardrobeContent->HasGliderSkin(gliderSkinId) || !m_gliders.Set(gliderSkinId))
        return false;
    m_notifyList.Notify(&IWardrobeMgrNotify::OnGliderSkinUnlocked, this, gliderSkinId);
    return true;
}

void CWardrobeMgr::ReplaceGliderSkins(const uint32_t* words, unsigned count) {
    // The words are kept even for ids without a record, and listeners are told even when nothing
    // differs.
    m_gliders.Replace(words, count);
    m_notifyList.Notify(&IWardrobeMgrNotify::OnGliderSkinsReplaced, this);
}

bool CWardrobeMgr::SetEquippedMailCarrier(uint32_t mailCarrierId) {
    // An unknown carrier leaves the old one equipped, where SetEquippedGliderSkin would fall back
    // to 0.
    if (!s_wardrobeContent->HasMailCarrier(mailCarrierId))
        return false;
    m_equippedMailCarrier = mailCarrierId;
    m_notifyList.Notify(&IWardrobeMgrNotify::OnMailCarrierEquipped, this, mailCarrierId);
    return true;
}

void CWardrobeMgr::SetOutfitDyesFromServer(const uint16_t (&dyes)[4]) {
    if (StoreWardrobeDyes(m_outfitDyes, dyes))
        m_notifyList.Notify(&IWardrobeMgrNotify::OnOutfitDyesChanged, this);
}

bool CWardrobeMgr::SetEquippedOutfit(uint32_t outfitId) {
    const WardrobeOutfitDef* outfit = s_wardrobeContent->FindOutfit(outfitId);
    // An outfit of no skins would show nothing: refused like a missing one.
    if (!outfit || !outfit->skinCount)
        return false;
    // The same outfit again is a success without any notification, so listeners see no needless
    // change.
    if (m_equippedOutfit == outfitId)
        return true;
    // A switch is announced in two steps. From outfit 12 to 30, the field is 0 while listeners
    // hear that 12 was replaced, then it is 30 before they hear of the new one. A listener that
    // queries the wardrobe in the first call finds no outfit.
    if (const uint32_t previous = m_equippedOutfit) {
        m_equippedOutfit = 0;
        m_notifyList.Notify(&IWardrobeMgrNotify::OnOutfitUnequipped, this, previous, true);
    }
    m_equippedOutfit = outfitId;
    m_notifyList.Notify(&IWardrobeMgrNotify::OnOutfitEquipped, this, outfitId);
    return true;
}

void CWardrobeMgr::ClearEquippedOutfit() {
    // With nothing equipped the message is ignored silently. Otherwise the field is cleared before
    // the call, and false tells listeners that no other outfit follows.
    if (const uint32_t previous = m_equippedOutfit) {
        m_equippedOutfit = 0;
        m_notifyList.Notify(&IWardrobeMgrNotify::OnOutfitUnequipped, this, previous, false);
    }
}

void CWardrobeMgr::ReplaceOutfits(const uint32_t* words, unsigned count) {
    m_outfits.Replace(words, count);
    // Called for its side effect: it sets the latch while the new bits are present, because a
    // later replacement could remove them before anyone asks.
    HasAnyOutfit();
    m_notifyList.Notify(&IWardrobeMgrNotify::OnOutfitsReplaced, this, m_owner);
}

bool CWardrobeMgr::UnlockOutfit(uint32_t outfitId) {
    // Needs both a record and an id within the content's limit; the latch and the listeners follow
    // only when the bit was stored.
    if (!s_wardrobeContent->FindOutfit(outfitId) || !m_outfits.Set(outfitId))
        return false;
    HasAnyOutfit();
    m_notifyList.Notify(&IWardrobeMgrNotify::OnOutfitUnlocked, this, outfitId);
    return true;
}

void CWardrobeMgr::SetOutfitHiddenFromServer(uint32_t hidden) {
    if (hidden == m_outfitHidden)
        return;
    m_outfitHidden = hidden;
    // The equipped outfit passed along can be 0, since the hidden flag is kept whether or not an
    // outfit is worn.
    m_notifyList.Notify(&IWardrobeMgrNotify::OnOutfitHiddenChanged, this, m_equippedOutfit, hidden);
}

bool CWardrobeMgr::UnlockSkin(uint32_t skinId) {
    // Unlike outfits and glider skins, a skin needs no record to be stored; the limit in Set is
    // the only test. GetNextUnlockedSkin passes over such ids later.
    if (!m_skins.Set(skinId))
        return false;
    // A skin the content lacks is announced as none.
    WardrobeSkinDef skin{};
    m_notifyList.Notify(&IWardrobeMgrNotify::OnSkinUnlocked, this, s_wardrobeContent->FindSkin(skinId, &skin) ? skinId : 0u);
    return true;
}

void CWardrobeMgr::ReplaceSkins(const uint32_t* words, unsigned count) {
    // The words are stored before the call, so a listener that reads the skins there gets the new
    // set.
    m_skins.Replace(words, count);
    m_notifyList.Notify(&IWardrobeMgrNotify::OnSkinsReplaced, this);
}

}  // namespace CharClient
