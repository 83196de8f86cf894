// The communication module's messages and their operations.

#include "Vara/World/Comm/CommCli.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Services/Clipboard/Clipboard.h"
#include "Vara/World/Development/DevContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace {

// Receives the server's communication messages, assembles those that come in pieces, and sends
// chat commands back. CommCliMsgStartup registers the message table; an incoming record then goes
// through its Recv handler to the matching Comm operation. JSON fragments gather in s_json until
// one with flag bit 0 hands the whole to the current sink, while clipboard lines gather in
// s_clipboard until a copy message joins them. Both stores outlive a single message, so CommReset
// has to empty them between games.
class CNoSinks final : public ICommSinks {};
CNoSinks s_noSinks;
// Never null: CommSetSinks puts s_noSinks back for null, so callers use it without a check.
ICommSinks* s_sinks = &s_noSinks;

CommStringPair s_json;
TArray<TString<char16_t>> s_clipboard;
// Must equal the summed lengths of the lines in s_clipboard; ClipboardAdd and ClipboardClear
// change the two together.
unsigned s_clipboardChars = 0;

constexpr uint32_t NOTICE_KIND = 6;

// Text pointers may be null; as an empty string they can go straight to StrLen, Append and the
// formatter.
const char16_t* CommText(const char16_t* text) { return text ? text : u""; }

// Drops the assembly that would pass the cap; true when the text fits.
bool JsonFits(unsigned adding) {
    // Header and body share one cap of 32768 characters. With a header of 100 and a body of 32600,
    // a fragment of 68 still fits and one of 69 empties both strings.
    if (s_json.m_header.Length() + s_json.m_json.Length() + adding <= COMM_ASSEMBLY_MAX_CHARS)
        return true;
    LogPrintfA(LOG_ERROR, "Comm: a JSON message passed %u characters and is dropped", COMM_ASSEMBLY_MAX_CHARS);
    s_json.m_header.Clear();
    s_json.m_json.Clear();
    return false;
}

void JsonAdd(uint8_t flags, const char16_t* text) {
    if (!JsonFits(StrLen(CommText(text))))
        return;
    s_json.m_json.Append(CommText(text));
    // Only bit 0 is looked at. A last fragment with null or empty text still dispatches what was
    // gathered before it.
    if (flags & 1) {
        s_sinks->DispatchJson(s_json);
        // The sink was given a reference to this buffer, so it must copy whatever it wants to keep
        // past the call.
        s_json.m_header.Clear();
        s_json.m_json.Clear();
    }
}

void ClipboardClear() {
    s_clipboard.Clear();
    s_clipboardChars = 0;
}

// Unlike a JSON overflow, a line that would pass the cap is refused alone: with 32700 characters
// held, a line of 100 is left out and the earlier lines stay.
bool ClipboardAdd(const char16_t* text) {
    const unsigned length = StrLen(CommText(text));
    if (s_clipboardChars + length > COMM_ASSEMBLY_MAX_CHARS) {
        LogPrintfA(LOG_ERROR, "Comm: the clipboard lines passed %u characters; the line is dropped",
                   COMM_ASSEMBLY_MAX_CHARS);
        return false;
    }
    s_clipboard.New() = CommText(text);
    s_clipboardChars += length;
    return true;
}

#pragma pack(push, 1)
// The message structs are packed, so with 8-byte pointers this one takes 2 + 1 + 8 + 8 = 19 bytes
// rather than a padded 24. Members may be unaligned; read them by value and don't bind references
// to them.
struct CommMsgJsonHeader {  // 542
    uint16_t msgId;
    uint8_t flags;
    const char16_t* header;
    const char16_t* text;
};
struct CommMsgJsonAppend {  // 543
    uint16_t msgId;
    uint8_t flags;
    const char16_t* text;
};
struct CommMsgClipboard {  // 544
    uint16_t msgId;
    uint8_t kind;
    const char16_t* text;
};
struct CommMsgDevNotice {  // 545
    uint16_t msgId;
    uint16_t code;
    const char16_t* text;
};
struct CommMsgAudioCue {  // 561
    uint16_t msgId;
    uint32_t id;
    uint32_t value1;
    uint32_t value2;
};
struct CommMsgCommand {  // 176
    uint16_t msgId;
    const char16_t* text;
    uint32_t value;
};
#pragma pack(pop)

