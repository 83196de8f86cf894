// The chat log's rebuild at the size play reaches: a tab showing four
// channels of 100 lines each (their stamps interleaved), the log cleared,
// the lines gathered, ordered by their stamps and the newest 200 made into
// line frames with their texts, then scrolled to the end; against the same
// in the plainest form (the floor: what the rebuild must do): the last
// rebuild's frames destroyed, the 400 records ordered by std::stable_sort
// and, for the newest 200, a plain line frame holding a plain link frame
// holding a plain text frame (a line is a data-link text control, which
// shows its text in a text child), and the text a shown line must get: the
// line's coded text built (the start text, the body wrapped as the line's
// display type asks), decoded, made into the text child's coded text (the
// decoded run as one literal: these lines hold no link codes) and decoded
// again, as the text child shows it, into the line's record.
//
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextSource.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Widgets/Chat/ChatInt.h"
#include "Vara/Ui/Widgets/Chat/ChatLog.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

constexpr auto CHAT_BENCH_TREE = static_cast<FrameBenchTree>(0x4348);
constexpr auto CHAT_FLOOR_TREE = static_cast<FrameBenchTree>(0x4349);
constexpr uint32_t CHANNELS[] = {CHAT_CHANNEL_LOCAL, CHAT_CHANNEL_MAP, CHAT_CHANNEL_EMOTE, CHAT_CHANNEL_LFG};
constexpr unsigned LINES = 100;

FileTime s_now = 133000000000000000ull;
FileTime Now() { return s_now; }

struct Log {
    uint32_t frame = 0;
    ChatClient::CTab* tab = nullptr;
};

PropContext* s_props = nullptr;
CTextMemorySource s_texts;

// The chat context with its four channels filled, made once for the
// process. Other benchmarks of the program set property contexts and text
// sources of their own: each call makes this one's current again.
ChatClient::CContext* BenchChat() {
    static ChatClient::CContext* chat = []() -> ChatClient::CContext* {
        // The text engine and the chat context live in the property slots of
        // a context made after both registered them.
        TextStartup();
        ChatCliRegisterContext();
        ConstChatStartup();
        s_props = PropContextCreate(0);
        PropContextSet(s_props);
        // The texts a line is built of (an absent one would be no text).
        static const std::pair<uint32_t, const char16_t*> LINE_TEXTS[] = {
            {Ui::CHAT_TEXT_LINE_START, u""}, {Ui::CHAT_TEXT_SEPARATOR, u" "}, {Ui::CHAT_TEXT_BODY, u"%str1%"},
            {Ui::CHAT_TEXT_LITERAL, u"%str1%"}, {Ui::CHAT_TEXT_COLORED, u"%str2%"}};
        static std::vector<TArray<uint8_t>> records(std::size(LINE_TEXTS));
        static std::vector<const uint8_t*> table(Ui::CHAT_TEXT_BODY + 1, nullptr);
        for (size_t i = 0; i < std::size(LINE_TEXTS); ++i) {
            const std::u16string text = LINE_TEXTS[i].second;
            TextWriteRecord(text.c_str(), static_cast<unsigned>(text.size()), 0, &records[i]);
            table[LINE_TEXTS[i].first] = records[i].Data();
        }
        s_texts.SetLanguage(0, static_cast<uint32_t>(table.size()), table.data());
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&s_texts);
        ChatClient::CContext* context = ChatClientContext();
        if (!context)
            return nullptr;
        context->Start();
        context->Tabs().Clear();
        TimeSetOverride(nullptr, &Now);
        uint32_t x = 2468;
        for (unsigned i = 0; i < LINES * 4; ++i) {
            x = x * 1103515245u + 12345u;
            const uint32_t channel = CHANNELS[(x >> 8) % 4];
            if (context->GetChannel(channel)->GetLineCount() >= LINES) {
                --i;
                continue;
            }
            s_now += TIME_TICKS_PER_SECOND;
            context->AddText(channel, TextEncodeStrWithParams(Ui::CHAT_TEXT_LITERAL,
                                                              {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                                                  TextLiteral(u"Wolves by the mill."))}));
        }
        TimeSetOverride(nullptr, nullptr);
        return context;
    }();
    if (chat) {
        PropContextSet(s_props);
        TextSetSource(&s_texts);
    }
    return chat;
}

Log* TheLog() {
    static Log log;
    if (!FrameBenchDevice())
        return nullptr;
    ChatClient::CContext* chat = BenchChat();
    if (!chat)
        return nullptr;
    if (FrameBenchUseTree(CHAT_BENCH_TREE)) {
        uint64_t mask = 0;
        for (uint32_t channel : CHANNELS)
            mask |= 1ull << channel;
        chat->Tabs().Clear();
        log.tab = chat->Tabs().AddTab(u"All", mask);
        log.frame = FrameCreate(FrameGetRootId(), 0x10, 1, Ui::ChatLogProc, nullptr);
        FrameSetPosSize(log.frame, Coord2f{0, 0}, Coord2f{400, 300});
    }
    return &log;
}

