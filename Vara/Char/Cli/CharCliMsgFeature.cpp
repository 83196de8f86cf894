// Handlers of the player feature messages (instruments,
// content direction and mad-libs) and the value-holding states they fill.

#include "Vara/Char/Cli/CharCliMsgFeature.h"

#include <cstring>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/Content.h"

namespace CharClient {

namespace {

// Content types the messages name.
constexpr uint32_t CONTENT_BAND_INSTRUMENT = 90;
constexpr uint32_t CONTENT_BAND_SONG = 91;
constexpr uint32_t CONTENT_BAND_SOUND = 92;
constexpr uint32_t CONTENT_DIRECTION_STEP_COMPLETES = 9;

TTagList<IPlayerFeatureNotify> s_notify;

// With no content context this answers false, so messages that name a content record are refused
// until content is available.
bool ContentHas(uint32_t type, uint32_t id) {
    const Content::CContext* content = ContentContext();
    return content && content->FindByDataId(type, id) != nullptr;
}
// Never null: it starts at ContentHas and the setter turns null back into ContentHas. That is why
// it is called without a test.
CharFeatureContentCheck s_contentCheck = &ContentHas;

// Listeners are told only which feature changed, not what changed in it, so they have to read the
// new values from the player's state. Both callers here pass null for the character.
void Changed(CPlayer* player, CCharacter* character, uint32_t feature) {
    s_notify.Notify(&IPlayerFeatureNotify::OnFeatureChanged, player, character, feature);
}

}  // namespace

// Adding a listener that is already registered has no effect, so it is not entered twice.
void CharFeatureAddNotify(IPlayerFeatureNotify* notify) {
    if (!s_notify.IsRegistered(notify))
        s_notify.Add(notify);
}
void CharFeatureRemoveNotify(IPlayerFeatureNotify* notify) { s_notify.Remove(notify); }
// Passing null restores the default lookup in the content context.
void CharFeatureSetContentCheck(CharFeatureContentCheck check) { s_contentCheck = check ? check : &ContentHas; }

PlayerFeatures& CharPlayerFeatures(CPlayer& player) { return player.GetFeatures(); }

// Counterpart of the allocation in GetFeatures. The pointer comes in by value, so the owner's copy
// keeps its old value and must not be used afterwards.
void CharPlayerFeaturesDestroy(PlayerFeatures* features) { MemDelete(features); }

// Tests the pointer directly instead of calling GetFeatures, so a query creates no state. A player
// without feature state counts as not unlocked.
bool CPlayer::IsUnlockAll() const { return m_features && (m_features->madLib.flags & CHAR_MAD_LIB_FLAG_UNLOCK_ALL); }

// The state is created on first use, and later calls return the same object. The returned
// reference is therefore always valid, and merely looking up a player's features can allocate
// them.
PlayerFeatures& CPlayer::GetFeatures() {
    if (!m_features)
        m_features = MemNew<PlayerFeatures>(MemCategoryGetCharClient());
    return *m_features;
}

}  // namespace CharClient

using namespace CharClient;

