#pragma once
// The evaluation trace: for authors of the server's scripts, the game
// server traces how it evaluates conditions and script steps for the
// player. Each trace line goes to the chat log and is also collected here,
// one line feed after each, so that a chat command can take the whole
// trace out; the server can empty the collection.
//
// The server's messages (module 47, channel 0; the first packed word of
// each is not read):
//   945 a statement, 946 a condition and its result, 947 a condition
//   block's result, 948 two texts, 949 (nothing), 950 a sleep, 951 clear.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"

constexpr uint32_t EVAL_TRACE_MSG_MODULE = 47;
// The longest text a trace message carries, without its terminator.
constexpr unsigned EVAL_TRACE_TEXT_CHARS = 244;
// The most characters the collection keeps (its terminator included): a
// server that traces for hours does not fill the client's memory; the
// oldest whole lines go first.
constexpr unsigned EVAL_TRACE_MAX_CHARS = 1u << 16;

namespace EvalTrace {

class CContext {
public:
    CContext() : m_text(128) {}

    // The collected lines, each closed by a line feed; "" when empty. At
    // most EVAL_TRACE_MAX_CHARS: a line that would pass it drops the oldest
    // lines (a line longer than that on its own keeps only its end).
    const char16_t* GetText() const { return m_text.Count() ? m_text.Data() : u""; }
    void AppendLine(const char16_t* text);
    // Frees the collection.
    void Clear();
    // The view resets the contexts between games: the trace is kept.
    void Reset() {}

private:
    TArray<char16_t> m_text;
};

}  // namespace EvalTrace

constexpr unsigned PROP_SLOT_EVAL_TRACE_CLIENT = 72;
using CEvalTraceSlot = TWorldContextSlot<EvalTrace::CContext, PROP_SLOT_EVAL_TRACE_CLIENT>;

inline EvalTrace::CContext* EvalTraceClientContext() { return CEvalTraceSlot::Get(); }
void EvalTraceContextStartup();
void EvalTraceMsgStartup();
