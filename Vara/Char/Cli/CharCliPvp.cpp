// The PvP state of a player and its change requests.

#include "Vara/Char/Cli/CharCliPvp.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Content/ContentTypes.h"

namespace CharClient {

namespace {

// Keeps the PvP values that the server reports for one player and turns the player's wishes into
// request messages. The Set methods are the server's side: they store a value, with ids the
// content lacks reduced to 0, and then notify the listeners. The Request methods compare against
// those stored values and send a message, but leave the stored value alone, so a change shows only
// once the server reports it back. The player owns the manager through CreatePvpMgr and
// DestroyPvpMgr, and listeners must unregister while it is being destroyed.
constexpr uint32_t PVP_CHAT_CHANNEL = 14;
constexpr uint32_t PVP_CHAT_DISPLAY = 8;

// The id when the content has the record, else none.
uint32_t Known(uint32_t contentType, uint32_t id) {
    return id && CharCollectionContentHas(contentType, id) ? id : 0;
}

}  // namespace

// Returns null when a manager already exists, not the existing one, so a non-null result means
// that this call created it.
CPvpMgr* CPlayer::CreatePvpMgr() {
    if (m_pvpMgr)
        return nullptr;
    m_pvpMgr = MemNew<CPvpMgr>(MemCategoryGetCharClient(), this);
    return m_pvpMgr;
}

bool CPlayer::DestroyPvpMgr() {
    if (!m_pvpMgr)
        return false;
    CPvpMgr* pvp = m_pvpMgr;
    // Cleared before the delete because the destructor calls listeners, which then find no manager
    // on the player.
    m_pvpMgr = nullptr;
    MemDelete(pvp);
    return true;
}

CPvpMgr::~CPvpMgr() {
    m_notify.Notify(&IPvpNotify::OnPvpMgrDestroyed, this, m_owner);
    ASSERTMSG(m_notify.IsEmpty(), "m_notifyList.IsEmpty()");
}

// Adds a chat line as a side effect, so callers test for a real difference first and a repeated
// choice stays silent. The match test returns first, so at most one line appears.
bool CPvpMgr::CanChange() const {
    if (CharPvpGameRules().IsMatchRunning()) {
        CharChatAddMessage(PVP_TEXT_MATCH_RUNNING, PVP_CHAT_CHANNEL, PVP_CHAT_DISPLAY);
        return false;
    }
    const CCharacter* own = m_owner ? m_owner->GetCharOwned() : nullptr;
    if (own && (own->GetFlags() & CCharacter::FLAG_STATE_20)) {
        CharChatAddMessage(PVP_TEXT_CHARACTER_LOCKED, PVP_CHAT_CHANNEL, PVP_CHAT_DISPLAY);
        return false;
    }
    return true;
}

bool CPvpMgr::RequestChoiceA(uint32_t recordId) {
    return recordId != m_choiceA && CanChange() && CharRequestSend(CharMsgCli124{124, recordId});
}

bool CPvpMgr::RequestChoiceB(uint32_t recordId) {
    return recordId != m_choiceB && CanChange() && CharRequestSend(CharMsgCli123{123, recordId});
}

bool CPvpMgr::RequestWeaponUpgrade(uint32_t index, uint32_t recordId) {
    // Must come before the array read below; it also keeps the index small enough for the
    // message's single byte.
    if (index >= PVP_WEAPON_UPGRADE_SLOTS)
        return CharRequestRefuse(125, "upgrade < arrsize(m_weaponUpgrades)");
    return recordId != m_weaponUpgrades[index] && CanChange() &&
           CharRequestSend(CharMsgCli125{125, static_cast<uint8_t>(index), recordId});
}

bool CPvpMgr::RequestByGuid(const uint8_t (&guid)[16]) {
    CharMsgCli126 message = {126, {}};
    static_assert(sizeof message.recordGuid == sizeof guid);
    std::memcpy(&message.recordGuid, guid, sizeof guid);
    return CharRequestSend(message);
}

bool CPvpMgr::RequestPair(uint32_t firstId, bool flag) {
    if (firstId == m_pairFirst && flag == GetPairFlag())
        return false;
    return CharRequestSend(CharMsgCli127{127, firstId, static_cast<uint8_t>(flag)});
}

void CPvpMgr::RegisterNotify(IPvpNotify* notify) {
    // Unlike an add that skips duplicates, this expects a non-null listener that is not yet
    // registered.
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "handler");
    m_notify.Add(notify);
}
void CPvpMgr::UnregisterNotify(IPvpNotify* notify) { m_notify.Remove(notify); }

void CPvpMgr::SetChoiceA(uint32_t recordId) {
    m_choiceA = Known(Content::CONTENT_TYPE_ITEM, recordId);
    m_notify.Notify(&IPvpNotify::OnChoiceAChanged, this, m_choiceA);
}

void CPvpMgr::SetChoiceB(uint32_t recordId) {
    m_choiceB = Known(CONTENT_TYPE_PVP_CHOICE, recordId);
    m_notify.Notify(&IPvpNotify::OnChoiceBChanged, this, m_choiceB);
}

void CPvpMgr::SetRecordC(uint32_t recordId) {
    m_recordC = Known(CONTENT_TYPE_PVP_CHOICE, recordId);
    if (m_recordC)
        m_notify.Notify(&IPvpNotify::OnRecordCChanged, this, m_recordC);
}

void CPvpMgr::SetPair(uint32_t secondId, uint32_t firstId, bool flag) {
    // The content lookup runs only for an id that differs from the stored one. The listeners are
    // told in any case, with the first id ahead of the second, the reverse of this method's
    // parameters.
    if (secondId != m_pairSecond)
        m_pairSecond = Known(CONTENT_TYPE_PVP_CHOICE, secondId);
    if (firstId != m_pairFirst)
        m_pairFirst = Known(CONTENT_TYPE_PVP_CHOICE, firstId);
    m_flags = flag ? m_flags | 1 : m_flags & ~1;
    m_notify.Notify(&IPvpNotify::OnPairChanged, this, m_pairFirst, m_pairSecond, flag);
}

void CPvpMgr::SetRatings(const uint32_t (&ratings)[PVP_RATING_TYPES]) {
    std::memcpy(m_ratings, ratings, sizeof m_ratings);
    m_notify.Notify(&IPvpNotify::OnRatingsChanged, this);
}

void CPvpMgr::RaiseEvent() { m_notify.Notify(&IPvpNotify::OnPvpEvent, this); }

bool CPvpMgr::SetWeaponUpgrade(uint32_t index, uint32_t recordId) {
    // Leaves with false before the write, so an index of 4 or more touches no slot and notifies
    // nobody.
    DATA_CHECK(index < PVP_WEAPON_UPGRADE_SLOTS, false, "upgrade < arrsize(m_weaponUpgrades): %u", index);
    m_weaponUpgrades[index] = Known(Content::CONTENT_TYPE_ITEM, recordId);
    m_notify.Notify(&IPvpNotify::OnWeaponUpgradeChanged, this, index, m_weaponUpgrades[index]);
    return true;
}

}  // namespace CharClient