constexpr MsgFieldDef CP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef CB = MsgField(MP_BYTE);
constexpr MsgFieldDef CT = MsgField(MP_STRING, COMM_TEXT_CHARS);

// Each field list names the fields in the order of its struct's members, so a change to one needs
// the same change in the other and in COMM_MESSAGES.
constinit MsgFieldDef s_def542[] = {MsgId(542), CB, MsgField(MP_STRING, COMM_HEADER_CHARS), CT, MsgEnd()};
constinit MsgFieldDef s_def543[] = {MsgId(543), CB, CT, MsgEnd()};
constinit MsgFieldDef s_def544[] = {MsgId(544), CB, CT, MsgEnd()};
constinit MsgFieldDef s_def545[] = {MsgId(545), MsgField(MP_WORD), CT, MsgEnd()};
constinit MsgFieldDef s_def561[] = {MsgId(561), CP, MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};

constinit MsgFieldDef s_req176[] = {MsgId(176), MsgField(MP_STRING, COMM_HEADER_CHARS), CP, MsgEnd()};
constinit MsgFieldDef s_req179[] = {MsgId(179), CP, MsgEnd()};
MsgFieldDef* const COMM_REQUESTS[] = {s_req176, s_req179};

void Recv542(const void* record) {
    const auto* msg = static_cast<const CommMsgJsonHeader*>(record);
    const uint8_t flags = msg->flags;
    const char16_t* header = msg->header;
    // A non-empty header may only open a new message. While an assembly is under way such a record
    // is refused and the assembly stays as it was; a record with a null or empty header passes and
    // its text is appended.
    const bool headerFits = !header || !*header || (s_json.m_header.IsEmpty() && s_json.m_json.IsEmpty());
    if (!WLD_MSG_CHECK(headerFits, msg->msgId, "!header || (!m_header.Count() && !m_json.Count())"))
        return;
    CommJsonHeader(flags, header, msg->text);
}

void Recv543(const void* record) {
    const auto* msg = static_cast<const CommMsgJsonAppend*>(record);
    const uint8_t flags = msg->flags;
    CommJsonAppend(flags, msg->text);
}

void Recv544(const void* record) {
    const auto* msg = static_cast<const CommMsgClipboard*>(record);
    switch (msg->kind) {
    case 0: CommClipboardStart(msg->text); break;
    case 1: CommClipboardAppend(msg->text); break;
    case 2: CommClipboardCopy(msg->text); break;
    default: break;
    }
}

void Recv545(const void* record) {
    const auto* msg = static_cast<const CommMsgDevNotice*>(record);
    const uint16_t code = msg->code;
    CommDevNotice(code, msg->text);
}

void Recv561(const void* record) {
    const auto* msg = static_cast<const CommMsgAudioCue*>(record);
    CommAudioCue(msg->id, msg->value1, msg->value2);
}

constexpr WldMsgEntry COMM_MESSAGES[] = {
    {542, s_def542, sizeof(CommMsgJsonHeader), &Recv542}, {543, s_def543, sizeof(CommMsgJsonAppend), &Recv543},
    {544, s_def544, sizeof(CommMsgClipboard), &Recv544},  {545, s_def545, sizeof(CommMsgDevNotice), &Recv545},
    {561, s_def561, sizeof(CommMsgAudioCue), &Recv561},
};

}  // namespace

// The pointer is kept, not owned: the object must outlive its use here, or be replaced by passing
// null first.
void CommSetSinks(ICommSinks* sinks) { s_sinks = sinks ? sinks : &s_noSinks; }

