// Registration of the character message table, the placeholder handler of
// messages whose owning module is not built, and the shared lookups.

#include "Vara/Char/Cli/CharCliMsg.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Services/Msg/MsgDef.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgDefs.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliPlayer.h"

namespace {

// Raised by CharMsgDrop and, for a miss that is not to be logged, directly by
// CharMsgControlledPlayer. Dropped messages are also in s_handled, which rises before the handler
// runs: ten messages with three drops give 10 handled and 3 dropped.
uint32_t s_dropped = 0;
uint32_t s_handled = 0;
// Indexed by message id; ids that are not character messages leave null gaps. CharCliMsgStartup
// must fill the slot of each id it registers, because RecvCharacterMessage calls through it
// directly.
MsgHandler s_handlers[CHAR_SRV_MSG_END] = {};

// Messages whose owning module (inventory, stats, skills, progression and
// the other features) has not landed: they are read, logged and dropped.
bool RecvPlaceholder(void*, const void* record) {
    // The id is the first two bytes of the record; memcpy reads them whatever the record's
    // alignment.
    uint16_t id = 0;
    std::memcpy(&id, record, sizeof id);
    return CharMsgDrop(id, "no handler module yet");
}

// Every character message enters here: it is counted, then handed to the
// handler of its id.
bool RecvCharacterMessage(void* context, const void* record) {
    uint16_t id = 0;
    std::memcpy(&id, record, sizeof id);
    ++s_handled;
    s_handlers[id](context, record);
    return true;
}

void AddFamily(const CharMsgHandlerEntry* entries, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        // An id belongs to one family only: a second handler for the same slot stops here instead
        // of silently replacing the first.
        ASSERT(entries[i].id < CHAR_SRV_MSG_END && !s_handlers[entries[i].id]);
        s_handlers[entries[i].id] = entries[i].handler;
    }
}

}  // namespace

void CharCliMsgStartup() {
    // A repeated call must skip the families, whose slots are already taken and would trip
    // AddFamily's assertion. The checks and the registration below still run on each call.
    static bool s_familiesAdded = false;
    if (!s_familiesAdded) {
        AddFamily(g_charMsgObjectHandlers, g_charMsgObjectHandlerCount);
        AddFamily(g_charMsgAccountHandlers, g_charMsgAccountHandlerCount);
        AddFamily(g_charMsgInvHandlers, g_charMsgInvHandlerCount);
        AddFamily(g_charMsgSkillHandlers, g_charMsgSkillHandlerCount);
        AddFamily(g_charMsgKennelHandlers, g_charMsgKennelHandlerCount);
        AddFamily(g_charMsgFeatureHandlers, g_charMsgFeatureHandlerCount);
        AddFamily(g_charMsgProgressHandlers, g_charMsgProgressHandlerCount);
        AddFamily(g_charMsgCollectionHandlers, g_charMsgCollectionHandlerCount);
        s_familiesAdded = true;
    }
    MsgRecvDef recvs[CHAR_SRV_MSGS];
    for (unsigned i = 0; i < CHAR_SRV_MSGS; ++i) {
        const CharMsgDefEntry& entry = g_charSrvDefs[i];
        ASSERT(entry.def[0].param == entry.id);
        // Handlers view the raw record as a struct, so the size the definition yields has to agree
        // with the size the table states.
        ASSERT(MsgDefGetSize(entry.def) == entry.recordBytes);
        // Must follow the families: only slots still empty get the placeholder, and AddFamily
        // would assert on slots filled earlier.
        if (!s_handlers[entry.id])
            s_handlers[entry.id] = &RecvPlaceholder;
        recvs[i] = {entry.def, &RecvCharacterMessage};
    }
    MsgFieldDef* sends[CHAR_CLI_MSGS];
    for (unsigned i = 0; i < CHAR_CLI_MSGS; ++i) {
        ASSERT(MsgDefGetSize(g_charCliDefs[i].def) == g_charCliDefs[i].recordBytes);
        sends[i] = g_charCliDefs[i].def;
    }
    MsgChannelRegister(MSG_PROTOCOL_GAME, 0, CHAR_CLI_MSGS, sends, CHAR_SRV_MSGS, recvs, CHAR_MSG_MODULE);
}

MsgHandler CharCliMsgGetHandler(uint32_t msgId) { return msgId < CHAR_SRV_MSG_END ? s_handlers[msgId] : nullptr; }

// An id out of range yields null and therefore false. Ids served by RecvOtherModule also yield
// false, although that handler drops its messages too.
bool CharCliMsgIsPlaceholder(uint32_t msgId) { return CharCliMsgGetHandler(msgId) == &RecvPlaceholder; }

uint32_t CharCliMsgGetDropped() { return s_dropped; }
uint32_t CharCliMsgGetHandled() { return s_handled; }

bool CharMsgDrop(uint32_t msgId, const char* check) {
    ++s_dropped;
    // File and line are the same for each drop, so the id and the check text are what tell the log
    // lines apart.
    DataCheckFailed(__FILE__, __LINE__, "character message %u dropped: %s", msgId, check);
    return true;
}

CharClient::CCharacter* CharMsgFinalizedCharacter(uint32_t msgId, uint32_t agentId) {
    CharClient::CCharacter* character = CharClientContext()->CharacterFindFinalized(agentId);
    if (!character)
        CharMsgDrop(msgId, "character");
    return character;
}

CharClient::CCharacter* CharMsgMonster(uint32_t msgId, uint32_t agentId) {
    CharClient::CCharacter* character = CharMsgCharacter(msgId, agentId);
    if (character && !character->IsMonster()) {
        CharMsgDrop(msgId, "character->IsMonster()");
        return nullptr;
    }
    return character;
}

CharClient::CPlayer* CharMsgPlayer(uint32_t msgId, uint32_t playerId) {
    CharClient::CPlayer* player = CharClientContext()->PlayerFind(playerId);
    if (!player)
        CharMsgDrop(msgId, "player");
    return player;
}

CharClient::CPlayer* CharMsgControlledPlayer(uint32_t msgId, bool reported) {
    CharClient::CPlayer* player = CharClientContext()->GetControlledPlayer();
    if (!player) {
        // Both ways count the drop; the flag decides only whether a log line is written.
        if (reported)
            CharMsgDrop(msgId, "player");
        else
            ++s_dropped;
    }
    return player;
}

bool CharMsgLiteralOk(uint32_t msgId, const char16_t* text, const char* field) {
    if (text && TextValidateLiteral(text))
        return true;
    CharMsgDrop(msgId, field);
    return false;
}
