// The program's chat log: the sinks of the world contexts, the progression
// managers, the skill bar and the combat log, decoded and written out.

#include "Vara/Main/MainChat.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliCombatLog.h"
#include "Vara/Char/Cli/CharCliNames.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Main/MainCinematic.h"
#include "Vara/Main/MainDataLink.h"
#include "Vara/Main/MainGameplay.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Alert/AlertSources.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Squad/SquadCli.h"

namespace {

// A line on its way through the decoder.
struct PendingLine {
    uint32_t channel;
    uint32_t kind;
    uint32_t textId;  // 0: the coded text names no single id
};

constinit bool s_chatStarted = false;
TArray<PendingLine*> s_pending;

void Write(const PendingLine& line, const char16_t* text) {
    char utf8[1024];
    if (text && text[0])
        StrConvertWideToUtf8(utf8, text, sizeof utf8);
    else if (line.textId)
        StrPrintf(utf8, sizeof utf8, "text %u", line.textId);
    else
        StrCopy(utf8, "(a text this build lacks)", sizeof utf8);
    ConsoleLine(CONSOLE_OUT, "Vl2: chat (channel %u, kind %u): %s", line.channel, line.kind, utf8);
    LogPrintfA(LOG_DEBUG, "chat (channel %u, kind %u): %s", line.channel, line.kind, utf8);
    // The notices among the lines are announced as the player reads them.
    Alert::AlertChatLine(line.channel, line.kind, text);
}

void Decoded(void* param, const char16_t* text) {
    auto* line = static_cast<PendingLine*>(param);
    for (unsigned i = 0; i < s_pending.Count(); ++i)
        if (s_pending[i] == line) {
            s_pending.RemoveAt(i);
            break;
        }
    Write(*line, text);
    MemDelete(line);
}

void AddCoded(uint32_t channel, uint32_t kind, const char16_t* coded, uint32_t textId) {
    if (!s_chatStarted)
        return;
    const PendingLine line = {channel, kind, textId};
    // Only valid coded text is decoded; without a string source there is
    // nothing to decode it with.
    if (!coded || !coded[0] || !TextValidateCoded(coded) || !TextGetSource()) {
        Write(line, nullptr);
        return;
    }
    auto* pending = MemNew<PendingLine>(MemCategoryGetUI(), line);
    s_pending.Add(pending);
    TextDecodeAsync(TextCoded(coded), &Decoded, pending);
}

class CWorldChat final : public IWldChat, public CharClient::ICharChatLines, public CharClient::IEmoteChat {
public:
    // An emote's texts are its content record's.
    bool FindEmote(uint32_t emoteId, uint32_t* textWithoutTarget, uint32_t* textWithTarget) override {
        const Content::CContext* content = ContentContext();
        const auto* record = content ? static_cast<const uint8_t*>(content->GetEmoteDef(emoteId)) : nullptr;
        if (!record)
            return false;
        std::memcpy(textWithoutTarget, record + ContentSchema::EMOTE_TEXT, sizeof *textWithoutTarget);
        std::memcpy(textWithTarget, record + ContentSchema::EMOTE_TEXT_TARGET, sizeof *textWithTarget);
        return true;
    }
    void Print(uint32_t channel, TextCoded text) override { ::AddCoded(channel, 0, text.words, 0); }
    void AddCoded(uint32_t channel, uint32_t kind, TextCoded coded, const char16_t* literal) override {
        if (literal && s_chatStarted) {
            Write(PendingLine{channel, kind, 0}, literal);
            return;
        }
        ::AddCoded(channel, kind, coded.words, 0);
    }
    void AddMessage(uint32_t textId, uint32_t channel, uint32_t displayType) override {
        MainChatAddText(channel, displayType, textId);
    }
    void AddText(uint32_t channel, TextCoded text) override { ::AddCoded(channel, 0, text.words, 0); }
};
CWorldChat s_chat;

void SkillLine(uint32_t channel, uint32_t kind, uint32_t textId) { MainChatAddText(channel, kind, textId); }

// The combat log's lines are of kind 1 on the combat channel.
constexpr uint32_t COMBAT_CHAT_CHANNEL = 4;
void CombatLine(uint32_t kind, const char16_t* codedText) { AddCoded(COMBAT_CHAT_CHANNEL, kind, codedText, 0); }

// The chat context's lines (the server's and the player's): the display
// type is the kind.
class CChatLines final : public ChatClient::IContextNotify {
public:
    void OnLineAdded(ChatClient::CChannel* channel, const ChatClient::CLine& line) override {
        ::AddCoded(channel->GetChatChannel(), line.displayType, line.text.Str(), 0);
    }
    // A panel's link on its way into the chat input.
    void OnInsertText(const char16_t* text) override {
        char utf8[256];
        StrConvertWideToUtf8(utf8, text, sizeof utf8);
        ConsoleLine(CONSOLE_OUT, "Vl2: the chat input takes the link [&%s]", utf8);
    }
    // Every filtered text on the screen decodes again at the new level.
    void OnFilterLevelChanged(uint32_t, uint32_t) override { CtlUiNotifyChatFilterChanged(); }
};
CChatLines s_chatLines;

// The channels the chat log keeps: what players say and do.
constexpr uint32_t LOGGED_CHANNELS[] = {CHAT_CHANNEL_EMOTE, CHAT_CHANNEL_GUILD_FILTER, CHAT_CHANNEL_LOCAL,
                                        CHAT_CHANNEL_MAP, CHAT_CHANNEL_TEAM};

void OpenChatLog(ChatClient::CContext* chat) {
    char16_t data[ENV_MAX_PATH];
    EnvGetUserDataFolder(ENV_MAX_PATH, data);
    FileCreateDirectoryTree(data, false);
    char16_t path[ENV_MAX_PATH];
    ChatClient::ChatLogDefaultPath(path, ENV_MAX_PATH);
    if (!chat->OpenLog(path))
        return;
    for (uint32_t channel : LOGGED_CHANNELS)
        chat->LogChannel(channel);
}

// /.return: back to character selection (the view acts only in play).
void ReturnToCharSelect() {
    if (View::CContext* view = ViewContextGet())
        view->ReturnToCharSelect();
}

// Typed commands carry the gameplay scene's target.
uint32_t CommandTarget() { return static_cast<uint32_t>(MainGameplaySelected()); }

// The chat window's active fade follows the chat's active state.
bool ChatActive() {
    const ChatClient::CContext* chat = ChatClientContext();
    return chat && chat->GetOption0();
}

void SetChatStateHook(bool (*state)()) {
    Ui::AnimControllerHooks hooks = Ui::AnimControllerGetHooks();
    hooks.chatState = state;
    Ui::AnimControllerSetHooks(hooks);
}

uint32_t ChatFilterLevel() {
    const ChatClient::CContext* chat = ChatClientContext();
    return chat ? chat->GetFilterLevel() : 0;
}

}  // namespace