namespace {

// The record arrives untyped, so R must be the record type of the id under which the handler
// stands in the table at the end.
template <class R>
const R& Rec(const void* record) {
    return CharMsgRecord<R>(record);
}

// ---- Targets ----

PlayerFeatures* ControlledFeatures(uint32_t msgId, bool reported, CPlayer** player = nullptr) {
    // The player is written out even when the lookup fails, as null. The result is null exactly
    // when the player is, so a caller that has checked the features may use the player without
    // another test.
    CPlayer* p = CharMsgControlledPlayer(msgId, reported);
    if (player)
        *player = p;
    return p ? &CharPlayerFeatures(*p) : nullptr;
}

// Same contract as ControlledFeatures, but for the player the message names rather than the
// controlled one.
PlayerFeatures* PlayerFeaturesOf(uint32_t msgId, uint32_t playerId, CPlayer** player = nullptr) {
    CPlayer* p = CharMsgPlayer(msgId, playerId);
    if (player)
        *player = p;
    return p ? &CharPlayerFeatures(*p) : nullptr;
}

// On a missing record the message is reported as dropped under the name in check, and the caller
// must stop before it changes any state.
bool Content(uint32_t msgId, uint32_t type, uint32_t id, const char* check) {
    if (s_contentCheck(type, id))
        return true;
    CharMsgDrop(msgId, check);
    return false;
}

// ---- Band ----

// The band state of the message's player; playing: only while playing.
BandState* Band(uint32_t msgId, uint32_t playerId, bool playing, CPlayer** player = nullptr) {
    // A null result means either that there is no such player or that playing was demanded and the
    // band is idle. In the idle case the player is still written out, so callers must test the
    // band and not the player.
    CPlayer* p = nullptr;
    PlayerFeatures* f = PlayerFeaturesOf(msgId, playerId, &p);
    if (player)
        *player = p;
    if (!f || (playing && !f->band.playing))
        return nullptr;
    return &f->band;
}

// Call this last: listeners run inside it and would otherwise see the old fields beside the new
// operation code.
void BandOperation(BandState* band, uint32_t operation, CPlayer* player) {
    band->lastOperation = operation;
    Changed(player, nullptr, CHAR_FEATURE_BAND);
}

// Accepted even when the band is idle. Afterwards the handlers that demand playing ignore their
// messages until 103 or 110 sets the flag again.
bool Recv101(void*, const void* r) {
    CPlayer* player = nullptr;
    if (BandState* band = Band(101, Rec<CharMsgSrv101>(r).playerId, false, &player)) {
        band->playing = false;
        if (player)
            player->GetInstrumentMgr().UnequipInstrument();
        BandOperation(band, 0, player);
    }
    return true;
}

bool Recv102(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv102>(r);
    CPlayer* player = nullptr;
    BandState* band = Band(102, m.playerId, true, &player);
    // The band is tested first, so a message for an idle player is ignored silently, while an
    // unknown instrument is reported as dropped.
    if (!band || !Content(102, CONTENT_BAND_INSTRUMENT, m.recordId, "instrumentDef"))
        return true;
    band->recordId = m.recordId;
    // The band manager takes (a, c, b, d).
    const uint32_t values[4] = {m.a, m.c, m.b, m.d};
    // With a=1, b=2, c=3, d=4 the state holds 1, 3, 2, 4, the same order the instrument manager
    // receives.
    std::memcpy(band->values, values, sizeof values);
    if (player)
        player->GetInstrumentMgr().PlayInstrumentNotes(m.recordId, values);
    BandOperation(band, 1, player);
    return true;
}

// Does not demand playing, because this message is one of the two that set it. The instrument
// record id travels in field a.
bool Recv103(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv103>(r);
    CPlayer* player = nullptr;
    BandState* band = Band(103, m.playerId, false, &player);
    if (!band || !Content(103, CONTENT_BAND_INSTRUMENT, m.a, "instrumentDef"))
        return true;
    band->playing = true;
    band->recordId = m.a;
    band->storedB = m.b;
    // The player takes up the instrument: its notes, and those the server
    // relays for it, reach the band manager from now on.
    if (player)
        player->GetInstrumentMgr().EquipInstrument(m.a);
    BandOperation(band, 7, player);
    return true;
}

// Serves the messages that carry a single value. Only values[0] is replaced; the other three stay
// as 102 or 107 last left them. The id comes from the record itself, so one body fits several
// messages and OP alone tells them apart.
template <class R, uint32_t OP>
bool RecvBandValue(void*, const void* r) {
    const auto& m = Rec<R>(r);
    CPlayer* player = nullptr;
    if (BandState* band = Band(m.msgId, m.playerId, true, &player)) {
        band->values[0] = m.value;
        BandOperation(band, OP, player);
    }
    return true;
}

// For messages that carry nothing to store: the operation code and the notification are the whole
// effect, and only while the band plays.
template <class R, uint32_t OP>
bool RecvBandBare(void*, const void* r) {
    const auto& m = Rec<R>(r);
    CPlayer* player = nullptr;
    if (BandState* band = Band(m.msgId, m.playerId, true, &player))
        BandOperation(band, OP, player);
    return true;
}

// Works on an idle band too and leaves the playing flag as it is. A zero list count makes the
// message a no-op; otherwise the four values are kept in message order, unlike in 102, and the
// list itself is not stored.
bool Recv107(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv107>(r);
    CPlayer* player = nullptr;
    BandState* band = Band(107, m.playerId, false, &player);
    if (!band || !m.listCount)
        return true;
    const uint32_t values[4] = {m.a, m.b, m.c, m.d};
    std::memcpy(band->values, values, sizeof values);
    BandOperation(band, 5, player);
    return true;
}

// The other message that starts playing. It names a sound record instead of an instrument and does
// not involve the instrument manager.
bool Recv110(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv110>(r);
    CPlayer* player = nullptr;
    BandState* band = Band(110, m.playerId, false, &player);
    if (!band || !Content(110, CONTENT_BAND_SOUND, m.recordId, "soundDef"))
        return true;
    band->playing = true;
    band->recordId = m.recordId;
    BandOperation(band, 6, player);
    return true;
}

bool Recv119(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv119>(r);
    CPlayer* player = nullptr;
    BandState* band = Band(119, m.playerId, true, &player);
    // Without the song record the operation does nothing.
    if (band && s_contentCheck(CONTENT_BAND_SONG, m.recordId)) {
        band->recordId = m.recordId;
        if (player)
            player->GetInstrumentMgr().SetInstrumentPart(m.recordId);
        BandOperation(band, 16, player);
    }
    return true;
}

// The band is looked up and then left unchanged. No operation is recorded and no listener is told.
bool Recv120(void*, const void* r) {
    Band(120, Rec<CharMsgSrv120>(r).playerId, false);
    return true;
}

// ---- Collections ----

// ---- Content direction ----

bool Recv140(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv140>(r);
    CPlayer* player = nullptr;
    PlayerFeatures* f = ControlledFeatures(140, true, &player);
    // Ignored unless content direction is active for the controlled player.
    if (!f || !f->contentDirection.active)
        return true;
    // A null or empty tag is acceptable and skips the literal check. A tag that fails it ends the
    // handler before the manager or the state is touched.
    if (m.tag && m.tag[0] && !CharMsgLiteralOk(140, m.tag, "tag"))
        return true;
    // The guide's event record: its id, place, name (at most 7 characters) and level.
    ContentDirectionEvent event;
    event.eventId = m.a;
    event.position = {m.position.x, m.position.y, m.position.z, m.position.section};
    // Stops at the terminator or after seven characters, so a tag of ten characters gives a name
    // of seven. A null tag leaves the name empty.
    for (unsigned i = 0; m.tag && m.tag[i] && i < 7; ++i)
        event.name.push_back(m.tag[i]);
    event.level = m.b;
    player->GetContentDirectionMgr().SetEventInfo(event);
    ContentDirectionState& s = f->contentDirection;
    s.hasTarget = true;
    s.a = m.a;
    s.position[0] = m.position.x;
    s.position[1] = m.position.y;
    s.position[2] = m.position.z;
    s.section = m.position.section;
    // Cleared first so that a shorter tag leaves no characters of the previous one behind.
    std::memset(s.tag, 0, sizeof s.tag);
    for (unsigned i = 0; m.tag && m.tag[i] && i < CHAR_CONTENT_DIRECTION_TAG_CHARS; ++i)
        s.tag[i] = m.tag[i];
    s.b = m.b;
    return true;
}

bool Recv141(void*, const void*) {
    CPlayer* player = nullptr;
    PlayerFeatures* f = ControlledFeatures(141, true, &player);
    if (!f)
        return true;
    player->GetContentDirectionMgr().ClearEventInfo();
    ContentDirectionState& s = f->contentDirection;
    // Read before the flag is cleared, because s.b keeps its value after the target is gone. After
    // a 140 with b=9, the first 141 adds one completed step; a second 141 finds no target and adds
    // none.
    const bool pending = s.hasTarget;
    s.hasTarget = false;
    std::memset(s.tag, 0, sizeof s.tag);
    // A pending step of kind 9 completes with the target gone.
    if (pending && s.b == CONTENT_DIRECTION_STEP_COMPLETES)
        ++s.completedSteps;
    return true;
}

// ---- Mad-libs ----

bool Recv251(void*, const void*) {
    CPlayer* player = nullptr;
    if (PlayerFeatures* f = ControlledFeatures(251, false, &player)) {
        f->madLib.active = false;
        Changed(player, nullptr, CHAR_FEATURE_MAD_LIB);
    }
    return true;
}

bool Recv252(void*, const void*) {
    if (PlayerFeatures* f = ControlledFeatures(252, false))
        ++f->madLib.requests;
    return true;
}

// The flags are replaced as a whole, so a bit absent from the new message is switched off,
// including the one IsUnlockAll reads. For example, 7 is stored as 5.
bool Recv253(void*, const void* r) {
    if (PlayerFeatures* f = ControlledFeatures(253, false)) {
        // Bit 1 asks the controlled character to refresh and is not kept.
        f->madLib.flags = Rec<CharMsgSrv253>(r).flags & ~0x2u;
    }
    return true;
}

bool Recv254(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv254>(r);
    CPlayer* player = CharMsgControlledPlayer(254, false);
    CCharacter* character = player ? player->GetCharOwned() : nullptr;
    if (!character || !character->IsFinalized())
        return true;
    const CAgent* agent = character->GetAgent();
    // The message applies only if its agent id is that of the controlled player's own character.
    if (!agent || agent->GetCategory() != AGENT_CATEGORY_CHAR || agent->GetAgentId() != m.agentId)
        return true;
    // The agent-selection context is told of the target once it exists;
    // that context is not part of this model.
    (void)AgentGet(m.targetAgentId);
    return true;
}

// ---- Minipets ----

bool RecvMinipetNothing(void*, const void* record) {
    // One handler serves four ids, so it takes the id from the first two bytes of the record.
    // Copying them makes no demand on the record's alignment.
    uint16_t id = 0;
    std::memcpy(&id, record, sizeof id);
    ControlledFeatures(id, true);
    return true;
}

}  // namespace

