// A chat line into a channel that two tabs show, with three listeners,
// against the floor a std::deque gives: the line (channel, display type,
// stamp, its text copied, argument, flag) pushed behind the last 100, the
// oldest dropped, the same stamp rule and alert test, and three listeners
// called through std::function. Both take the line's text as coded words
// without a length, as lines come.

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <unordered_map>
#include <string>

#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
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

namespace {

// Typed command words, in the cases players type them.
const char16_t* const WORDS[] = {u"G", u"wiki", u"Invite", u".chatClear", u"squadjoin", u"zzz", u"ginvite",
                                 u"W", u".SHOUT", u"kick", u"lfg", u"unknown"};

void FindCommand_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    ConstChatStartup();
    unsigned i = 0;
    for (auto _ : state) {
        const ConstChatCommand* command = ConstChatCommandFind(WORDS[i++ % std::size(WORDS)]);
        benchmark::DoNotOptimize(command);
    }
}

// The same names in a std::unordered_map by their ASCII-lowered text; the
// typed word is lowered before the lookup.
void FindCommand_Peer(benchmark::State& state) {
    BenchPlatformStartup();
    ConstChatStartup();
    const auto lower = [](const char16_t* text) {
        std::u16string out(text);
        for (char16_t& c : out)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
        return out;
    };
    std::unordered_map<std::u16string, uint32_t> table;
    for (const char16_t* name : {u"age", u"block", u"friend", u"unblock", u"unfriend", u"ginvite", u"g", u"w",
                                 u"wiki", u"invite", u".chatclear", u".shout", u"squadjoin", u"kick", u"lfg"})
        table.emplace(lower(name), 1);
    // As many entries as the program's table.
    for (unsigned n = static_cast<unsigned>(table.size()); n < ConstChatCommandCount(); ++n)
        table.emplace(u"cmd" + std::u16string(1, static_cast<char16_t>(u'a' + n % 26)) +
                          std::u16string(1, static_cast<char16_t>(u'a' + n / 26 % 26)) +
                          std::u16string(1, static_cast<char16_t>(u'a' + n / 676)),
                      n);
    unsigned i = 0;
    for (auto _ : state) {
        const auto found = table.find(lower(WORDS[i++ % std::size(WORDS)]));
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace

BENCHMARK(FindCommand_Vl)->Name("Chat/FindCommand/Vl");
BENCHMARK(FindCommand_Peer)->Name("Chat/FindCommand/Peer");
