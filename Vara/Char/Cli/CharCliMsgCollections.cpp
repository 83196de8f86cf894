// Handlers of the account unlock messages of the controlled player: dyes,
// minipets and PvP heroes. Word arrays replace a set as sent.

#include <cstring>

#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"

using namespace CharClient;

namespace {

// The largest word array of these messages (message 171's 8-bit count).
constexpr unsigned UNLOCK_WORDS_MAX = 0xFFFF;

// Copies the message's unaligned words out, then hands them on.
template <class E, class F>
void WithWords(const E* entries, unsigned count, F use) {
    static_assert(sizeof(E) == sizeof(uint32_t));
    TArray<uint32_t> words;
    words.SetCount(count < UNLOCK_WORDS_MAX ? count : UNLOCK_WORDS_MAX);
    if (count)
        std::memcpy(words.Data(), entries, words.Count() * sizeof(uint32_t));
    use(words.Data(), words.Count());
}

CPlayer* Controlled(uint32_t msgId) { return CharMsgControlledPlayer(msgId, true); }

// ---- Dyes ----

bool Recv170(void*, const void* r) {
    if (CPlayer* player = Controlled(170))
        player->GetDyeMgr().RemoveDye(CharMsgRecord<CharMsgSrv170>(r).bit);
    return true;
}

bool Recv171(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv171>(r);
    if (CPlayer* player = Controlled(171))
        WithWords(m.bits, m.bitsCount, [&](const uint32_t* w, unsigned n) { player->GetDyeMgr().ReplaceDyes(w, n); });
    return true;
}

bool Recv172(void*, const void* r) {
    CPlayer* player = Controlled(172);
    if (player && !player->GetDyeMgr().UnlockDye(CharMsgRecord<CharMsgSrv172>(r).bit))
        return CharMsgDrop(172, "dye id within the content");
    return true;
}

// ---- Minipets ----

bool Recv264(void*, const void* r) {
    if (CPlayer* player = Controlled(264))
        player->GetMinipetCollection().SetOptionFromServer(CharMsgRecord<CharMsgSrv264>(r).flag != 0);
    return true;
}

bool Recv265(void*, const void* r) {
    CPlayer* player = Controlled(265);
    if (player && !player->GetMinipetCollection().SetSummoned(CharMsgRecord<CharMsgSrv265>(r).minipetId))
        return CharMsgDrop(265, "!minipetDataId || m_minipetUnlocks.BitTest(minipetDataId)");
    return true;
}

bool Recv270(void*, const void* r) {
    CPlayer* player = Controlled(270);
    if (player && !player->GetMinipetCollection().UnlockMinipet(CharMsgRecord<CharMsgSrv270>(r).minipetId))
        return CharMsgDrop(270, "minipetDataId != 0 and within the content");
    return true;
}

bool Recv271(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv271>(r);
    if (CPlayer* player = Controlled(271))
        WithWords(m.unlockBits, m.unlockBitsCount,
                  [&](const uint32_t* w, unsigned n) { player->GetMinipetCollection().ReplaceMinipets(w, n); });
    return true;
}

// ---- PvP heroes ----

bool Recv382(void*, const void* r) {
    CPlayer* player = Controlled(382);
    if (player && !player->GetPvpHeroCollection().SetSelected(CharMsgRecord<CharMsgSrv382>(r).heroId))
        return CharMsgDrop(382, "heroDef");
    return true;
}

bool Recv383(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv383>(r);
    if (CPlayer* player = Controlled(383))
        WithWords(m.heroes, m.heroesCount,
                  [&](const uint32_t* w, unsigned n) { player->GetPvpHeroCollection().ReplaceHeroes(w, n); });
    return true;
}

bool Recv384(void*, const void* r) {
    CPlayer* player = Controlled(384);
    if (player && !player->GetPvpHeroCollection().UnlockHero(CharMsgRecord<CharMsgSrv384>(r).heroId))
        return CharMsgDrop(384, "heroDef within the content");
    return true;
}

}  // namespace

const CharMsgHandlerEntry g_charMsgCollectionHandlers[] = {
    {170, &Recv170}, {171, &Recv171}, {172, &Recv172}, {264, &Recv264}, {265, &Recv265},
    {270, &Recv270}, {271, &Recv271}, {382, &Recv382}, {383, &Recv383}, {384, &Recv384},
};
const unsigned g_charMsgCollectionHandlerCount = sizeof g_charMsgCollectionHandlers / sizeof g_charMsgCollectionHandlers[0];
