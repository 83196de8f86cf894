// The chat widgets' shared texts and lookups.

#include "Vara/Ui/Widgets/Chat/ChatInt.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"

namespace Ui {

namespace {

// Turns channel numbers and chat lines into the coded text the chat widgets show. Plain strings
// become coded text through Literal, ChatColorizeText wraps coded text in the colour template, and
// ChatChannelLabel and ChatMessageBuildText join such pieces in a buffer the caller owns.
// ChatMessageBuildText first checks the line, then writes stamp, tags and body in order. The state
// kept between calls is the clock style below, where a negative value stands for the locale's own
// format.
int s_clockStyle = -1;

struct LabelEntry {
    uint32_t channel, text;
};
// Text 0 must not appear here, because ChatChannelLabel takes 0 as "not found". Channels between
// the entries, such as 38, have no label.
constexpr LabelEntry LABELS[] = {
    {17, 176246}, {18, 547842}, {19, 517603}, {20, 528739}, {21, 493573}, {22, 367861},
    {34, 175388}, {35, 289055}, {36, 175386}, {37, 175387}, {39, 176374}, {41, 172681},
};

struct TagEntry {
    uint32_t key, text;
};
// Display type 12 by channel, 13 by channel, the others by display type.
constexpr TagEntry TAGS_GUILD_SLOT[] = {{18, 481324}, {19, 487978}, {20, 517574}, {21, 549442}, {22, 489530}};
constexpr TagEntry TAGS_INFO[] = {{24, 632471}, {25, 633496}, {26, 632580}, {27, 634965}, {28, 632635},
                                  {29, 631352}, {30, 633018}, {31, 692087}, {32, 633511}};
// Types 12 and 13 are left out because ChatChannelTagText sends them to the two tables above,
// which are keyed by channel.
constexpr TagEntry TAGS_TYPE[] = {{11, 48816},  {15, 185880}, {16, 185881}, {18, 185882},
                                  {19, 185883}, {20, 185884}, {21, 185885}};

// The array reference lets the compiler deduce N, so tables of different lengths share this scan.
// The first match wins.
template <unsigned N>
uint32_t Find(const TagEntry (&table)[N], uint32_t key) {
    for (const TagEntry& entry : table)
        if (entry.key == key)
            return entry.text;
    // 0 means "no tag" to ChatMessageBuildText, so no table may use it as a text.
    return 0;
}

// Wraps plain characters as a literal parameter, so they can stand where coded text is expected.
TextCoded Literal(const char16_t* text, TArray<char16_t>* buffer) {
    return TextSetBufferStrWithParams(buffer, CHAT_TEXT_LITERAL,
                                      {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text))});
}

}  // namespace

int32_t ChatTextSizeToFont(uint32_t textSize, uint32_t displayType) {
    // Tested before the size, so a portal map line with an unknown size never reaches the assert
    // below.
    if (displayType == CHAT_DISPLAY_TYPE_PORTAL_MAP)
        return 11;
    switch (textSize) {
    case 0:
        return 6;
    case 1:
        return 3;
    case 2:
        return 5;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'textSize'");
        return 3;
    }
}

TextCoded ChatChannelLabel(uint32_t channel, TArray<char16_t>* buffer) {
    uint32_t text = 0;
    for (const LabelEntry& entry : LABELS)
        if (entry.channel == channel)
            text = entry.text;
    // Cleared before the lookup result is tested, so a channel without a label leaves no earlier
    // text behind.
    buffer->Clear();
    if (!text) {
        // A channel from outside the table (a server's number) gets no label.
        LogPrintfA(LOG_ERROR, "chat: channel %u has no label", channel);
        return TextCoded{};
    }
    TextSetBufferStr(buffer, text);
    const ChatClient::CContext* chat = ChatClientContext();
    // From here on each early return still gives the plain label; only the guild name is left off.
    if (!chat || !ConstChatChannelIsGuild(channel))
        return TextCoded(buffer->Data());
    const Guid& guild = chat->GetGuildOfChannel(channel);
    const ChatClient::IChatGuilds* guilds = chat->Guilds();
    static constexpr Guid NONE = {};
    const bool mapped = std::memcmp(&guild, &NONE, sizeof guild) != 0;
    const char16_t* name = mapped && guilds ? guilds->GetGuildName(guild) : nullptr;
    // The name goes into the label as a literal, so one that fails the literal check is left off
    // rather than encoded.
    if (!name || !name[0] || !TextValidateLiteral(name))
        return TextCoded(buffer->Data());
    // Two arrays are needed: literal is still being read while colored is written.
    TArray<char16_t> literal, colored;
    ChatColorizeText(Literal(name, &literal), CHAT_COLOR_GUILD_LABEL, &colored);
    TextEncodeStrToBuffer(buffer, CHAT_TEXT_SEPARATOR);
    TextAppendCodedToBuffer(buffer, TextCoded(colored.Data()));
    return TextCoded(buffer->Data());
}

