// Dye, minipet and PvP hero unlocks of a player.

#include "Vara/Char/Cli/CharCliCollections.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Content/Content.h"

namespace CharClient {

namespace {

// Keeps a player's dye, minipet and PvP hero unlocks as bit sets and tells listeners when they
// change. The setters for server messages store the new state first and notify afterwards, so a
// listener that reads back sees the new value. The request methods only test locally and send; the
// state stays as it was until a setter is called. The content check, hero rules and chat lines are
// process-wide and shared by the collections: the first two fall back to a default and are called
// without a null test, while chat lines may be null and are then dropped.
bool CollectionContentHasRecord(uint32_t contentType, uint32_t id) {
    const Content::CContext* content = ContentContext();
    return content && content->FindByDataId(contentType, id) != nullptr;
}
CharCollectionContentCheck s_collectionContentCheck = &CollectionContentHasRecord;

class CNoPvpHeroRules final : public IPvpGameRules {
public:
    bool IsHeroChangeBlocked() const override { return false; }
    uint32_t GetHeroGroupBase(uint32_t) const override { return 0; }
};
const CNoPvpHeroRules s_noHeroRules;
const IPvpGameRules* s_heroRules = &s_noHeroRules;
ICharChatLines* s_chatLines = nullptr;

// The next set bit after id whose record the content has.
uint32_t NextExisting(const CUnlockBits& bits, uint32_t id) {
    // Bits whose record the content lacks are skipped: with 3, 7 and 9 set and no record for 7,
    // the search after 3 passes over 7 and returns 9.
    for (uint32_t next = bits.Next(id); next != UNLOCK_NONE; next = bits.Next(next))
        if (s_collectionContentCheck(bits.GetContentType(), next))
            return next;
    // The bit set's end marker becomes 0 here, the id that names no record, so callers can loop
    // until 0.
    return 0;
}
uint32_t FirstExisting(const CUnlockBits& bits) {
    const uint32_t first = bits.First();
    if (first == UNLOCK_NONE)
        return 0;
    // The first bit needs its own check because NextExisting looks only at bits after the id it is
    // given.
    return s_collectionContentCheck(bits.GetContentType(), first) ? first : NextExisting(bits, first);
}

// Once set, for the life of the process.
bool s_anyMinipet = false;

}  // namespace

bool CharCollectionContentHas(uint32_t contentType, uint32_t id) { return s_collectionContentCheck(contentType, id); }
void CharCollectionSetContentCheck(CharCollectionContentCheck check) {
    // Null brings back the content database check, so the pointer can be called at any time.
    s_collectionContentCheck = check ? check : &CollectionContentHasRecord;
}
void CharSetPvpGameRules(const IPvpGameRules* rules) { s_heroRules = rules ? rules : &s_noHeroRules; }
const IPvpGameRules& CharPvpGameRules() { return *s_heroRules; }
void CharSetChatLines(ICharChatLines* lines) { s_chatLines = lines; }
void CharChatAddMessage(uint32_t textId, uint32_t channel, uint32_t displayType) {
    if (s_chatLines)
        s_chatLines->AddMessage(textId, channel, displayType);
}

void CharChatAddText(uint32_t channel, TextCoded text) {
    if (s_chatLines && text.words)
        s_chatLines->AddText(channel, text);
}

// ---- Dyes ----

CDyeMgr::~CDyeMgr() { m_notify.Notify(&IDyeMgrNotify::OnDyeMgrDestroyed, this); }

uint32_t CDyeMgr::NextUnlockedDye(uint32_t dyeId) const { return NextExisting(m_unlocks, dyeId); }
uint32_t CDyeMgr::FirstUnlockedDye() const { return FirstExisting(m_unlocks); }

void CDyeMgr::RegisterNotify(IDyeMgrNotify* notify) {
    // A listener must be non-null and may be in the list only once; the other two collections hold
    // to the same rule.
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "handler");
    m_notify.Add(notify);
}
void CDyeMgr::UnregisterNotify(IDyeMgrNotify* notify) { m_notify.Remove(notify); }

void CDyeMgr::RemoveDye(uint32_t dyeId) {
    m_unlocks.Clear(dyeId);
    // Sent whether or not the bit was set before, so listeners must accept the removal of a dye
    // they never saw unlocked.
    m_notify.Notify(&IDyeMgrNotify::OnDyeRemoved, dyeId);
}

void CDyeMgr::ReplaceDyes(const uint32_t* words, unsigned count) {
    m_unlocks.Replace(words, count);
    // The character is null when the manager has no player or the player owns no character at the
    // moment.
    m_notify.Notify(&IDyeMgrNotify::OnDyesReplaced, m_player ? m_player->GetCharOwned() : nullptr);
}

