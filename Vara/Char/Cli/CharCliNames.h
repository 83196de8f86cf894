#pragma once
// The names of characters as coded text, their emotes in the chat log, and
// the small rules and requests of a character that need nothing beyond the
// character model.
//
// Coded results live in the calling thread's text scratch pool until its
// next TextFrameEnd.

#include <cstdint>

#include "Engine/Text/TextFormat.h"

namespace CharClient {

class CCharacter;

// Name-form kinds: 0 and 1 wrap the name in a decorated form, 2 leaves it bare.
constexpr uint32_t CHAR_NAME_FORM_PLAIN = 2;
// Text ids of the name forms and of a literal name.
constexpr uint32_t CHAR_TEXT_NAME_FORM_0 = 47152;
constexpr uint32_t CHAR_TEXT_NAME_FORM_1 = 46957;
constexpr uint32_t CHAR_TEXT_NAME_LITERAL = 49787;
// The chat channel of emotes.
constexpr uint32_t CHAR_CHAT_CHANNEL_EMOTE = 13;

// The name unchanged for kind 2; else the kind's form with the name as its
// coded parameter.
TextCoded CharNameWrap(uint32_t kind, TextCoded name);
// The character's name: its player's display name; else a name override that is a
// valid literal (an invalid one counts as absent); else its monster name;
// else empty (species names come with the content helper). Monster names
// and overrides are wrapped in the name form (kind 2 without core stats).
TextCoded CharNameGet(const CCharacter& character);

// Where emotes find their texts and where they print. The default knows no
// emote and prints nothing; the chat context installs its own.
class IEmoteChat {
public:
    // The emote's two text ids (0: none); false without such an emote.
    virtual bool FindEmote(uint32_t emoteId, uint32_t* textWithoutTarget, uint32_t* textWithTarget) = 0;
    virtual void Print(uint32_t channel, TextCoded text) = 0;

protected:
    ~IEmoteChat() = default;
};
void CharCliSetEmoteChat(IEmoteChat* chat);

// The order manager's emote of a character: the character's listeners hear
// it; then, with a finalized controlled character, a player's emote or one
// aimed at the controlled character prints its text.
void CharPlayEmote(CCharacter& character, uint32_t emoteId, uint32_t targetAgentId, uint32_t flag);

// FLAG_STATE_2 set and FLAG_STATE_10000000 clear.
bool CharIsState2Active(const CCharacter& character);
// Sends request 49 unless the character is downed; false when nothing went.
bool CharRequestMessage49(const CCharacter& character);

}  // namespace CharClient