// Each id must stand beside a handler that reads that id's record type, since the compiler cannot
// check it through the untyped pointer. From 111 to 119 the operation code is the id minus 103, so
// 116 gives 13. Below that there is no such rule: 103 gives 7 and 110 gives 6.
const CharMsgHandlerEntry g_charMsgFeatureHandlers[] = {
    {101, &Recv101},
    {102, &Recv102},
    {103, &Recv103},
    {104, &RecvBandValue<CharMsgSrv104, 2>},
    {105, &RecvBandValue<CharMsgSrv105, 3>},
    {106, &RecvBandBare<CharMsgSrv106, 4>},
    {107, &Recv107},
    {110, &Recv110},
    {111, &RecvBandBare<CharMsgSrv111, 8>},
    {112, &RecvBandBare<CharMsgSrv112, 9>},
    {113, &RecvBandBare<CharMsgSrv113, 10>},
    {114, &RecvBandBare<CharMsgSrv114, 11>},
    {115, &RecvBandBare<CharMsgSrv115, 12>},
    {116, &RecvBandValue<CharMsgSrv116, 13>},
    {117, &RecvBandValue<CharMsgSrv117, 14>},
    {118, &RecvBandBare<CharMsgSrv118, 15>},
    {119, &Recv119},
    {120, &Recv120},
    {140, &Recv140},
    {141, &Recv141},
    {251, &Recv251},
    {252, &Recv252},
    {253, &Recv253},
    {254, &Recv254},
    {266, &RecvMinipetNothing},
    {267, &RecvMinipetNothing},
    {268, &RecvMinipetNothing},
    {269, &RecvMinipetNothing},
};
// Derived from the array, so a new entry is counted without a change here.
const unsigned g_charMsgFeatureHandlerCount = sizeof g_charMsgFeatureHandlers / sizeof g_charMsgFeatureHandlers[0];