void MainChatAddText(uint32_t channel, uint32_t kind, uint32_t textId) {
    if (s_chatStarted && textId)
        AddCoded(channel, kind, TextEncodeStr(textId).words, textId);
}

void MainChatStart() {
    if (s_chatStarted)
        return;
    s_chatStarted = true;
    WldSetChat(&s_chat);
    CharClient::CharSetChatLines(&s_chat);
    CharClient::CharCliSetEmoteChat(&s_chat);
    CharClient::CharCliSetSkillChatSink(&SkillLine);
    CharClient::CombatLogSetChatSink(&CombatLine);
    MainDataLinkStart();
    ChatCommandSetAudioConsole(&AuVaraRunDebugCommand);
    ChatCommandSetCinemaConsole(&MainCinematicCommand);
    ChatCommandSetReturnHook(&ReturnToCharSelect);
    ChatCommandSetTargetHook(&CommandTarget);
    if (ChatClient::CContext* chat = ChatClientContext()) {
        chat->Start();
        // The tabs and options from the account's preferences (the default
        // tabs when it holds none), kept with them until the chat stops.
        chat->Pref().Register();
        chat->AddListener(&s_chatLines);
        OpenChatLog(chat);
        CtlUiSetChatFilterLevelHook(&ChatFilterLevel);
        SetChatStateHook(&ChatActive);
        // Custom, guild, party and squad chat and the whispers go through
        // the portal; its guild data may be there already.
        if (PortalClient::CContext* portal = PortalClientContextGet()) {
            chat->AttachPortal(portal);
            if (portal->GetClientUser())
                chat->PortalReady();
        }
        // The squad's markers are told in chat, and the player's subgroup
        // of the squad is the party channel.
        if (SquadClient::CContext* squad = SquadClientContext())
            chat->AttachSquad(squad);
    }
}

void MainChatStop() {
    if (!s_chatStarted)
        return;
    s_chatStarted = false;
    WldSetChat(nullptr);
    CharClient::CharSetChatLines(nullptr);
    CharClient::CharCliSetEmoteChat(nullptr);
    CharClient::CharCliSetSkillChatSink(nullptr);
    CharClient::CombatLogSetChatSink(nullptr);
    MainDataLinkStop();
    ChatCommandSetAudioConsole(nullptr);
    ChatCommandSetCinemaConsole(nullptr);
    ChatCommandSetReturnHook(nullptr);
    ChatCommandSetTargetHook(nullptr);
    CtlUiSetChatFilterLevelHook(nullptr);
    SetChatStateHook(nullptr);
    if (ChatClient::CContext* chat = ChatClientContext()) {
        chat->RemoveListener(&s_chatLines);
        chat->Stop();
    }
    for (PendingLine* line : s_pending) {
        TextDecodeCancel(&Decoded, line);
        MemDelete(line);
    }
    s_pending.Free();
}