TextCoded ChatColorizeText(TextCoded text, uint32_t color, TArray<char16_t>* buffer) {
    // Exactly "#", six digits and the terminator. The top byte of the colour is dropped:
    // 0xFFD8C890 gives "#D8C890".
    char16_t hex[8];
    StrPrintf(hex, 8, u"#%02X%02X%02X", (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    return TextSetBufferStrWithParams(buffer, CHAT_TEXT_COLORED,
                                      {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(hex)),
                                       TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, text)});
}

// The test is >= 0, so a style set to 0 counts as a choice and does not fall back to the locale.
int ChatClockStyle() { return s_clockStyle >= 0 ? s_clockStyle : TimeGetLocaleClockFormat(); }
void ChatSetClockStyle(int style) { s_clockStyle = style; }

void ChatFormatClock(FileTime utc, int style, char16_t* out, unsigned chars) {
    TimeDesc desc = {};
    TimeFileTimeToDesc(&desc, TimeFileTimeToLocal(utc));
    const unsigned hour = desc.hour, minute = desc.minute;
    // Hour 0 gives 12 AM, hour 12 gives 12 PM and hour 18 gives 6 PM, since a remainder of 0 is
    // shown as 12. Any style other than 1 takes the 24-hour form.
    if (style == 1)
        StrPrintf(out, chars, u"%u:%02u %s", hour % 12 ? hour % 12 : 12u, minute, hour < 12 ? u"AM" : u"PM");
    else
        StrPrintf(out, chars, u"%02u:%02u", hour, minute);
}

// The channel matters only for types 12 and 13: type 12 on channel 20 gives 517574, while type 15
// gives 185880 on any channel.
uint32_t ChatChannelTagText(uint32_t displayType, uint32_t channel) {
    if (displayType == CHAT_DISPLAY_TYPE_GUILD_OTHER)
        return Find(TAGS_GUILD_SLOT, channel);
    if (displayType == 13)
        return Find(TAGS_INFO, channel);
    return Find(TAGS_TYPE, displayType);
}

bool ChatLineHasText(const ChatClient::CLine& line, bool report) {
    // The empty test comes first, so the validator only sees text that has words.
    if (!line.text.IsEmpty() && TextValidateCoded(line.text.Str()))
        return true;
    if (report)
        LogPrintfA(LOG_ERROR, "chat: a line on channel %u has %s: not shown", line.channel,
                   line.text.IsEmpty() ? "no text" : "no valid coded text");
    return false;
}

