#pragma once
// What the handler families of the character message module share: their
// tables, the lookups of their targets and the drop report.

#include <cstdint>

#include "Services/Msg/MsgChannel.h"
#include "Vara/Char/Cli/CharCliContext.h"

struct CharMsgHandlerEntry {
    uint16_t id;
    MsgHandler handler;
};

// The families: character object messages, account and player messages.
extern const CharMsgHandlerEntry g_charMsgObjectHandlers[];
extern const unsigned g_charMsgObjectHandlerCount;
extern const CharMsgHandlerEntry g_charMsgAccountHandlers[];
extern const unsigned g_charMsgAccountHandlerCount;
// Inventory, core stats, endurance, health and death penalty.
extern const CharMsgHandlerEntry g_charMsgInvHandlers[];
extern const unsigned g_charMsgInvHandlerCount;
// Skills, skill bar, profession mechanics, specializations and traits.
extern const CharMsgHandlerEntry g_charMsgSkillHandlers[];
extern const unsigned g_charMsgSkillHandlerCount;
// The kennel.
extern const CharMsgHandlerEntry g_charMsgKennelHandlers[];
extern const unsigned g_charMsgKennelHandlerCount;
// Adventures, instruments, collections, crafting, wardrobe and the other player features.
extern const CharMsgHandlerEntry g_charMsgFeatureHandlers[];
extern const unsigned g_charMsgFeatureHandlerCount;
// Dye, minipet and PvP hero unlocks, currencies, ladder seasons and the PvP state.
extern const CharMsgHandlerEntry g_charMsgCollectionHandlers[];
extern const unsigned g_charMsgCollectionHandlerCount;
// Progress, reward tracks, task regions and WvW abilities.
extern const CharMsgHandlerEntry g_charMsgProgressHandlers[];
extern const unsigned g_charMsgProgressHandlerCount;

// Logs a dropped message with the check that failed; returns true, the
// handlers' answer.
bool CharMsgDrop(uint32_t msgId, const char* check);

// Lookups that report a missing target (check text "character",
// "player") and answer null.
// The first is inline: most character messages begin with it.
inline CharClient::CCharacter* CharMsgCharacter(uint32_t msgId, uint32_t agentId) {
    CharClient::CCharacter* character = CharClientContext()->CharacterGet(agentId);
    if (!character) [[unlikely]]
        CharMsgDrop(msgId, "character");
    return character;
}
CharClient::CCharacter* CharMsgFinalizedCharacter(uint32_t msgId, uint32_t agentId);
CharClient::CCharacter* CharMsgMonster(uint32_t msgId, uint32_t agentId);
CharClient::CPlayer* CharMsgPlayer(uint32_t msgId, uint32_t playerId);
// reported: a missing player is logged; otherwise it is dropped silently.
CharClient::CPlayer* CharMsgControlledPlayer(uint32_t msgId, bool reported);
// A literal text field of a message: present, terminated within its limit
// (the unpacking did that) and free of control characters.
bool CharMsgLiteralOk(uint32_t msgId, const char16_t* text, const char* field);
// The unpacked record of the message type.
template <class R>
const R& CharMsgRecord(const void* record) {
    return *static_cast<const R*>(record);
}
