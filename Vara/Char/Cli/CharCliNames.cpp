// Character names as coded text, emotes, and the small rules and requests
// of a character.

#include "Vara/Char/Cli/CharCliNames.h"

#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliRules.h"

namespace CharClient {

namespace {

IEmoteChat* s_emoteChat = nullptr;

TextCoded LiteralName(const char16_t* name) {
    return TextEncodeStrWithParams(CHAR_TEXT_NAME_LITERAL,
                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{name})});
}

// The name form of the character's core stats; the character model keeps
// no form of its own yet, so every name is bare.
uint32_t NameFormOf(const CCharacter&) { return CHAR_NAME_FORM_PLAIN; }

}  // namespace

TextCoded CharNameWrap(uint32_t kind, TextCoded name) {
    if (kind == CHAR_NAME_FORM_PLAIN)
        return name;
    return TextEncodeStrWithParams(kind == 1 ? CHAR_TEXT_NAME_FORM_1 : CHAR_TEXT_NAME_FORM_0,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)});
}

TextCoded CharNameGet(const CCharacter& character) {
    if (character.IsPlayer()) {
        const CPlayer* player = character.GetPlayer();
        return player ? player->GetDisplayName() : TextCoded{};
    }
    TextCoded name;
    const char16_t* override = character.GetNameOverride();
    if (override && TextValidateLiteral(override))
        name = LiteralName(override);
    else if (const char16_t* monster = character.GetMonsterName(); monster && monster[0])
        name = LiteralName(monster);
    else
        name = CharNameOfWorldOrSpecies(character);
    if (!name.words)
        return TextCoded{};
    return CharNameWrap(NameFormOf(character), name);
}

void CharCliSetEmoteChat(IEmoteChat* chat) { s_emoteChat = chat; }

void CharPlayEmote(CCharacter& character, uint32_t emoteId, uint32_t targetAgentId, uint32_t flag) {
    character.Notify(&ICharacterNotify::OnEmote, emoteId, targetAgentId, flag);
    CContext* context = CharClientContext();
    const CCharacter* controlled = context->GetControlledCharacter();
    if (!controlled || !s_emoteChat)
        return;
    if (!character.IsPlayer() && targetAgentId != controlled->GetAgentId())
        return;
    // The portal's relationship kinds 0 and 1 with the player's user silence it.
    if (character.IsPlayer() && CharRuleContexts().GetRelationKind(character.GetPlayerId()) < CHAR_RELATION_KINDS_SILENT)
        return;
    uint32_t without = 0, with = 0;
    if (!s_emoteChat->FindEmote(emoteId, &without, &with)) {
        DataCheckFailed(__FILE__, __LINE__, "emote %u: %s", emoteId, "emoteDef != NULL");
        return;
    }
    const TextCoded self = CharDisplayNameGet(character);
    if (!self.words)
        return;
    const CCharacter* target = targetAgentId ? context->CharacterFindFinalized(targetAgentId) : nullptr;
    if (target && with) {
        // Both names stay in the scratch pool until the frame ends.
        const TextCoded other = CharDisplayNameGet(*target);
        if (other.words) {
            s_emoteChat->Print(CHAR_CHAT_CHANNEL_EMOTE,
                               TextEncodeStrWithParams(with, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, self),
                                                              TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, other)}));
            return;
        }
    }
    if (without)
        s_emoteChat->Print(CHAR_CHAT_CHANNEL_EMOTE,
                           TextEncodeStrWithParams(without, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, self)}));
}

bool CharIsState2Active(const CCharacter& character) {
    const uint32_t flags = character.GetFlags();
    return (flags & CCharacter::FLAG_STATE_2) && !(flags & CCharacter::FLAG_STATE_10000000);
}

bool CharRequestMessage49(const CCharacter& character) {
    if (character.IsDowned())
        return false;
    return CharRequestSend(CharMsgCli49{49});
}

}  // namespace CharClient
