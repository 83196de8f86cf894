// The chat module's messages.

#include "Vara/Chat/Cli/CtCliMsg.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Services/Msg/MsgDef.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace {

#pragma pack(push, 1)
// Defines the chat records exchanged with the server, sends the outgoing ones (170 to 173) and
// handles the incoming ones (517 to 520). Each record has a packed struct and a field list that
// describe the same layout, and startup registers both directions. A chat line arrives in pieces:
// 518 records add text to the context's buffer, then a 519 record supplies channel, name and
// sender and turns the buffer into a message. The handlers do nothing to the chat when there is no
// context.
struct ChatMsgGuild {  // 170
    uint16_t msgId;
    const char16_t* text;
    Guid guild;
    uint32_t argument;
    uint8_t flag;
};
struct ChatMsgMegaphone {  // 171
    uint16_t msgId;
    uint32_t itemId;
    const char16_t* text;
};
struct ChatMsgChannel {  // 172
    uint16_t msgId;
    const char16_t* text;
    uint8_t channel;
    uint32_t argument;
    uint8_t flag;
};
struct ChatMsgWhisper {  // 173
    uint16_t msgId;
    const char16_t* text;
    Guid user;
    uint32_t transactionId;
};
struct ChatMsgSilence {  // 517
    uint16_t msgId;
    uint32_t durationMs;
};
struct ChatMsgFragment {  // 518
    uint16_t msgId;
    const char16_t* text;
};
struct ChatMsgLine {  // 519
    uint16_t msgId;
    uint8_t channel;
    uint8_t displayType;
    const char16_t* name;
    Guid sender;
    uint32_t language;
    uint32_t senderId;
    uint8_t flags;
};
// The handler reads result, recipient and text only, but the other fields must stay: they keep
// those three at the offsets the field list for 520 gives them.
struct ChatMsgWhisperResult {  // 520
    uint16_t msgId;
    uint32_t value1;
    uint64_t result;
    Guid recipient;
    uint32_t value2;
    const char16_t* name;
    const char16_t* text;
    const char16_t* text2;
    const char16_t* text3;
};
#pragma pack(pop)

constexpr MsgFieldDef TEXT = MsgField(MP_STRING, CHAT_MSG_TEXT_CHARS);
constexpr MsgFieldDef B = MsgField(MP_BYTE);
constexpr MsgFieldDef D = MsgField(MP_DWORD);
constexpr MsgFieldDef G = MsgField(MP_BYTE16);

// Each list names its fields in the order and width of the matching struct, after the id. Change
// one only together with the other, or values land in the wrong members.
constinit MsgFieldDef s_req170[] = {MsgId(170), TEXT, G, D, B, MsgEnd()};
constinit MsgFieldDef s_req171[] = {MsgId(171), D, TEXT, MsgEnd()};
constinit MsgFieldDef s_req172[] = {MsgId(172), TEXT, B, D, B, MsgEnd()};
constinit MsgFieldDef s_req173[] = {MsgId(173), TEXT, G, D, MsgEnd()};
MsgFieldDef* const REQUESTS[] = {s_req170, s_req171, s_req172, s_req173};

constinit MsgFieldDef s_def517[] = {MsgId(517), D, MsgEnd()};
constinit MsgFieldDef s_def518[] = {MsgId(518), MsgField(MP_STRING, 256), MsgEnd()};
constinit MsgFieldDef s_def519[] = {MsgId(519), B, B, MsgField(MP_STRING, 72), G, D, D, B, MsgEnd()};
constinit MsgFieldDef s_def520[] = {MsgId(520),
                                    D,
                                    MsgField(MP_QWORD),
                                    G,
                                    D,
                                    MsgField(MP_STRING, 64),
                                    MsgField(MP_STRING, 512),
                                    MsgField(MP_STRING, 128),
                                    MsgField(MP_STRING, 256),
                                    MsgEnd()};

uint32_t s_whisperResults = 0;
// The low 16 bits of the latest result, kept signed: 0xFFFF reads as -1 here.
int16_t s_lastWhisperResult = 0;

void RecvSilence(const void* record) {
    const auto* msg = static_cast<const ChatMsgSilence*>(record);
    if (ChatClient::CContext* chat = ChatClientContext())
        chat->SetSilence(msg->durationMs);
}

// Only gathers text. Nothing is shown until a 519 record arrives and RecvLine takes the whole
// buffer.
void RecvFragment(const void* record) {
    const auto* msg = static_cast<const ChatMsgFragment*>(record);
    if (ChatClient::CContext* chat = ChatClientContext())
        chat->AppendServerText(msg->text);
}