void CommPrintNotice(const char16_t* text) {
    char16_t notice[COMM_NOTICE_CHARS + 1];
    StrCopy(notice, CommText(text), COMM_NOTICE_CHARS + 1);
    WldChatAddLiteral(WLD_CHAT_CHANNEL_SYSTEM, NOTICE_KIND, notice);
}

uint32_t CommGetNoticeCategory(uint64_t flags) {
    // The tests below run in priority order and the first match wins: flags with bits 21 and 15
    // set give 2, and bits 15 and 8 together give 1.
    const auto bit = [flags](unsigned n) { return (flags >> n & 1) != 0; };
    if (bit(0))
        return 0;
    if (bit(21))
        return 2;
    if (bit(15))
        return 1;
    if (bit(8) || bit(12) || bit(10))
        return 3;
    if (bit(9) || bit(14) || bit(13) || bit(11))
        return 4;
    return 5;
}

void CommWrapChatLink(const char16_t* text, char16_t* buffer, unsigned chars) {
    // The frame adds three characters, so a text of 4 needs a buffer of 8 with the terminator; a
    // smaller one loses the closing bracket first.
    StrPrintf(buffer, chars, u"%c%c%s%c", u'[', u'&', CommText(text), u']');
}

bool CommSendCommand(const char16_t* text, uint32_t value) {
    return MissionCliSend(CommMsgCommand{176, CommText(text), value});
}

void CommJsonHeader(uint8_t flags, const char16_t* header, const char16_t* text) {
    if (header && *header) {
        // If the header does not fit, the text goes unused too and nothing is dispatched, even
        // with bit 0 set.
        if (!JsonFits(StrLen(header)))
            return;
        s_json.m_header = header;
    }
    JsonAdd(flags, text);
}

void CommJsonAppend(uint8_t flags, const char16_t* text) { JsonAdd(flags, text); }

void CommClipboardStart(const char16_t* text) {
    ClipboardClear();
    ClipboardAdd(text);
}

void CommClipboardAppend(const char16_t* text) { ClipboardAdd(text); }

void CommClipboardCopy(const char16_t* text) {
    // The copy message's own text is the final line. Even a null text adds an empty line that
    // counts: "a", "b" and null put "ab" on the clipboard and report 3 lines.
    ClipboardAdd(text);
    TString<char16_t> joined;
    // Lines are joined without a separator, so any line break must already be in their text.
    for (const TString<char16_t>& line : s_clipboard)
        joined.Append(line.Str());
    ClipboardSetText(joined.Str());
    char16_t notice[64];
    // The count has to be read before ClipboardClear, which would make it 0.
    StrPrintf(notice, 64, u"Copied (%u) lines to clipboard!", s_clipboard.Count());
    ClipboardClear();
    CommPrintNotice(notice);
}

void CommDevNotice(uint16_t code, const char16_t* text) {
    // Every other code is ignored here.
    if (code == COMM_DEV_NOTICE_RELAYED)
        DevelopmentContext()->NotifyListeners1(5, CommText(text));
}

void CommAudioCue(uint32_t id, uint32_t value1, uint32_t value2) { s_sinks->AudioCue(id, value1, value2); }

const CommStringPair& CommGetJsonBuffer() { return s_json; }
unsigned CommGetClipboardLines() { return s_clipboard.Count(); }

// Without this, a half-received JSON message would take in the next game's fragments, or make
// Recv542 refuse its first header.
void CommReset() {
    s_json.m_header.Clear();
    s_json.m_json.Clear();
    ClipboardClear();
}

void CommCliMsgStartup() {
    WldMsgRegister(COMM_MSG_MODULE, COMM_MESSAGES, sizeof COMM_MESSAGES / sizeof *COMM_MESSAGES, COMM_REQUESTS,
                   sizeof COMM_REQUESTS / sizeof *COMM_REQUESTS);
}
