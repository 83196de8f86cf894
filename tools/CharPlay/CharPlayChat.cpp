// The chat steps of vl2-charplay.
#include "tools/CharPlay/CharPlayChat.h"

#include <cstdarg>
#include <cstdio>

#include "Engine/Text/TextNotation.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "tests/Peers/PortalPeer.h"
#include "tools/CharPlay/CharPlayPortal.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using ChatClient::CChannel;
using ChatClient::CLine;

// The player's character, the target of the typed commands.
constexpr uint32_t TARGET_AGENT = 40;
// Whom the player whispers by name.
constexpr char ILSE_ID[] = "0000C003-0000-0000-0000-00000000C003";
// The player's guild and its portal channel (the script's events name them).
constexpr char GUILD_ID[] = "0000D001-0000-0000-0000-00000000D001";
constexpr char GUILD_CHANNEL[] = "guild7";

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("chat", format, args);
    va_end(args);
}

std::string NotationOf(const char16_t* coded) {
    if (!coded || !coded[0])
        return "(none)";
    TArray<char16_t> notation;
    TextNotationFormat(coded, 8192, &notation);
    return CharPlayNarrow(notation.Data(), notation.Count());
}

class CPrinter final : public ChatClient::IContextNotify {
public:
    void OnLineAdded(CChannel* channel, const CLine& line) override {
        ++m_lines;
        Print("line on %u, kind %u%s: %s", channel->GetChatChannel(), line.displayType, line.flag ? ", alert" : "",
              NotationOf(line.text.Str()).c_str());
    }
    void OnChannelCreated(CChannel* channel) override { Print("channel %u made", channel->GetChatChannel()); }
    void OnChannelDestroyed(CChannel* channel) override { Print("channel %u gone", channel->GetChatChannel()); }
    bool m_watching = false;
    unsigned m_lines = 0;
};

CPrinter s_printer;

// The portal peer; a step whose event or answer it cannot send fails.
CPortalPeer* Peer() {
    CPortalPeer* peer = CharPlayPortalPeer();
    if (!peer)
        Print("no portal peer");
    return peer;
}

bool Type(uint32_t channel, const char16_t* text) {
    const bool sent = ChatClientContext()->Send(channel, text);
    Print("typed '%s' on %u: %s", CharPlayNarrow(text).c_str(), channel, sent ? "taken" : "refused");
    return true;
}

// The player's portal user in its party, its squad, a custom channel and
// its guild's channel, told by the portal once the chat follows it.
bool Watch() {
    if (s_printer.m_watching)
        return true;
    s_printer.m_watching = true;
    ChatClient::CContext* chat = ChatClientContext();
    chat->Start();
    chat->AddListener(&s_printer);
    chat->AttachPortal(PortalClientContextGet());
    ChatCommandSetTargetHook([] { return TARGET_AGENT; });
    CPortalPeer* peer = Peer();
    if (!peer)
        return false;
    peer->SendEvent("Presence", "UserInfo",
                    std::string("<Event><UserId>") + CHARPLAY_PLAYER_ID +
                        "</UserId><UserName>Hero.1234</UserName><Status>online</Status><NewBeginning/><Channels>"
                        "<Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type><Role>admin</Role></Channel>"
                        "<Channel><Name>vl2cn:squad</Name><Type>vl2:Squad2.Ui?</Type><Role>member</Role></Channel>"
                        "<Channel><Name>Hunters</Name><Type>vl2:All</Type><Role>member</Role></Channel>"
                        "<Channel><Name>" + GUILD_CHANNEL + "</Name><Type>grp:Member</Type><Role>member</Role>"
                        "</Channel></Channels><Groups><Group><Name>$" + GUILD_ID + ";Night Watch</Name>"
                        "<Type>vl2:Guild</Type><Role>member</Role></Group></Groups></Event>");
    if (CharPlayPortalPump([chat] {
            return chat->IsPortalReady() && chat->GetChannel(CHAT_CHANNEL_PARTY) &&
                   chat->GetChannel(CHAT_CHANNEL_SQUAD) && chat->GetCustomCount() == 1;
        }))
        return true;
    Print("the portal's channels did not reach the chat");
    return false;
}

}  // namespace

void CharPlayChatStartup() { ChatCliRegisterContext(); }

void CharPlayChatMessages() {
    ChatCliMsgStartup();
    ConstChatStartup();
}

