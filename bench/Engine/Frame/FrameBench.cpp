// The interface's text and draw list at the sizes a busy screen has:
// - the line-break rules over 10,000 mixed Latin and CJK characters against
//   ICU's line BreakIterator finding the break opportunities of the same
//   text (like for like: every position is decided);
// - the whole layout of that text into lines (break rules plus the font's
//   measuring) against the same ICU walk, which measures nothing: a floor
//   for what a layout built on ICU would pay before it measures;
// - that layout against a greedy layout built on ICU that measures every
//   segment between break opportunities once with the same font, the work
//   no layout can skip;
// - rebuilding the draw list of 2,000 frames with content against a plain
//   depth-order walk that only gathers their models (the floor);
// - the same rebuild against a plain loop that does what the draw list must
//   do besides gathering (a second floor): the frame order with its
//   draw-order numbers and mouse order as its own array, then a walk of that
//   order that tests each frame's visibility, number and clip rectangle,
//   collects its non-empty layers into per-layer lists and empties them into
//   one model list with a draw command per batch and a viewport command per
//   clip change.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Font/FontContext.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrFont.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

// ---- text ----

// Sentences of Latin words and of ideographs with their punctuation.
const std::u16string& MixedText() {
    static const std::u16string text = [] {
        const std::u16string latin = u"The quick brown fox (jumps) over the lazy dog, again and again. ";
        const std::u16string cjk = u"\u4E00\u4E01\u4E02\u4E03\u4E04\u3001\u4E05\u4E06\u300C\u4E07\u4E08\u300D\u3002";
        std::u16string out;
        while (out.size() < 10000)
            out += (out.size() / 100) % 2 ? cjk : latin;
        out.resize(10000);
        return out;
    }();
    return text;
}

// The style again each time: a frame-system restart for another tree drops it.
void TextStartupOnce() {
    BenchPlatformStartup();
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
}

void BreakRulesOwn(benchmark::State& state) {
    const std::u16string& text = MixedText();
    for (auto _ : state) {
        unsigned breaks = 0;
        for (size_t i = 1; i < text.size(); ++i)
            breaks += FrameTextCanBreak(text[i - 1], text[i]) ? 1 : 0;
        benchmark::DoNotOptimize(breaks);
    }
}

void BreakIcu(benchmark::State& state) {
    const std::u16string& text = MixedText();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale::getJapanese(), status));
    const icu::UnicodeString string(false, text.data(), static_cast<int32_t>(text.size()));
    if (U_FAILURE(status)) {
        state.SkipWithError("ICU has no line break iterator");
        return;
    }
    for (auto _ : state) {
        it->setText(string);
        unsigned breaks = 0;
        for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next())
            ++breaks;
        benchmark::DoNotOptimize(breaks);
    }
}

void LayoutOwn(benchmark::State& state) {
    TextStartupOnce();
    const std::u16string& text = MixedText();
    TArray<FrameTextLine> lines;
    for (auto _ : state) {
        lines.Clear();
        FrameTextParams params;
        params.flags = FrameTextParams::WANT_LINES;
        params.lineData = &lines;
        FrameTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), Rect2f{0, 0, 400, 1e6f}, 0, 0, 0, 0,
                        &params, nullptr);
        benchmark::DoNotOptimize(lines.Count());
    }
    state.counters["lines"] = static_cast<double>(lines.Count());
}

