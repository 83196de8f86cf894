// Handlers of the player feature messages (adventures, instruments,
// content direction, mad-libs and the wardrobe) and the value-holding states they fill.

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
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/Content.h"

namespace CharClient {

namespace {

// Content types the messages name.
constexpr uint32_t CONTENT_BAND_INSTRUMENT = 90;
constexpr uint32_t CONTENT_BAND_SONG = 91;
constexpr uint32_t CONTENT_BAND_SOUND = 92;
constexpr uint32_t CONTENT_WARDROBE_RECORD = 17;
constexpr uint32_t CONTENT_MAIL_CARRIER = 29;
constexpr uint32_t CONTENT_DIRECTION_STEP_COMPLETES = 9;

TTagList<IPlayerFeatureNotify> s_notify;

bool ContentHas(uint32_t type, uint32_t id) {
    const Content::CContext* content = ContentContext();
    return content && content->FindByDataId(type, id) != nullptr;
}
CharFeatureContentCheck s_contentCheck = &ContentHas;

void Changed(CPlayer* player, CCharacter* character, uint32_t feature) {
    s_notify.Notify(&IPlayerFeatureNotify::OnFeatureChanged, player, character, feature);
}

}  // namespace

void CFeatureBits::Set(uint32_t bit, bool on) {
    while (m_words.Count() <= bit / 32)
        m_words.Add(0);
    if (on)
        m_words[bit / 32] |= 1u << (bit % 32);
    else
        m_words[bit / 32] &= ~(1u << (bit % 32));
}

void CFeatureBits::Replace(const uint32_t* words, unsigned count) {
    m_words.Clear();
    for (unsigned i = 0; i < count; ++i)
        m_words.Add(words[i]);
}

void CharFeatureAddNotify(IPlayerFeatureNotify* notify) {
    if (!s_notify.IsRegistered(notify))
        s_notify.Add(notify);
}
void CharFeatureRemoveNotify(IPlayerFeatureNotify* notify) { s_notify.Remove(notify); }
void CharFeatureSetContentCheck(CharFeatureContentCheck check) { s_contentCheck = check ? check : &ContentHas; }

PlayerFeatures& CharPlayerFeatures(CPlayer& player) { return player.GetFeatures(); }

Wardrobe* CharWardrobe(CCharacter& character) { return character.IsPlayer() ? &character.GetWardrobe() : nullptr; }

void CharPlayerFeaturesDestroy(PlayerFeatures* features) { MemDelete(features); }
void CharWardrobeDestroy(Wardrobe* wardrobe) { MemDelete(wardrobe); }

PlayerFeatures& CPlayer::GetFeatures() {
    if (!m_features)
        m_features = MemNew<PlayerFeatures>(MemCategoryGetCharClient());
    return *m_features;
}

Wardrobe& CCharacter::GetWardrobe() {
    if (!m_wardrobe)
        m_wardrobe = MemNew<Wardrobe>(MemCategoryGetCharClient());
    return *m_wardrobe;
}

}  // namespace CharClient

using namespace CharClient;