bool CDyeMgr::UnlockDye(uint32_t dyeId) {
    // When Set returns false nothing is announced, so listeners hear only of unlocks it accepted.
    if (!m_unlocks.Set(dyeId))
        return false;
    m_notify.Notify(&IDyeMgrNotify::OnDyeUnlocked, dyeId);
    return true;
}

// ---- Minipets ----

CMinipetCollection::~CMinipetCollection() {
    m_notify.Notify(&IMinipetCollectionNotify::OnMinipetCollectionDestroyed, this);
    // Listeners have to leave during the notification above; one still in the list afterwards
    // trips this assert.
    ASSERTMSG(m_notify.IsEmpty(), "m_notifyList.IsEmpty()");
}

bool CMinipetCollection::CanSummonMinipet(uint32_t minipetId, uint32_t* reasons) const {
    const bool unlocked = IsMinipetUnlocked(minipetId);
    // Written on success too, so a caller's old value does not survive: a locked minipet gives
    // false with 8, an unlocked one true with 0.
    if (reasons)
        *reasons = unlocked ? 0 : MINIPET_REASON_LOCKED;
    return unlocked;
}

uint32_t CMinipetCollection::NextUnlockedMinipet(uint32_t minipetId) const {
    return NextExisting(m_unlocks, minipetId);
}
uint32_t CMinipetCollection::FirstUnlockedMinipet() const { return FirstExisting(m_unlocks); }

bool CMinipetCollection::HasAnyMinipet() { return s_anyMinipet; }
void CMinipetCollection::ResetLatchForTests() { s_anyMinipet = false; }
// Only ever raises the flag: replacing the unlocks with an empty set later leaves HasAnyMinipet
// true, for other players' collections as well.
void CMinipetCollection::Latch() const {
    if (!s_anyMinipet && m_unlocks.Any())
        s_anyMinipet = true;
}

bool CMinipetCollection::SummonMinipet(uint32_t minipetId) {
    // Id 0 stands for no minipet and is turned away before the unlock test; DismissMinipet is the
    // way to have none.
    if (!minipetId || !CanSummonMinipet(minipetId))
        return false;
    return CharRequestSend(CharMsgCli98{98, minipetId});
}

bool CMinipetCollection::DismissMinipet() { return m_summoned && CharRequestSend(CharMsgCli99{99}); }

bool CMinipetCollection::SetMinipetOption(bool value) {
    // False also when the option already has this value. The flags start at 0, so asking for false
    // on a new collection sends nothing.
    return value != GetMinipetOption() && CharRequestSend(CharMsgCli100{100, static_cast<uint8_t>(value)});
}

void CMinipetCollection::RegisterNotify(IMinipetCollectionNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "handler");
    m_notify.Add(notify);
}
void CMinipetCollection::UnregisterNotify(IMinipetCollectionNotify* notify) { m_notify.Remove(notify); }

void CMinipetCollection::SetOptionFromServer(bool value) {
    // Touches only bit 0x4: flags of 0x5 become 0x1 for false and stay 0x5 for true.
    m_flags = value ? m_flags | OPTION_FLAG : m_flags & ~OPTION_FLAG;
    m_notify.Notify(&IMinipetCollectionNotify::OnMinipetOptionChanged, this, value);
}

bool CMinipetCollection::SetSummoned(uint32_t minipetId) {
    // Id 0 passes and means nothing is summoned. Any other id must already be unlocked, so the
    // unlocks have to be applied before the summoned minipet; a refused id leaves m_summoned
    // alone.
    DATA_CHECK(!minipetId || m_unlocks.Test(minipetId), false,
               "!minipetDataId || m_minipetUnlocks.BitTest(minipetDataId): %u", minipetId);
    m_summoned = minipetId;
    m_notify.Notify(&IMinipetCollectionNotify::OnMinipetSummoned, this, minipetId);
    return true;
}

bool CMinipetCollection::UnlockMinipet(uint32_t minipetId) {
    DATA_CHECK(minipetId != 0, false, "minipetDataId != 0");
    if (!m_unlocks.Set(minipetId))
        return false;
    // Latched before the notification, so a listener that asks HasAnyMinipet already gets true.
    Latch();
    m_notify.Notify(&IMinipetCollectionNotify::OnMinipetUnlocked, this, minipetId);
    return true;
}

void CMinipetCollection::ReplaceMinipets(const uint32_t* words, unsigned count) {
    m_unlocks.Replace(words, count);
    Latch();
    m_notify.Notify(&IMinipetCollectionNotify::OnMinipetsReplaced, this);
}

// ---- PvP heroes ----

CPvpHeroCollection::~CPvpHeroCollection() {
    m_notify.Notify(&IPvpHeroCollectionNotify::OnPvpHeroCollectionDestroyed, this);
    ASSERTMSG(m_notify.IsEmpty(), "m_notifyList.IsEmpty()");
}

