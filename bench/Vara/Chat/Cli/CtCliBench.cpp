// A chat line into a channel that two tabs show, with three listeners,
// against the floor a std::deque gives: the line (channel, display type,
// stamp, its text copied, argument, flag) pushed behind the last 100, the
// oldest dropped, the same stamp rule and alert test, and three listeners
// called through std::function. Both take the line's text as coded words
// without a length, as lines come.

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <string>

#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace ChatClient;

// A coded line of 40 characters: one literal.
const std::u16string& LineWords() {
    static const std::u16string words = [] {
        std::u16string w = {char16_t(0x8101), char16_t(0x447B), char16_t(0x107)};
        w += u"Wolves by the mill today, bring a bow.";
        w.push_back(1);
        return w;
    }();
    return words;
}

class CTwoTabs final : public ITabView {
public:
    bool IsShownByAnyTab(uint32_t channel) const override { return channel == CHAT_CHANNEL_LOCAL; }
    bool IsShownBySelectedTab(uint32_t channel) const override { return channel == CHAT_CHANNEL_LOCAL; }
};

class CCount final : public IContextNotify {
public:
    void OnLineAdded(CChannel*, const CLine& line) override { count += line.text.Length(); }
    uint64_t count = 0;
};

void AddLine_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    CContext chat;
    chat.Start();
    CTwoTabs tabs;
    chat.SetTabView(&tabs);
    CCount listeners[3];
    for (CCount& l : listeners)
        chat.AddListener(&l);
    CChannel* local = chat.GetChannel(CHAT_CHANNEL_LOCAL);
    const TextCoded text(LineWords().c_str());
    for (auto _ : state)
        local->AddLine(text, 15, -1, 0);
    benchmark::DoNotOptimize(listeners[0].count);
    for (CCount& l : listeners)
        chat.RemoveListener(&l);
    chat.SetTabView(nullptr);
}

struct Line {
    uint32_t channel, displayType;
    FileTime stamp;
    std::u16string text;
    int32_t argument;
    uint32_t flag;
};

void AddLine_Peer(benchmark::State& state) {
    BenchPlatformStartup();
    std::deque<Line> lines;
    uint64_t count = 0;
    std::vector<std::function<void(const Line&)>> listeners(3, [&](const Line& l) { count += l.text.size(); });
    FileTime last = 0;
    // The line's words as the channel takes them: a coded text, no length.
    const char16_t* words = LineWords().c_str();
    for (auto _ : state) {
        const FileTime now = TimeGetFileTimeUtc();
        last = now > last ? now : last + 1;
        const bool quiet = lines.empty() || (last - lines.back().stamp) / TIME_TICKS_PER_SECOND > 30;
        benchmark::DoNotOptimize(quiet);
        if (lines.size() == 100)
            lines.pop_front();
        lines.push_back(Line{CHAT_CHANNEL_LOCAL, 15, last, words, -1, 0});
        for (auto& listener : listeners)
            listener(lines.back());
    }
    benchmark::DoNotOptimize(count);
}

}  // namespace

BENCHMARK(AddLine_Vl)->Name("Chat/AddLineFloor/Vl");
BENCHMARK(AddLine_Peer)->Name("Chat/AddLineFloor/Peer");