bool ChatMessageBuildText(const ChatClient::CContext& chat, const ChatClient::CChannel* channel,
                          const ChatClient::CLine& line, TArray<char16_t>* buffer) {
    buffer->Clear();
    if (!ChatLineHasText(line, true))
        return false;
    TextSetBufferStr(buffer, CHAT_TEXT_LINE_START);
    // Set once a stamp or channel tag is written, so that a separator is put before whatever
    // follows.
    bool prefix = false;
    TArray<char16_t> part, colored;
    if (chat.GetOption2()) {
        // The clock takes at most 31 characters, so 40 leaves room for the brackets and the
        // terminator.
        char16_t clock[32], stamp[40];
        ChatFormatClock(line.stamp, ChatClockStyle(), clock, 32);
        StrPrintf(stamp, 40, u"[%s]", clock);
        ChatColorizeText(Literal(stamp, &part), CHAT_COLOR_TIMESTAMP, &colored);
        // The stamp stands before the start text.
        TArray<char16_t> rest;
        // The start text is copied aside so that buffer can be cleared and refilled with the stamp
        // in front.
        rest.Append(buffer->Data(), buffer->Count());
        buffer->Clear();
        buffer->Append(colored.Data(), colored.Count());
        TextAppendCodedToBuffer(buffer, TextCoded(rest.Data()));
        prefix = true;
    }
    const bool guildsAsOne = chat.GuildsAsOne();
    const bool tags = chat.GetOption3();
    // With tags on, every type with a tag text passes, even when guilds show as one. With tags
    // off, only type 12 passes, and only while guilds are shown apart.
    if (!(!tags && guildsAsOne) && (tags || line.displayType == CHAT_DISPLAY_TYPE_GUILD_OTHER)) {
        if (const uint32_t tag = ChatChannelTagText(line.displayType, line.channel)) {
            TextSetBufferStr(&part, tag);
            ChatColorizeText(TextCoded(part.Data()), CHAT_COLOR_CHANNEL_TAG, &colored);
            TextAppendCodedToBuffer(buffer, TextCoded(colored.Data()));
            prefix = true;
        }
    }
    bool separated = false;
    if (!guildsAsOne && (line.displayType == CHAT_DISPLAY_TYPE_GUILD ||
                         line.displayType == CHAT_DISPLAY_TYPE_GUILD_OTHER)) {
        // The cast gives null for a null channel as well as for one of another class, and the line
        // then goes without a guild tag.
        const auto* portal = dynamic_cast<const ChatClient::CChannelPortal*>(channel);
        const TextCoded tag = portal ? portal->GetGuildTag() : TextCoded{};
        if (!tag.IsEmpty()) {
            // The tag is read before the next text is encoded.
            part.Clear();
            // The extra word is the terminator, which StrLen does not count.
            part.Append(tag.words, StrLen(tag.words) + 1);
            if (prefix)
                TextEncodeStrToBuffer(buffer, CHAT_TEXT_SEPARATOR);
            ChatColorizeText(TextCoded(part.Data()), chat.GetDisplayTypeColor(line.displayType), &colored);
            TextAppendCodedToBuffer(buffer, TextCoded(colored.Data()));
            TextEncodeStrToBuffer(buffer, CHAT_TEXT_SEPARATOR);
            separated = true;
        }
    }
    // A guild tag has already written its own closing separator, so a second one here would double
    // it.
    if (!separated && prefix)
        TextEncodeStrToBuffer(buffer, CHAT_TEXT_SEPARATOR);
    const uint32_t type = line.displayType;
    // These types are appended as they are; the others become a parameter of the body template.
    if (type == 2 || type == 3 || type == 4 || type == 13 || type == 14) {
        TextAppendCodedToBuffer(buffer, TextCoded(line.text.Str()));
    } else {
        TextEncodeStrWithParamsToBuffer(buffer, CHAT_TEXT_BODY,
                                        {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(line.text.Str()))});
    }
    return true;
}

void ChatAddSolid(uint32_t frameId, const Rect2f& rect, uint32_t color) {
    // A frame not yet placed, or too small for the inset, draws nothing.
    if (!(rect.x1 > rect.x0 && rect.y1 > rect.y0))
        return;
    CtlArtAddFiles(frameId, 0, rect, color, 0, {}, Coord2f{1, 1});
}

// The code becomes the button's child code under parent. The label must be a terminated string, as
// its length is measured here.
uint32_t ChatMakeTextButton(uint32_t parent, uint32_t code, const char16_t* label) {
    const uint32_t button = FrameCreate(parent, 0x30, code, CtlTextBtnProc, nullptr);
    CtlTextBtnSetRawText(button, label, StrLen(label));
    CtlTextBtnSetFont(button, 3);
    CtlTextBtnSetColor(button, 0xFFD8C890);
    CtlTextBtnSetHoverColor(button, 0xFFFFFFFF);
    CtlTextBtnSetDrawFlags(button, 16);
    return button;
}

// Channels without a refusal of their own share the default, so the result is never 0.
uint32_t ChatNoTargetText(uint32_t channel) {
    switch (channel) {
    case 17:
        return 169659;
    case 36:
        return 169657;
    case 37:
        return 178248;
    case 39:
        return 169658;
    default:
        return 349239;
    }
}

}  // namespace Ui