namespace {

template <class R>
const R& Rec(const void* record) {
    return CharMsgRecord<R>(record);
}

// ---- Targets ----

PlayerFeatures* ControlledFeatures(uint32_t msgId, bool reported, CPlayer** player = nullptr) {
    CPlayer* p = CharMsgControlledPlayer(msgId, reported);
    if (player)
        *player = p;
    return p ? &CharPlayerFeatures(*p) : nullptr;
}

PlayerFeatures* PlayerFeaturesOf(uint32_t msgId, uint32_t playerId, CPlayer** player = nullptr) {
    CPlayer* p = CharMsgPlayer(msgId, playerId);
    if (player)
        *player = p;
    return p ? &CharPlayerFeatures(*p) : nullptr;
}

Wardrobe* WardrobeOf(uint32_t msgId, uint32_t agentId, CCharacter** owner) {
    CCharacter* character = CharMsgCharacter(msgId, agentId);
    *owner = character;
    if (!character)
        return nullptr;
    Wardrobe* wardrobe = CharWardrobe(*character);
    if (!wardrobe)
        CharMsgDrop(msgId, "wardrobeMgr");
    return wardrobe;
}

Wardrobe* ControlledWardrobe(uint32_t msgId, CCharacter** owner) {
    CPlayer* player = CharMsgControlledPlayer(msgId, true);
    *owner = player ? player->GetCharOwned() : nullptr;
    if (!player)
        return nullptr;
    if (!*owner) {
        CharMsgDrop(msgId, "character");
        return nullptr;
    }
    return WardrobeOf(msgId, (*owner)->GetAgentId(), owner);
}

bool Content(uint32_t msgId, uint32_t type, uint32_t id, const char* check) {
    if (s_contentCheck(type, id))
        return true;
    CharMsgDrop(msgId, check);
    return false;
}

// ---- Adventures ----

bool Recv17(void*, const void*) {
    CPlayer* player = nullptr;
    if (PlayerFeatures* f = ControlledFeatures(17, true, &player)) {
        f->adventure.active = true;
        Changed(player, nullptr, CHAR_FEATURE_ADVENTURE);
    }
    return true;
}

bool Recv18(void*, const void* r) {
    CPlayer* player = nullptr;
    if (PlayerFeatures* f = ControlledFeatures(18, true, &player)) {
        f->adventure.active = false;
        f->adventure.lastValue = Rec<CharMsgSrv18>(r).value;
        Changed(player, nullptr, CHAR_FEATURE_ADVENTURE);
    }
    return true;
}

bool Recv19(void*, const void* r) {
    // The leaderboard record's type is the progression module's; its id is kept.
    if (PlayerFeatures* f = ControlledFeatures(19, true))
        f->adventure.leaderboardId = Rec<CharMsgSrv19>(r).leaderboardId;
    return true;
}

bool Recv20(void*, const void*) {
    ControlledFeatures(20, true);
    return true;
}

bool Recv21(void*, const void* r) {
    PlayerFeatures* f = ControlledFeatures(21, true);
    if (!f)
        return true;
    if (f->adventure.objectives.Count() >= CHAR_FEATURE_TABLE_MAX)
        return CharMsgDrop(21, "objectives full");
    f->adventure.objectives.Add(uint32_t{Rec<CharMsgSrv21>(r).objectiveId});
    return true;
}

bool Recv22(void*, const void* r) {
    CPlayer* player = nullptr;
    if (PlayerFeatures* f = ControlledFeatures(22, true, &player)) {
        f->adventure.lastValue = Rec<CharMsgSrv22>(r).value;
        Changed(player, nullptr, CHAR_FEATURE_ADVENTURE);
    }
    return true;
}

template <class V>
bool StoreKeyed(uint32_t msgId, TSortedArray<V>* table, uint32_t key, V value) {
    unsigned at = 0;
    if (auto* entry = table->Find(key, &at)) {
        entry->value = value;
        return true;
    }
    if (table->Count() >= CHAR_FEATURE_TABLE_MAX)
        return !CharMsgDrop(msgId, "table full");
    table->InsertAt(at, key).value = value;
    return true;
}

bool Recv23(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv23>(r);
    if (PlayerFeatures* f = ControlledFeatures(23, true))
        StoreKeyed(23, &f->adventure.table, m.a, m.b);
    return true;
}

// ---- Band ----

// The band state of the message's player; playing: only while playing.
BandState* Band(uint32_t msgId, uint32_t playerId, bool playing, CPlayer** player = nullptr) {
    CPlayer* p = nullptr;
    PlayerFeatures* f = PlayerFeaturesOf(msgId, playerId, &p);
    if (player)
        *player = p;
    if (!f || (playing && !f->band.playing))
        return nullptr;
    return &f->band;
}

void BandOperation(BandState* band, uint32_t operation, CPlayer* player) {
    band->lastOperation = operation;
    Changed(player, nullptr, CHAR_FEATURE_BAND);
}

bool Recv101(void*, const void* r) {
    CPlayer* player = nullptr;
    if (BandState* band = Band(101, Rec<CharMsgSrv101>(r).playerId, false, &player)) {
        band->playing = false;
        BandOperation(band, 0, player);
    }
    return true;
}

bool Recv102(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv102>(r);
    CPlayer* player = nullptr;
    BandState* band = Band(102, m.playerId, true, &player);
    if (!band || !Content(102, CONTENT_BAND_INSTRUMENT, m.recordId, "instrumentDef"))
        return true;
    band->recordId = m.recordId;
    // The band manager takes (a, c, b, d).
    const uint32_t values[4] = {m.a, m.c, m.b, m.d};
    std::memcpy(band->values, values, sizeof values);
    BandOperation(band, 1, player);
    return true;
}

bool Recv103(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv103>(r);
    CPlayer* player = nullptr;
    BandState* band = Band(103, m.playerId, false, &player);
    if (!band || !Content(103, CONTENT_BAND_INSTRUMENT, m.a, "instrumentDef"))
        return true;
    band->playing = true;
    band->recordId = m.a;
    band->storedB = m.b;
    BandOperation(band, 7, player);
    return true;
}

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

template <class R, uint32_t OP>
bool RecvBandBare(void*, const void* r) {
    const auto& m = Rec<R>(r);
    CPlayer* player = nullptr;
    if (BandState* band = Band(m.msgId, m.playerId, true, &player))
        BandOperation(band, OP, player);
    return true;
}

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
        BandOperation(band, 16, player);
    }
    return true;
}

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
    if (!f || !f->contentDirection.active)
        return true;
    if (m.tag && m.tag[0] && !CharMsgLiteralOk(140, m.tag, "tag"))
        return true;
    // The guide's event record: its id, place, name (at most 7 characters) and level.
    ContentDirectionEvent event;
    event.eventId = m.a;
    event.position = {m.position.x, m.position.y, m.position.z, m.position.section};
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
    if (!agent || agent->GetCategory() != AGENT_CATEGORY_CHAR || agent->GetAgentId() != m.agentId)
        return true;
    // The agent-selection context is told of the target once it exists;
    // that context is not part of this model.
    (void)AgentGet(m.targetAgentId);
    return true;
}