void BM_ChatLogRebuild_Vl(benchmark::State& state) {
    Log* log = TheLog();
    if (!log) {
        state.SkipWithError("the null device or the chat context did not start");
        return;
    }
    Ui::ChatLog* controller = Ui::ChatLogGet(log->frame);
    for (auto _ : state) {
        controller->SetTab(log->tab);
        benchmark::DoNotOptimize(controller->GetLineCount());
        // The records of the frames gone go back to their pool, as the
        // frame system's update does every frame.
        FrameFreeDeadRecords();
    }
    state.counters["lines"] = static_cast<double>(controller->GetLineCount());
}
BENCHMARK(BM_ChatLogRebuild_Vl)->Name("Ui/ChatLogRebuild400/Vl")->Unit(benchmark::kMicrosecond);

struct Record {
    const ChatClient::CChannel* channel;
    const ChatClient::CLine* line;
};

// A line as the floor keeps it: its frame and its decoded text.
struct PlainLine {
    uint32_t frame;
    std::u16string text;
};

// The text engine hands the decoded text to a callback (at once with the
// bench's memory source).
void KeepDecoded(void* param, const char16_t* text) { *static_cast<std::u16string*>(param) = text; }

std::u16string Decoded(TextCoded coded) {
    std::u16string out;
    TextDecodeAsync(coded, &KeepDecoded, &out);
    return out;
}

void BM_ChatLogRebuild_Peer(benchmark::State& state) {
    ChatClient::CContext* chat = BenchChat();
    if (!FrameBenchDevice() || !chat) {
        state.SkipWithError("the null device or the chat context did not start");
        return;
    }
    static uint32_t list = 0;
    if (FrameBenchUseTree(CHAT_FLOOR_TREE)) {
        list = FrameCreate(FrameGetRootId(), 0x10, 1, FrameDefaultProc, nullptr);
        FrameSetPosSize(list, Coord2f{0, 0}, Coord2f{400, 300});
    }
    // Gathered channel by channel, as the log finds them.
    std::vector<Record> gathered;
    for (uint32_t channel : CHANNELS) {
        const ChatClient::CChannel* object = chat->GetChannel(channel);
        for (unsigned i = 0; i < object->GetLineCount(); ++i)
            gathered.push_back(Record{object, &object->GetLine(i)});
    }
    std::vector<Record> records;
    std::vector<PlainLine> lines;
    TArray<char16_t> coded, shown;
    uint32_t code = 0;
    for (auto _ : state) {
        for (const PlainLine& line : lines)
            FrameDestroy(line.frame);
        lines.clear();
        records = gathered;
        std::stable_sort(records.begin(), records.end(),
                         [](const Record& a, const Record& b) { return a.line->stamp < b.line->stamp; });
        const size_t first = records.size() > Ui::CHAT_LOG_LINES_MAX ? records.size() - Ui::CHAT_LOG_LINES_MAX : 0;
        for (size_t i = first; i < records.size(); ++i) {
            const uint32_t frame = FrameCreate(list, 0, ++code, FrameDefaultProc, nullptr);
            FrameCreate(FrameCreate(frame, 0, 0, FrameDefaultProc, nullptr), 0, 0, FrameDefaultProc, nullptr);
            const ChatClient::CLine& line = *records[i].line;
            TextSetBufferStr(&coded, Ui::CHAT_TEXT_LINE_START);
            const uint32_t type = line.displayType;
            if (type == 2 || type == 3 || type == 4 || type == 13 || type == 14)
                TextAppendCodedToBuffer(&coded, TextCoded(line.text.Str()));
            else
                TextEncodeStrWithParamsToBuffer(
                    &coded, Ui::CHAT_TEXT_BODY, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(line.text.Str()))});
            const std::u16string decoded = Decoded(TextCoded(coded.Data()));
            TextSetBufferStr(&shown, CTL_TEXT_EMPTY);
            TextEncodeStrWithParamsToBuffer(&shown, CTL_TEXT_LITERAL,
                                            {TextParam::Literal(7, TextLiteral(decoded.c_str()))});
            lines.push_back(PlainLine{frame, Decoded(TextCoded(shown.Data()))});
        }
        benchmark::DoNotOptimize(lines.data());
        FrameFreeDeadRecords();
    }
    // The floor's texts are the lines' words, not an empty decoding.
    if (lines.empty() || lines.back().text.find(u"Wolves by the mill.") == std::u16string::npos)
        state.SkipWithError("the floor's lines do not hold their texts");
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_ChatLogRebuild_Peer)->Name("Ui/ChatLogRebuild400/Peer")->Unit(benchmark::kMicrosecond);

}  // namespace