bool CPvpHeroCollection::IsHeroUnlocked(uint32_t heroId) const {
    const uint32_t base = s_heroRules->GetHeroGroupBase(heroId);
    // The bit counts only for a member other than the base: in a group with base 10, hero 10 is
    // unlocked without its bit, while hero 12 needs bit 12. A base of 0 means no group and needs
    // no bit.
    return !base || base == heroId || m_unlocks.Test(heroId);
}

bool CPvpHeroCollection::CanSelectHero(uint32_t heroId) const {
    if (s_heroRules->IsHeroChangeBlocked())
        return false;
    // Without an owned character the state test is skipped and the choice rests on the unlocks
    // alone.
    const CCharacter* own = m_player ? m_player->GetCharOwned() : nullptr;
    if (own && (own->GetFlags() & CCharacter::FLAG_STATE_20))
        return false;
    const uint32_t base = s_heroRules->GetHeroGroupBase(heroId);
    if (base && base != heroId && !IsHeroUnlocked(base))
        return false;
    return IsHeroUnlocked(heroId);
}

TextCoded CPvpHeroCollection::GetHeroStatusText(uint32_t heroId) const {
    const uint32_t base = s_heroRules->GetHeroGroupBase(heroId);
    const auto join = [](TextCoded text, uint32_t joint) { return TextAppendStr(TextAppendStr(text, joint), joint); };
    if (!base)
        return TextEncodeStr(HERO_TEXT_UNLOCKED);
    // A group's base hero counts as unlocked whatever its own bit says, so
    // a member is never held back by its base hero and the base hero's
    // status is always "unlocked".
    if (heroId != base) {
        // A locked member reads: locked, same-line joint twice, unlock hint, next-line joint
        // twice, group note. An unlocked one goes from its status straight to the next-line joints
        // and the note.
        const TextCoded status = IsHeroUnlocked(heroId)
                                     ? TextEncodeStr(HERO_TEXT_UNLOCKED)
                                     : TextAppendStr(join(TextEncodeStr(HERO_TEXT_LOCKED), HERO_TEXT_JOIN_SAME_LINE),
                                                     HERO_TEXT_UNLOCK_HINT);
        return TextAppendStr(join(status, HERO_TEXT_JOIN_NEXT_LINE), HERO_TEXT_GROUP_MEMBER);
    }
    const TextCoded status = TextEncodeStr(HERO_TEXT_UNLOCKED);
    // Reads the raw bit because IsHeroUnlocked is true for any base hero and could not tell
    // whether the account owns this one.
    return m_unlocks.Test(heroId) ? status
                                  : TextAppendStr(join(status, HERO_TEXT_JOIN_NEXT_LINE), HERO_TEXT_BASE_NOT_OWNED);
}

bool CPvpHeroCollection::SelectHero(uint32_t heroId) {
    // The test for 0 is needed: under the default rules hero 0 has no group, so CanSelectHero
    // would count it as unlocked.
    return heroId && CanSelectHero(heroId) && CharRequestSend(CharMsgCli122{122, heroId});
}

void CPvpHeroCollection::RegisterNotify(IPvpHeroCollectionNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "handler");
    m_notify.Add(notify);
}
void CPvpHeroCollection::UnregisterNotify(IPvpHeroCollectionNotify* notify) { m_notify.Remove(notify); }

bool CPvpHeroCollection::SetSelected(uint32_t heroId) {
    // Only the content is asked, not the unlocks, so a selection is accepted even if the hero's
    // bit is clear. Unlike SetSummoned, 0 gets no exception here.
    DATA_CHECK(s_collectionContentCheck(CONTENT_TYPE_PVP_HERO, heroId), false, "PvP hero %u not in the content", heroId);
    m_selected = heroId;
    m_notify.Notify(&IPvpHeroCollectionNotify::OnHeroSelected, this, heroId);
    return true;
}

void CPvpHeroCollection::ReplaceHeroes(const uint32_t* words, unsigned count) {
    // Only the bits are replaced; m_selected keeps its hero even if the new set lacks it.
    m_unlocks.Replace(words, count);
    m_notify.Notify(&IPvpHeroCollectionNotify::OnHeroesReplaced, this);
}

bool CPvpHeroCollection::UnlockHero(uint32_t heroId) {
    // Checked before Set, so an id without a record never leaves a bit behind.
    DATA_CHECK(s_collectionContentCheck(CONTENT_TYPE_PVP_HERO, heroId), false, "PvP hero %u not in the content", heroId);
    if (!m_unlocks.Set(heroId))
        return false;
    m_notify.Notify(&IPvpHeroCollectionNotify::OnHeroUnlocked, this, heroId);
    return true;
}

}  // namespace CharClient