// Every way out once there is a context empties the server text. Text left behind would be joined
// to the front of the next line.
void RecvLine(const void* record) {
    const auto* msg = static_cast<const ChatMsgLine*>(record);
    ChatClient::CContext* chat = ChatClientContext();
    if (!chat)
        return;
    const TString<char16_t>& text = chat->ServerText();
    // Tested before validity, so text the context has marked as dropped is discarded without an
    // error in the log.
    if (chat->ServerTextDropped()) {
        chat->ClearServerText();
        return;
    }
    if (text.IsEmpty() || !TextValidateCoded(text.Str())) {
        LogPrintfA(LOG_ERROR, "Invalid coded string received from server");
        chat->ClearServerText();
        return;
    }
    // The bound is tested first, so GetChannel is asked only about numbers below
    // CHAT_CHANNEL_STATIC_COUNT.
    if (msg->channel >= CHAT_CHANNEL_STATIC_COUNT || !chat->GetChannel(msg->channel)) {
        LogPrintfA(LOG_ERROR, "Received message from server for nonexistent channel");
        chat->ClearServerText();
        return;
    }
    // Values 0 to 5 pass through and anything higher becomes -1, so 6 and 0xFFFFFFFF both give -1.
    const int32_t language = msg->language <= 5 ? static_cast<int32_t>(msg->language) : -1;
    // A missing, empty or invalid name becomes null, and the line is still added without it.
    const char16_t* name = msg->name && *msg->name && TextValidateLiteral(msg->name) ? msg->name : nullptr;
    Guid sender;
    // Copied bytewise because packing can leave the record's Guid unaligned: with 8-byte pointers
    // it starts at offset 12.
    std::memcpy(&sender, &msg->sender, sizeof sender);
    // The line's text is copied: the context's buffer is emptied before the
    // line is added.
    TString<char16_t> coded = text;
    chat->ClearServerText();
    chat->AddMessage(msg->channel, msg->displayType, TextCoded(coded.Str()), name, sender, language, msg->senderId,
                     msg->flags);
}

// The whisper's result: the context shows the player's line (0) or tells
// why it went nowhere.
void RecvWhisperResult(const void* record) {
    const auto* msg = static_cast<const ChatMsgWhisperResult*>(record);
    // Counted before the context is looked up, so the count and the last result advance even when
    // there is no chat to tell.
    ++s_whisperResults;
    s_lastWhisperResult = static_cast<int16_t>(msg->result & 0xFFFF);
    ChatClient::CContext* chat = ChatClientContext();
    if (!chat)
        return;
    // The record's id may sit at any address.
    Guid recipient;
    std::memcpy(&recipient, &msg->recipient, sizeof recipient);
    // The cast back to unsigned undoes the sign, so the context gets the low 16 bits as they came:
    // -1 is passed as 65535.
    chat->OnWhisperResult(static_cast<uint16_t>(s_lastWhisperResult), recipient, msg->text);
}

// Each row ties an id to its field list, record size and handler. The handlers cast the record
// without checking it, so a row must name the struct its handler casts to.
constexpr WldMsgEntry MESSAGES[] = {
    {517, s_def517, sizeof(ChatMsgSilence), &RecvSilence},
    {518, s_def518, sizeof(ChatMsgFragment), &RecvFragment},
    {519, s_def519, sizeof(ChatMsgLine), &RecvLine},
    {520, s_def520, sizeof(ChatMsgWhisperResult), &RecvWhisperResult},
};

}  // namespace

// The braces fill the struct by position, so the arguments follow the member order and the leading
// number must match the id in the request's field list. The senders below work the same way.
bool ChatCliSendGuild(const char16_t* text, const Guid& guild, uint32_t argument, uint8_t flag) {
    return MissionCliSend(ChatMsgGuild{170, text, guild, argument, flag});
}

// Here the item comes before the text, unlike in the other requests.
bool ChatCliSendMegaphone(uint32_t itemId, const char16_t* text) {
    return MissionCliSend(ChatMsgMegaphone{171, itemId, text});
}

bool ChatCliSendChannel(const char16_t* text, uint8_t channel, uint32_t argument, uint8_t flag) {
    return MissionCliSend(ChatMsgChannel{172, text, channel, argument, flag});
}

bool ChatCliSendWhisper(const char16_t* text, const Guid& user, uint32_t transactionId) {
    return MissionCliSend(ChatMsgWhisper{173, text, user, transactionId});
}

// Tells a repeated result from no new one: two whispers that both end in 0 leave the last result
// unchanged but raise this count by 2.
uint32_t ChatCliWhisperResults() { return s_whisperResults; }
int16_t ChatCliLastWhisperResult() { return s_lastWhisperResult; }

// The counts come from the arrays themselves, so a new row or request needs no change here.
void ChatCliMsgStartup() {
    WldMsgRegister(CHAT_MSG_MODULE, MESSAGES, sizeof MESSAGES / sizeof *MESSAGES, REQUESTS,
                   sizeof REQUESTS / sizeof *REQUESTS);
}

void ChatCliStartup() {
    // The slash commands' table.
    ConstChatStartup();
    // The context is registered before the messages whose handlers look it up.
    ChatCliRegisterContext();
    ChatCliMsgStartup();
}
