#include "bench/Vara/Ui/UiBenchChars.h"

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextSource.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/Content.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

PropContext* s_props = nullptr;
CTextMemorySource s_texts;

}  // namespace

void UiBenchCharacterWorld() {
    static const bool started = [] {
        TextStartup();
        ContentStartup();
        MsgStartup();
        CharCliContextStartup();
        CharCliMsgStartup();
        static chartest::CAgentWorldScope agents;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        s_props = PropContextGet();
        CharClientContext()->PlayerCreate(1, u"Hero", Guid{}, 1);
        return true;
    }();
    (void)started;
    // Other benchmarks of the program make property contexts and text
    // sources of their own current: this world's are made current again.
    PropContextSet(s_props);
    TextSetSource(&s_texts);
}

CharClient::CCharacter* UiBenchControl(uint32_t agentId) {
    UiBenchCharacterWorld();
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context->CharacterGet(agentId);
    if (!character)
        return nullptr;
    // A player owns one character for good: each hero has a player of its
    // own (the one its key names).
    CharClient::CPlayer* player = character->GetPlayer();
    if (!player)
        return nullptr;
    if (!player->GetCharOwned())
        player->SetCharOwned(agentId);
    if (player->GetCharOwned() != character)
        return nullptr;
    // The player first, so that its character is taken as its own.
    context->SetControlledPlayer(player);
    if (!player->SetCharControlled(agentId))
        return nullptr;
    return character;
}
