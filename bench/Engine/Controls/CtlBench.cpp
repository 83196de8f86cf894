// The text controls at the sizes the interface feeds them:
// - the markup run over 2 KB of marked-up text (colour runs, links, breaks),
//   each snippet laid out from the pen as the text control's measure pass
//   does, against one plain layout of the same characters with the tags
//   taken out: a floor, since markup must at least lay its characters out;
// - the same run against laying out the same snippets one by one from the
//   pen, with the tags already taken out (the second floor: what the markup
//   must do besides reading its tags, a layout per snippet);
// - typing 10,000 characters into an edit box through its filters, limits,
//   redraw requests and change notifications, against appending them to a
//   std::u16string: a floor for keeping the text at all;
// - the same typing against a frame that takes each character message,
//   appends it and makes the redraw and measure requests and the change
//   notification that every typed character owes its owner (the second
//   floor).
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

const std::u16string& MarkedUp() {
    static const std::u16string text = [] {
        const std::u16string piece =
            u"Take <c=#FF0000>the red key</c> to <a=5 color=#102030>the gate</a> and wait.<br>"
            u"<c=@Warning>Beware</c> of the guards, who walk <c=@Quest>every hour</c>.<p>";
        std::u16string out;
        while (out.size() < 2048)
            out += piece;
        return out;
    }();
    return text;
}

std::u16string WithoutTags(const std::u16string& text) {
    std::u16string out;
    bool inTag = false;
    for (char16_t ch : text) {
        if (ch == u'<')
            inTag = true;
        else if (ch == u'>')
            inTag = false;
        else if (!inTag)
            out += ch;
    }
    return out;
}

void TextStartup() {
    FrameBenchDevice();
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
}

class CMeasureSink final : public ICtlTextMarkupSink {
public:
    uint32_t Snippet(const CtlTextStyle& style, const Rect2f& rect, float pen[2], Rect2f* box, const char16_t* text,
                     uint32_t count) override {
        uint32_t chars = 0;
        FrameTextParams params;
        params.flags = FrameTextParams::WANT_BOUNDS | FrameTextParams::WANT_CHARS | FrameTextParams::HAS_FLOW;
        params.bounds = box;
        params.chars = &chars;
        params.flow = pen;
        FrameTextLayout(text, count, rect, 0, 0, style.drawFlags, 0, &params, nullptr);
        return chars;
    }
};

void MarkupOwn(benchmark::State& state) {
    TextStartup();
    const std::u16string& text = MarkedUp();
    CMeasureSink sink;
    for (auto _ : state) {
        Rect2f bounds{};
        CtlTextMarkup(CtlTextStyle{}, Rect2f{0, 0, 400, 1e6f}, 16, &bounds, text.c_str(), &sink);
        benchmark::DoNotOptimize(bounds);
    }
}

void MarkupPlainLayout(benchmark::State& state) {
    TextStartup();
    const std::u16string plain = WithoutTags(MarkedUp());
    for (auto _ : state) {
        Rect2f bounds{};
        FrameTextParams params;
        params.flags = FrameTextParams::WANT_BOUNDS;
        params.bounds = &bounds;
        FrameTextLayout(plain.c_str(), static_cast<uint32_t>(plain.size()), Rect2f{0, 0, 400, 1e6f}, 0, 0, 0, 0,
                        &params, nullptr);
        benchmark::DoNotOptimize(bounds);
    }
}

// The snippets between the tags, as the markup run hands them out.
std::vector<std::u16string> Snippets(const std::u16string& text) {
    std::vector<std::u16string> out(1);
    bool inTag = false;
    for (char16_t ch : text) {
        if (ch == u'<') {
            inTag = true;
            if (!out.back().empty())
                out.emplace_back();
        } else if (ch == u'>') {
            inTag = false;
        } else if (!inTag) {
            out.back() += ch;
        }
    }
    return out;
}