// ---- Minipets ----

bool RecvMinipetNothing(void*, const void* record) {
    uint16_t id = 0;
    std::memcpy(&id, record, sizeof id);
    ControlledFeatures(id, true);
    return true;
}

// ---- Wardrobe ----

template <class R>
void ReplaceBits(CFeatureBits* bits, const R& m) {
    TArray<uint32_t> words;
    for (unsigned i = 0; i < m.unlockBitsCount; ++i)
        words.Add(uint32_t{m.unlockBits[i].word});
    bits->Replace(words.Data(), words.Count());
}

bool Recv179(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv179>(r);
    CCharacter* owner = nullptr;
    Wardrobe* w = WardrobeOf(179, m.agentId, &owner);
    if (w && Content(179, CONTENT_WARDROBE_RECORD, m.id, "wardrobeDef")) {
        w->recordId = m.id;
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

bool StoreFour(uint16_t (&into)[4], uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    const uint16_t values[4] = {a, b, c, d};
    if (std::memcmp(into, values, sizeof values) == 0)
        return false;
    std::memcpy(into, values, sizeof values);
    return true;
}

bool Recv180(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv180>(r);
    CCharacter* owner = nullptr;
    if (Wardrobe* w = WardrobeOf(180, m.agentId, &owner); w && StoreFour(w->values, m.a, m.b, m.c, m.d))
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    return true;
}

bool Recv181(void*, const void* r) {
    CCharacter* owner = nullptr;
    if (Wardrobe* w = ControlledWardrobe(181, &owner)) {
        w->gliderId = Rec<CharMsgSrv181>(r).gliderId;
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

bool Recv182(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv182>(r);
    CCharacter* owner = nullptr;
    if (Wardrobe* w = WardrobeOf(182, m.agentId, &owner)) {
        ReplaceBits(&w->unlocks, m);
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

bool Recv256(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv256>(r);
    CCharacter* owner = nullptr;
    Wardrobe* w = WardrobeOf(256, m.agentId, &owner);
    if (w && Content(256, CONTENT_MAIL_CARRIER, m.carrierId, "m_equippedMailCarrier")) {
        w->mailCarrierId = m.carrierId;
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

bool SetDyes(uint32_t msgId, uint32_t agentId, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    CCharacter* owner = nullptr;
    if (Wardrobe* w = WardrobeOf(msgId, agentId, &owner); w && StoreFour(w->dyes, a, b, c, d))
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    return true;
}

bool Recv294(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv294>(r);
    return SetDyes(294, m.agentId, m.a, m.b, m.c, m.d);
}
bool Recv295(void*, const void* r) { return SetDyes(295, Rec<CharMsgSrv295>(r).agentId, 0, 0, 0, 0); }

bool Recv296(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv296>(r);
    CCharacter* owner = nullptr;
    if (Wardrobe* w = WardrobeOf(296, m.agentId, &owner)) {
        w->outfitId = m.outfitId;
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

bool Recv297(void*, const void* r) {
    CCharacter* owner = nullptr;
    if (Wardrobe* w = WardrobeOf(297, Rec<CharMsgSrv297>(r).agentId, &owner)) {
        w->outfitId = 0;
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

bool Recv298(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv298>(r);
    CCharacter* owner = nullptr;
    if (Wardrobe* w = WardrobeOf(298, m.agentId, &owner)) {
        ReplaceBits(&w->outfitUnlocks, m);
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

bool Recv299(void*, const void* r) {
    CCharacter* owner = nullptr;
    if (Wardrobe* w = ControlledWardrobe(299, &owner)) {
        w->outfitUnlocks.Set(Rec<CharMsgSrv299>(r).outfitId, true);
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

bool Recv300(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv300>(r);
    CCharacter* owner = nullptr;
    if (Wardrobe* w = WardrobeOf(300, m.agentId, &owner); w && w->value != m.value) {
        w->value = m.value;
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

bool Recv463(void*, const void* r) {
    CCharacter* owner = nullptr;
    if (Wardrobe* w = ControlledWardrobe(463, &owner)) {
        w->skins.Set(Rec<CharMsgSrv463>(r).id, true);
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

bool Recv464(void*, const void* r) {
    const auto& m = Rec<CharMsgSrv464>(r);
    CCharacter* owner = nullptr;
    if (Wardrobe* w = WardrobeOf(464, m.agentId, &owner)) {
        ReplaceBits(&w->skins, m);
        Changed(nullptr, owner, CHAR_FEATURE_WARDROBE);
    }
    return true;
}

}  // namespace

const CharMsgHandlerEntry g_charMsgFeatureHandlers[] = {
    {17, &Recv17},
    {18, &Recv18},
    {19, &Recv19},
    {20, &Recv20},
    {21, &Recv21},
    {22, &Recv22},
    {23, &Recv23},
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
    {179, &Recv179},
    {180, &Recv180},
    {181, &Recv181},
    {182, &Recv182},
    {251, &Recv251},
    {252, &Recv252},
    {253, &Recv253},
    {254, &Recv254},
    {256, &Recv256},
    {266, &RecvMinipetNothing},
    {267, &RecvMinipetNothing},
    {268, &RecvMinipetNothing},
    {269, &RecvMinipetNothing},
    {294, &Recv294},
    {295, &Recv295},
    {296, &Recv296},
    {297, &Recv297},
    {298, &Recv298},
    {299, &Recv299},
    {300, &Recv300},
    {463, &Recv463},
    {464, &Recv464},
};
const unsigned g_charMsgFeatureHandlerCount = sizeof g_charMsgFeatureHandlers / sizeof g_charMsgFeatureHandlers[0];
