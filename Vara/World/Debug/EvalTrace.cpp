// The evaluation trace: its collection and the server's trace messages.

#include "Vara/World/Debug/EvalTrace.h"

#include "Core/Basics/Str.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Frame/WldMsg.h"

namespace EvalTrace {

// Gathers the server's trace lines in one bounded text and repeats them in the chat log. The
// message table ties each message number to a field layout, a packed record and a handler; most
// handlers format their record through TraceLine, which appends to the context if there is one and
// then writes to chat. The text is either empty or ends in a single terminator, which AppendLine
// takes off before adding and puts back after. EvalTraceContextStartup registers the slot the
// handlers look the context up in, and EvalTraceMsgStartup registers the handlers.
void CContext::AppendLine(const char16_t* text) {
    if (m_text.Count())
        m_text.Pop();  // the terminator
    for (const char16_t* c = text ? text : u""; *c; ++c)
        m_text.Add(*c);
    m_text.Add(u'\n');
    m_text.Add(u'\0');
    if (m_text.Count() <= EVAL_TRACE_MAX_CHARS)
        return;
    // The oldest lines go, whole, until the rest fits.
    const unsigned excess = m_text.Count() - EVAL_TRACE_MAX_CHARS;
    // The excess is at least 1 here, so cut - 1 is a valid index. With a limit of 10, "ab", "cdef"
    // and "gh" take 12 characters with feeds and terminator; the cut moves from 2 to 3, just past
    // the first feed.
    unsigned cut = excess;
    while (cut < m_text.Count() - 1 && m_text[cut - 1] != u'\n')
        ++cut;
    if (cut >= m_text.Count() - 1)
        cut = excess;  // one line longer than the whole: its end stays
    // The terminator moves along with the tail. The count may shrink only afterwards, since the
    // move needs the old one.
    m_text.Move(0, cut, m_text.Count() - cut);
    m_text.SetCount(m_text.Count() - cut);
}

void CContext::Clear() {
    m_text.Clear();
    m_text.SetAlloc(0);
}

}  // namespace EvalTrace

namespace {

#pragma pack(push, 1)
// Packed, with members in the order of the fields in s_def945; the other records pair with their
// definitions in the same way, so both must change together.
struct EvalMsgStatement {  // 945
    uint16_t msgId;
    uint32_t unused;
    const char16_t* statement;
};
struct EvalMsgCondition {  // 946
    uint16_t msgId;
    uint32_t unused;
    const char16_t* name;
    uint8_t result;
};
struct EvalMsgBlock {  // 947
    uint16_t msgId;
    uint32_t unused;
    uint8_t result;
};
struct EvalMsgPair {  // 948
    uint16_t msgId;
    uint32_t unused;
    const char16_t* textA;
    const char16_t* textB;
};
struct EvalMsgEmpty {  // 949
    uint16_t msgId;
    uint32_t unused;
};
struct EvalMsgSleep {  // 950
    uint16_t msgId;
    uint32_t unused;
    uint32_t milliseconds;
};
#pragma pack(pop)

constexpr MsgFieldDef EP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef EB = MsgField(MP_BYTE);
constexpr MsgFieldDef ES = MsgField(MP_STRING, EVAL_TRACE_TEXT_CHARS + 1);

constinit MsgFieldDef s_def945[] = {MsgId(945), EP, ES, MsgEnd()};
constinit MsgFieldDef s_def946[] = {MsgId(946), EP, ES, EB, MsgEnd()};
constinit MsgFieldDef s_def947[] = {MsgId(947), EP, EB, MsgEnd()};
constinit MsgFieldDef s_def948[] = {MsgId(948), EP, ES, ES, MsgEnd()};
constinit MsgFieldDef s_def949[] = {MsgId(949), EP, MsgEnd()};
constinit MsgFieldDef s_def950[] = {MsgId(950), EP, EP, MsgEnd()};
constinit MsgFieldDef s_def951[] = {MsgId(951), MsgEnd()};

// Two texts of the longest length, their separators and a number.
constexpr unsigned LINE_CHARS = 2 * EVAL_TRACE_TEXT_CHARS + 64;

const char16_t* TruthText(uint8_t result) { return result ? u"True" : u"False"; }

// The line is collected and shown in the chat log as a system line.
template <class... A>
void TraceLine(const char16_t* format, const A&... args) {
    // At 552 characters this holds message 948's two texts of 244 with their separators.
    char16_t line[LINE_CHARS];
    StrPrintf(line, LINE_CHARS, format, args...);
    if (EvalTrace::CContext* context = EvalTraceClientContext())
        context->AppendLine(line);
    WldChatAddLiteral(WLD_CHAT_CHANNEL_SYSTEM, 0, line);
}

const char16_t* Text(const char16_t* text) { return text ? text : u""; }

void Recv945(const void* record) {
    TraceLine(u"    %s", Text(static_cast<const EvalMsgStatement*>(record)->statement));
}
void Recv946(const void* record) {
    const auto* msg = static_cast<const EvalMsgCondition*>(record);
    const char16_t* name = Text(msg->name);
    const uint8_t result = msg->result;
    TraceLine(u"        %s evaluated %s", name, TruthText(result));
}
void Recv947(const void* record) {
    const uint8_t result = static_cast<const EvalMsgBlock*>(record)->result;
    TraceLine(u"    Condition block evaluated %s", TruthText(result));
}
void Recv948(const void* record) {
    const auto* msg = static_cast<const EvalMsgPair*>(record);
    const char16_t* textA = Text(msg->textA);
    const char16_t* textB = Text(msg->textB);
    // The second text is printed first. The line feed between them makes this two lines to
    // AppendLine, which may later drop the first alone.
    TraceLine(u"%s\n %s", textB, textA);
}
void Recv949(const void*) {}
void Recv950(const void* record) {
    // Copied out because TraceLine takes references, and a member of a packed record may be
    // unaligned.
    const uint32_t milliseconds = static_cast<const EvalMsgSleep*>(record)->milliseconds;
    TraceLine(u"    Sleep for %d", milliseconds);
}
void Recv951(const void*) {
    if (EvalTrace::CContext* context = EvalTraceClientContext())
        context->Clear();
}

// Message 951 has no fields, so its record size is 0 and its handler ignores the pointer.
constexpr WldMsgEntry EVAL_TRACE_MESSAGES[] = {
    {945, s_def945, sizeof(EvalMsgStatement), &Recv945}, {946, s_def946, sizeof(EvalMsgCondition), &Recv946},
    {947, s_def947, sizeof(EvalMsgBlock), &Recv947},     {948, s_def948, sizeof(EvalMsgPair), &Recv948},
    {949, s_def949, sizeof(EvalMsgEmpty), &Recv949},     {950, s_def950, sizeof(EvalMsgSleep), &Recv950},
    {951, s_def951, 0, &Recv951},
};

}  // namespace

void EvalTraceContextStartup() { CEvalTraceSlot::Register(); }

void EvalTraceMsgStartup() {
    WldMsgRegister(EVAL_TRACE_MSG_MODULE, EVAL_TRACE_MESSAGES, sizeof EVAL_TRACE_MESSAGES / sizeof *EVAL_TRACE_MESSAGES);
}
