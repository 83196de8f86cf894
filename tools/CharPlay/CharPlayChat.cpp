// The chat steps of vl2-charplay.
#include "tools/CharPlay/CharPlayChat.h"

#include <cstdarg>
#include <cstdio>

#include "Engine/Text/TextNotation.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "tools/CharPlay/CharPlayPortal.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using ChatClient::CChannel;
using ChatClient::CLine;

// The player's character, the target of the typed commands.
constexpr uint32_t TARGET_AGENT = 40;
// Who speaks to the player: a party mate, a squad captain, a stranger.
constexpr char ROOK_ID[] = "0000C001-0000-0000-0000-00000000C001";
constexpr char WREN_ID[] = "0000C002-0000-0000-0000-00000000C002";
constexpr char ILSE_ID[] = "0000C003-0000-0000-0000-00000000C003";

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
        Print("line on %u, kind %u%s: %s", channel->GetChatChannel(), line.displayType, line.flag ? ", alert" : "",
              NotationOf(line.text.Str()).c_str());
    }
    void OnChannelCreated(CChannel* channel) override { Print("channel %u made", channel->GetChatChannel()); }
    void OnChannelDestroyed(CChannel* channel) override { Print("channel %u gone", channel->GetChatChannel()); }
    bool m_watching = false;
};

CPrinter s_printer;

// A body as the portal's packers read it.
template <class Pack>
void WithBody(const std::string& xml, Pack pack) {
    std::string text = xml;
    XParser parser(1 << 16, 1 << 16);
    if (const IXmlNode* root = parser.Parse(text.data()))
        pack(root);
    else
        Print("unreadable portal body");
}

// A channel message of the sender, as the glue packs the portal's talk.
void Talk(const char* channel, const char* sender, const char* name, const std::string& body) {
    WithBody(body, [&](const IXmlNode* root) {
        CInetMsgHolder msg;
        const std::string from = std::string("$") + sender + ";" + name;
        msg->AddHeaderByLetter('f', from.c_str());
        msg->AddHeaderByLetter('v', channel);
        TArray<uint8_t> buffer;
        uint32_t count = 0;
        if (const uint8_t* bytes = PlEventPackMessage(msg.Get(), root, &buffer, &count))
            CharPlayPortalPost(PL_EVENT_MESSAGE, bytes, count);
        else
            Print("talk not packed");
    });
}

// A whisper to the account, as the glue packs it.
void WhisperIn(const char* sender, const char* name, const char* text) {
    WithBody(std::string("<Message><Text>") + text + "</Text><_Text/></Message>", [&](const IXmlNode* root) {
        CInetMsgHolder msg;
        const std::string from = std::string("$") + sender + ";" + name;
        msg->AddHeader("From", 4, from.c_str());
        TArray<uint8_t> buffer;
        uint32_t count = 0;
        if (const uint8_t* bytes = PlEventPackChatMessage(msg.Get(), root, &buffer, &count))
            CharPlayPortalPost(PL_EVENT_CHAT_MESSAGE, bytes, count);
        else
            Print("whisper not packed");
    });
}

std::string Member(const char* id, const char* name, const char* role, const std::string& more = "") {
    return std::string("<User><UserId>") + id + "</UserId><UserName>" + name + "</UserName><Role>" + role +
           "</Role>" + more + "</User>";
}

void PartyMembers(const std::string& members) {
    CharPlayPortalChannel(std::string("<Event><Channel>vl2cn:party</Channel><Type>vl2:Party.Ui?</Type>"
                                      "<NewBeginning/><Members>") +
                          Member(CHARPLAY_PLAYER_ID, "Hero.1234", "admin") + members + "</Members></Event>");
}

bool Type(uint32_t channel, const char16_t* text) {
    const bool sent = ChatClientContext()->Send(channel, text);
    Print("typed '%s' on %u: %s", CharPlayNarrow(text).c_str(), channel, sent ? "taken" : "refused");
    return true;
}

void Watch() {
    if (s_printer.m_watching)
        return;
    s_printer.m_watching = true;
    ChatClient::CContext* chat = ChatClientContext();
    chat->Start();
    chat->AddListener(&s_printer);
    chat->AttachPortal(PortalClientContextGet());
    ChatCommandSetTargetHook([] { return TARGET_AGENT; });
    // The player's portal user in its party, its squad and a custom channel.
    CharPlayPortalUser(std::string("<Event><UserId>") + CHARPLAY_PLAYER_ID +
                       "</UserId><UserName>Hero.1234</UserName><Status>online</Status><NewBeginning/><Channels>"
                       "<Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type><Role>admin</Role></Channel>"
                       "<Channel><Name>vl2cn:squad</Name><Type>vl2:Squad2.Ui?</Type><Role>member</Role></Channel>"
                       "<Channel><Name>Hunters</Name><Type>vl2:All</Type><Role>member</Role></Channel>"
                       "</Channels></Event>");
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
    *ok = true;
    Watch();
    ChatClient::CContext* chat = ChatClientContext();
    if (name == "chat-watch") {
        Print("portal %s", chat->IsPortalReady() ? "ready" : "not ready");
    } else if (name == "chat-say") {
        Type(CHAT_CHANNEL_LOCAL, u"Hello, mill folk.");
    } else if (name == "chat-command") {
        // The server's command, with the target; the client's own.
        Type(CHAT_CHANNEL_MAP, u"/age");
        Type(CHAT_CHANNEL_MAP, u"/grepresent Nowhere");
        Type(CHAT_CHANNEL_MAP, u"/invite");
        Type(CHAT_CHANNEL_MAP, u"/lfg");
    } else if (name == "chat-party-talk") {
        Talk("vl2cn:party", ROOK_ID, "Rook.5678", "<Event><Text>wolves north</Text></Event>");
    } else if (name == "chat-squad-broadcast") {
        Talk("vl2cn:squad", WREN_ID, "Wren.9012", "<Event><Text>hold the gate</Text><Important/></Event>");
    } else if (name == "chat-custom-talk") {
        Talk("Hunters", ILSE_ID, "Ilse.4821", "<Event><Text>meet at dusk</Text></Event>");
    } else if (name == "chat-party-members") {
        const std::string vote = std::string("<Vote><UserId>") + WREN_ID + "</UserId><Role>member</Role></Vote>";
        PartyMembers(Member(ROOK_ID, "Rook.5678", "member"));
        PartyMembers(Member(ROOK_ID, "Rook.5678", "member", vote) + Member(WREN_ID, "Wren.9012", "member"));
        PartyMembers(Member(WREN_ID, "Wren.9012", "member"));
    } else if (name == "chat-whisper-in") {
        WhisperIn(ILSE_ID, "Ilse.4821", "Meet me at the mill at dusk.");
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