void MarkupSnippetLayout(benchmark::State& state) {
    TextStartup();
    const std::vector<std::u16string> snippets = Snippets(MarkedUp());
    CMeasureSink sink;
    for (auto _ : state) {
        float pen[2] = {0, 0};
        Rect2f bounds{};
        for (const std::u16string& snippet : snippets) {
            Rect2f box{};
            if (!snippet.empty())
                sink.Snippet(CtlTextStyle{}, Rect2f{0, 0, 400, 1e6f}, pen, &box,  snippet.c_str(),
                             static_cast<uint32_t>(snippet.size()));
            bounds.y0 = std::min(bounds.y0, box.y0);
        }
        benchmark::DoNotOptimize(bounds);
    }
}

constexpr unsigned TYPED = 10000;

void TypingOwn(benchmark::State& state) {
    TextStartup();
    FrameBenchUseTree(FRAME_BENCH_CONTROLS);
    const uint32_t box = FrameCreate(FrameGetRootId(), 0, 0, CtlEditProc, nullptr);
    FrameSetPosSize(box, Coord2f{10, 10}, Coord2f{400, 24});
    CtlEditSendValue(box, CTL_EDIT_MSG_SET_MAX_CHARS, TYPED + 1);
    Frame* frame = FrameFromId(box);
    for (auto _ : state) {
        CtlEditSetText(box, u"");
        for (unsigned i = 0; i < TYPED; ++i) {
            FrameKeyRecord key{static_cast<uint32_t>(u'a' + i % 26), 0, 0, 0};
            FrameMsgSend(frame, FRAME_MSG_CHAR, &key, nullptr);
        }
        benchmark::DoNotOptimize(CtlEditGetTextLength(box));
    }
    FrameDestroy(box);
    FrameUpdate(0, 0, 0);
}

void TypingAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string text;
        for (unsigned i = 0; i < TYPED; ++i)
            text += static_cast<char16_t>(u'a' + i % 26);
        benchmark::DoNotOptimize(text.data());
    }
}

std::u16string s_typed;

// A frame that keeps what is typed into it and owes its owner what every
// typed character costs: a redraw, a re-measure and a change notification.
void PlainTypingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CHAR) {
        s_typed += static_cast<char16_t>(static_cast<const FrameKeyRecord*>(in)->code);
        FrameInvalidate(hdr->frameId);
        FrameInvalidateMeasure(hdr->frameId);
        FrameNotify(hdr->frameId, 3, 0, nullptr);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

void TypingNotified(benchmark::State& state) {
    TextStartup();
    FrameBenchUseTree(FRAME_BENCH_CONTROLS);
    const uint32_t id = FrameCreate(FrameGetRootId(), 0, 0, PlainTypingProc, nullptr);
    FrameSetPosSize(id, Coord2f{10, 10}, Coord2f{400, 24});
    Frame* frame = FrameFromId(id);
    for (auto _ : state) {
        s_typed.clear();
        for (unsigned i = 0; i < TYPED; ++i) {
            FrameKeyRecord key{static_cast<uint32_t>(u'a' + i % 26), 0, 0, 0};
            FrameMsgSend(frame, FRAME_MSG_CHAR, &key, nullptr);
        }
        benchmark::DoNotOptimize(s_typed.data());
    }
    FrameDestroy(id);
    FrameUpdate(0, 0, 0);
}

BENCHMARK(MarkupOwn)->Name("Ctl/MarkupLayout2k/Vl");
BENCHMARK(MarkupPlainLayout)->Name("Ctl/MarkupLayout2k/Peer");
BENCHMARK(TypingOwn)->Name("Ctl/Typing10k/Vl");
BENCHMARK(TypingAppend)->Name("Ctl/Typing10k/Peer");
BENCHMARK(MarkupOwn)->Name("Ctl/MarkupLayout2kSnippets/Vl");
BENCHMARK(MarkupSnippetLayout)->Name("Ctl/MarkupLayout2kSnippets/Peer");
BENCHMARK(TypingOwn)->Name("Ctl/Typing10kNotified/Vl");
BENCHMARK(TypingNotified)->Name("Ctl/Typing10kNotified/Peer");

}  // namespace
