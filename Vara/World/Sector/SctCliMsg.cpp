// The sector messages: each finds the sector record and hands it to the
// context of the calling thread.

#include "Vara/World/Sector/SctCliMsg.h"

#include "Vara/Content/Content.h"
#include "Vara/World/Sector/SctCliContext.h"

namespace {

// Turns the server's sector messages into calls on the sector context. Each s_def table describes
// a message's fields, and SECTOR_MESSAGES ties it to a record size and a handler. SctCliMsgStartup
// registers that table. A handler casts its untyped record to the struct its row names, so
// definition, struct and row have to change together.
constinit MsgFieldDef s_defSrv952[] = {MsgId(952), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv953_word[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_defSrv953[] = {MsgId(953),
                                       MsgField(MP_ARRAY_VAR_LARGE, SectorClient::CContext::REVEAL_WORDS_MAX,
                                                s_defSrv953_word),
                                       MsgEnd()};
constinit MsgFieldDef s_defSrv954[] = {MsgId(954), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};

// Id 0 gives null without a content lookup. RecvCurrentSector passes a null on, while
// RecvSectorRevealed drops the message.
const void* FindSector(uint32_t sectorId) { return sectorId ? ContentContext()->GetSectorDef(sectorId) : nullptr; }

void RecvCurrentSector(const void* record) {
    const auto* msg = static_cast<const SctMsgSrv952*>(record);
    SectorClientContext()->SetCurrentSector(FindSector(msg->sectorId));
}

void RecvRevealBits(const void* record) {
    const auto* msg = static_cast<const SctMsgSrv953*>(record);
    const unsigned count = msg->wordsCount;
    // A null array is accepted only with a count of 0. The second check keeps the copy inside the
    // stack buffer, and a message failing either one leaves the reveal bits alone.
    if (!WLD_MSG_CHECK(msg->words || !count, msg->msgId, "message.sectors") ||
        !WLD_MSG_CHECK(count <= SectorClient::CContext::REVEAL_WORDS_MAX, msg->msgId, "sectorsCount"))
        return;
    // The element record is one packed word: the array is the words.
    static_assert(sizeof(SctMsgSrv953_word) == sizeof(uint32_t));
    uint32_t words[SectorClient::CContext::REVEAL_WORDS_MAX];
    // Reading through the packed struct assumes no alignment, which a cast of the array to
    // uint32_t* would. Entries from count on stay unset, so count must go along with the buffer.
    for (unsigned i = 0; i < count; ++i)
        words[i] = msg->words[i].word;
    SectorClientContext()->ReplaceRevealBits(words, count);
}

void RecvSectorRevealed(const void* record) {
    const auto* msg = static_cast<const SctMsgSrv954*>(record);
    const void* sectorDef = FindSector(msg->sectorId);
    if (!WLD_MSG_CHECK(sectorDef, msg->msgId, "sectorDef"))
        return;
    SectorClientContext()->SetRevealed(sectorDef, msg->revealed != 0);
}

constexpr WldMsgEntry SECTOR_MESSAGES[] = {
    {952, s_defSrv952, sizeof(SctMsgSrv952), &RecvCurrentSector},
    {953, s_defSrv953, sizeof(SctMsgSrv953), &RecvRevealBits},
    {954, s_defSrv954, sizeof(SctMsgSrv954), &RecvSectorRevealed},
};

}  // namespace

void SctCliMsgStartup() { WldMsgRegister(SCT_MSG_MODULE, SECTOR_MESSAGES, sizeof SECTOR_MESSAGES / sizeof *SECTOR_MESSAGES); }