// Lines of at most 400 units: each segment between ICU's break
// opportunities is measured once and starts a new line when it does not fit.
void LayoutIcuMeasured(benchmark::State& state) {
    TextStartupOnce();
    const std::u16string& text = MixedText();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale::getJapanese(), status));
    const icu::UnicodeString string(false, text.data(), static_cast<int32_t>(text.size()));
    CGrFont* font = nullptr;
    float height = 0;
    uint32_t flags = 0;
    FontContextGet()->GetFont(0, &font, &height, &flags);
    if (U_FAILURE(status) || !font) {
        state.SkipWithError("no ICU line break iterator or no font");
        return;
    }
    unsigned lines = 0;
    for (auto _ : state) {
        it->setText(string);
        lines = 1;
        float lineWidth = 0;
        int32_t previous = it->first();
        for (int32_t p = it->next(); p != icu::BreakIterator::DONE; previous = p, p = it->next()) {
            uint32_t chars = 0;
            float width = 0;
            GrFontMeasureText(font, text.data() + previous, static_cast<uint32_t>(p - previous), INFINITY, height, flags,
                              &chars, &width);
            if (lineWidth + width > 400 && lineWidth > 0) {
                ++lines;
                lineWidth = 0;
            }
            lineWidth += width;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
    GrFontRelease(font);
}

BENCHMARK(BreakRulesOwn)->Name("Frame/LineBreakRules10k/Vl");
BENCHMARK(BreakIcu)->Name("Frame/LineBreakRules10k/Peer");
BENCHMARK(LayoutOwn)->Name("Frame/LineLayout10k/Vl");
BENCHMARK(BreakIcu)->Name("Frame/LineLayout10k/Peer");
BENCHMARK(LayoutOwn)->Name("Frame/LineLayoutMeasured10k/Vl");
BENCHMARK(LayoutIcuMeasured)->Name("Frame/LineLayoutMeasured10k/Peer");

// ---- draw list ----

constexpr unsigned FRAMES = 2000;

// The frame system on the null device with 2,000 frames: 100 panels of 19
// rows, each with a background quad and a label quad.
GrMaterial* s_material;

void Proc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CONTENT) {
        const auto* record = static_cast<FrameContentRecord*>(in);
        FrameContentParams params;
        params.SetMaterialDefault(s_material);
        params.SetModelRect(record->rect);
        params.SetLayer(0);
        FrameAddContentModel(hdr->frameId, params);
        params.SetLayer(6);
        params.SetModelRect(Rect2f{0, 0, record->rect.x1 / 2, record->rect.y1});
        FrameAddContentModel(hdr->frameId, params);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// The tree stands (built again when another benchmark's tree took its place).
bool Frames() {
    if (!FrameBenchDevice())
        return false;
    if (!s_material)
        s_material = GrMaterialCreateFromTextureInCategory(nullptr, 0, 0, 0, MemCategoryGetGrTexture());
    if (!FrameBenchUseTree(FRAME_BENCH_DRAW_LIST))
        return true;
    unsigned made = 0;
    for (unsigned p = 0; made < FRAMES; ++p) {
        const uint32_t panel = FrameCreate(FrameGetRootId(), 0, 0, &Proc, nullptr);
        FrameSetRect(panel, Rect2f{static_cast<float>(p % 10) * 100, static_cast<float>(p / 10) * 70,
                                   static_cast<float>(p % 10) * 100 + 100, static_cast<float>(p / 10) * 70 + 70});
        ++made;
        for (unsigned r = 0; r < 19 && made < FRAMES; ++r, ++made) {
            const uint32_t row = FrameCreate(panel, 0, 0, &Proc, nullptr);
            FrameSetRect(row, Rect2f{0, static_cast<float>(r) * 3, 100, static_cast<float>(r) * 3 + 3});
        }
    }
    FrameUpdate(0.016f, 0, 0);
    FrameUpdate(0.016f, 0, 0);
    return true;
}

void DrawListOwn(benchmark::State& state) {
    if (!Frames()) {
        state.SkipWithError("the null device did not open");
        return;
    }
    for (auto _ : state) {
        FrCacheResetOrder();
        FrCacheResetCommands();
        benchmark::DoNotOptimize(FrameDrawListGet().modelCount);
    }
}

void Walk(Frame* frame, std::vector<GrModel*>* out) {
    for (const TArray<FrameContentEntry>& layer : frame->layers)
        for (const FrameContentEntry& entry : layer)
            out->push_back(entry.model);
    for (Frame* child = frame->depthList.Head(); child; child = frame->depthList.Next(child))
        Walk(child, out);
}

void DrawListWalk(benchmark::State& state) {
    if (!Frames()) {
        state.SkipWithError("the null device did not open");
        return;
    }
    std::vector<GrModel*> models;
    for (auto _ : state) {
        models.clear();
        Walk(FrameGetRoot(), &models);
        benchmark::DoNotOptimize(models.data());
    }
}

// The second floor's lists, kept between runs as the draw list keeps its own.
struct PlainDrawList {
    std::vector<Frame*> order, mouse;
    std::vector<std::vector<GrModel*>> lists = std::vector<std::vector<GrModel*>>(FRAME_CONTENT_LAYERS + 1);
    std::vector<GrModel*> models;
    std::vector<FrameDrawCommand> commands;
};

uint32_t PlainVisit(PlainDrawList* list, Frame* frame, uint32_t n) {
    list->order.push_back(frame);
    if (frame->mouseMask || (frame->styles & FRAME_STYLE_MODAL))
        list->mouse.push_back(frame);
    frame->drawOrder = n;
    uint32_t highest = n, number = n + 1;
    const Frame* previous = nullptr;
    for (Frame* child = frame->depthList.Head(); child; child = frame->depthList.Next(child)) {
        if (child->styles & FRAME_STYLES_TOP)
            continue;
        if (previous && child->depth != previous->depth)
            number = highest + 1;
        highest = std::max(highest, PlainVisit(list, child, number));
        previous = child;
    }
    return highest;
}

void PlainFlush(PlainDrawList* list) {
    for (std::vector<GrModel*>& models : list->lists) {
        if (models.empty())
            continue;
        const auto first = static_cast<uint32_t>(list->models.size());
        list->models.insert(list->models.end(), models.begin(), models.end());
        list->commands.push_back(FrameDrawCommand{FRAME_DRAW_MODELS, first, static_cast<uint32_t>(models.size()), 0});
        models.clear();
    }
}

void DrawListPlain(benchmark::State& state) {
    if (!Frames()) {
        state.SkipWithError("the null device did not open");
        return;
    }
    PlainDrawList list;
    for (auto _ : state) {
        list.order.clear();
        list.mouse.clear();
        list.models.clear();
        list.commands.clear();
        PlainVisit(&list, FrameGetRoot(), 0);
        uint32_t previousNumber = 0;
        Rect2f previousClip{0, 0, 0, 0};
        for (Frame* frame : list.order) {
            if (frame->state & FRAME_HIDDEN_MASK)
                continue;
            const bool clipChanged = frame->clip.x0 != previousClip.x0 || frame->clip.y0 != previousClip.y0 ||
                                     frame->clip.x1 != previousClip.x1 || frame->clip.y1 != previousClip.y1;
            if (frame->drawOrder != previousNumber || clipChanged) {
                PlainFlush(&list);
                if (clipChanged)
                    list.commands.push_back(FrameDrawCommand{FRAME_DRAW_VIEWPORT, 0, 1, 0});
            }
            uint32_t used = 0;
            for (const TArray<FrameContentEntry>& layer : frame->layers) {
                if (!layer.Count())
                    continue;
                for (const FrameContentEntry& entry : layer)
                    list.lists[used].push_back(entry.model);
                ++used;
            }
            previousNumber = frame->drawOrder;
            previousClip = frame->clip;
        }
        PlainFlush(&list);
        benchmark::DoNotOptimize(list.models.data());
    }
}

BENCHMARK(DrawListOwn)->Name("Frame/DrawListRebuild2000/Vl");
BENCHMARK(DrawListWalk)->Name("Frame/DrawListRebuild2000/Peer");
BENCHMARK(DrawListOwn)->Name("Frame/DrawListRebuild2000Batched/Vl");
BENCHMARK(DrawListPlain)->Name("Frame/DrawListRebuild2000Batched/Peer");

}  // namespace