bool CharPlayChatCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    if (name.rfind("chat-", 0) != 0)
        return false;
    *ok = Watch();
    if (!*ok)
        return true;
    ChatClient::CContext* chat = ChatClientContext();
    if (name == "chat-watch") {
        Print("portal %s", chat->IsPortalReady() ? "ready" : "not ready");
    } else if (name == "chat-say") {
        Type(CHAT_CHANNEL_LOCAL, u"Hello, mill folk.");
    } else if (name == "chat-say-party-guild") {
        // Lines typed on the party's and the guild's channels go to the
        // server, the guild's with the guild of its channel.
        Type(CHAT_CHANNEL_PARTY, u"Coming north.");
        Type(CHAT_CHANNEL_G1, u"At the hall by dusk.");
    } else if (name == "chat-command") {
        // The server's command, with the target; the client's own.
        Type(CHAT_CHANNEL_MAP, u"/age");
        Type(CHAT_CHANNEL_MAP, u"/grepresent Nowhere");
        Type(CHAT_CHANNEL_MAP, u"/invite");
        Type(CHAT_CHANNEL_MAP, u"/lfg");
    } else if (name == "chat-wait" && n.size() == 2) {
        // Until the channel holds that many lines (the portal's events come
        // over the network); the custom channels and the conversations count
        // together.
        const auto lines = [chat](uint32_t id) -> int {
            unsigned count = 0;
            if (id == CHAT_CHANNEL_CUSTOM || id == CHAT_CHANNEL_WHISPER) {
                const bool custom = id == CHAT_CHANNEL_CUSTOM;
                const unsigned objects = custom ? chat->GetCustomCount() : chat->GetWhisperCount();
                for (unsigned i = 0; i < objects; ++i)
                    count += custom ? chat->GetCustom(i)->GetLineCount() : chat->GetWhisper(i)->GetLineCount();
                return objects ? static_cast<int>(count) : -1;
            }
            const CChannel* channel = chat->GetChannel(id);
            return channel ? static_cast<int>(channel->GetLineCount()) : -1;
        };
        *ok = CharPlayPortalPump([&] { return lines(n[0]) >= static_cast<int>(n[1]); });
        Print("channel %u: %d lines", n[0], lines(n[0]));
    } else if (name == "chat-whisper-out") {
        // A whisper to a name the chat has no conversation with: the portal
        // is asked who it is, and the whisper goes to the server once it knows.
        CPortalPeer* peer = Peer();
        *ok = peer != nullptr;
        if (!peer)
            return true;
        peer->Answer("Presence/GetUserInfo", PORTAL_PEER_BODY,
                     std::string("<Reply><UserId>") + ILSE_ID +
                         "</UserId><UserName>Ilse.4821</UserName><Status>online</Status></Reply>");
        const bool taken = chat->WhisperToName(u"Ilse.4821", u"Are you at the mill?");
        Print("whisper to Ilse.4821 %s, %u lookups pending", taken ? "taken" : "refused", chat->GetPendingLookupCount());
        const Guid ilse = CharPlayGuid(ILSE_ID);
        *ok = CharPlayPortalPump([&] { return chat->FindWhisper(ilse) && !chat->GetPendingLookupCount(); });
        Print("conversation with %s", *ok ? CharPlayNarrow(chat->FindWhisper(ilse)->GetUserName()).c_str() : "nobody");
    } else if (name == "chat-reply-target") {
        const ChatClient::CChannelWhisper* reply = chat->GetReplyChannel();
        Print("reply target %s", reply ? CharPlayNarrow(reply->GetOwnName()).c_str() : "none");
    } else if (name == "chat-reply") {
        // Refused while silenced: the silence is told on the conversation.
        ChatClient::CChannelWhisper* reply = chat->GetReplyChannel();
        *ok = reply != nullptr;
        Print("reply %s", reply && reply->Send(u"On my way.") ? "sent" : "not sent");
    } else if (name == "chat-dump" && n.size() == 1) {
        const CChannel* channel = chat->GetChannel(n[0]);
        Print("channel %u: %u lines", n[0], channel ? channel->GetLineCount() : 0);
    } else {
        *ok = false;
    }
    return true;
}

void CharPlayChatStop() {
    if (!s_printer.m_watching)
        return;
    ChatClient::CContext* chat = ChatClientContext();
    ChatCommandSetTargetHook(nullptr);
    chat->AttachPortal(nullptr);
    chat->RemoveListener(&s_printer);
    chat->Stop();
    s_printer.m_watching = false;
}
