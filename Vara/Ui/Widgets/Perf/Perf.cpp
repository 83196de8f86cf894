// The performance overlay.

#include "Vara/Ui/Widgets/Perf/Perf.h"

#include <cmath>
#include <cstdio>

#include "Core/Basics/Math.h"
#include "Core/Basics/Str.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Scene/GrDebug2d.h"
#include "Engine/Map/MapDebug.h"
#include "Services/Asset/Downloader/AssetDownloader.h"
#include "Services/Msg/MsgPerf.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/ServerStats/SsCliContext.h"

namespace Ui {

namespace {

// The format decides how PerfBuildLine prints a line's values: one number, frames with
// milliseconds, two percentages, or two counts. It has no effect on the colour.
enum LineFormat : uint8_t { FORMAT_PLAIN, FORMAT_FPS, FORMAT_CPU, FORMAT_PAIR };
constexpr uint32_t KEY_P = 'P';
// Registering a key and receiving it use different numbers for the same modifiers: Ctrl+Shift is
// 41 when registered, but arrives as 6 in the key record.
constexpr uint32_t KEY_FLAGS_ALT_SHIFT = 35, KEY_FLAGS_CTRL_SHIFT = 41;
constexpr uint32_t MODIFIERS_CTRL_SHIFT = 6;
// A pair of limits for lines that should not raise a warning. NONE_BELOW is the smaller, so
// PerfLineColor takes its rising branch and gives green to any value under 0xFFFFFFFE.
constexpr uint32_t NONE = 0xFFFFFFFF, NONE_BELOW = 0xFFFFFFFE;

// Each source replaces one reading; a null one leaves the reader to its engine call or its
// fallback.
PerfSources s_perfSources;
GrDebug2d* s_renderer = nullptr;
// The renderer is shared by all overlay frames: the first one created makes it and the last one
// destroyed releases it.
unsigned s_rendererUsers = 0;
bool s_taskGraph = false;
// Counts the lines built by the latest Draw, whether or not there was a renderer to show them.
unsigned s_drawn = 0;

// ---- the sources ----

uint32_t Counter(unsigned counter, uint32_t period = GR_PERIOD_LAST_FRAME) {
    return s_perfSources.counter ? s_perfSources.counter(counter, period) : GrPerfGetCounter(counter, period);
}
uint32_t Counters(std::initializer_list<unsigned> counters) {
    uint32_t sum = 0;
    for (unsigned c : counters)
        sum += Counter(c);
    return sum;
}
// Adding half a megabyte before the shift rounds to the nearest: 1.5 MB gives 2 and 1.4 MB gives
// 1. The sum is taken in 64 bits because a count near the 32-bit top would otherwise wrap to
// almost nothing.
uint32_t Mb(uint32_t bytes) { return static_cast<uint32_t>((uint64_t{bytes} + 0x80000) >> 20); }
float ServerCpu(unsigned which) {
    if (s_perfSources.serverCpu)
        return s_perfSources.serverCpu(which);
    return which ? NetVaraClientGetServerFloat2() : NetVaraClientGetServerCpu();
}
uint32_t ModelsAnimated(uint32_t kind) {
    return s_perfSources.modelsAnimated ? s_perfSources.modelsAnimated(kind) : MapStatModelsAnimated(kind);
}
uint32_t Rate(unsigned counter) { return s_perfSources.messageRate ? s_perfSources.messageRate(counter) : MsgPerfGetRate(counter); }
// A metric that can't be read counts as zero, and one too large for 32 bits is held at the maximum
// instead of losing its upper half.
uint32_t Download(unsigned queue, bool inFlight) {
    if (s_perfSources.download)
        return s_perfSources.download(queue, inFlight);
    uint64_t value = 0;
    if (!AssetDownloaderGetMetric(inFlight ? METRIC_IN_FLIGHT : METRIC_QUEUED, &value, queue))
        return 0;
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}
// Kind 0 is characters and any other kind gadgets, taken either from the server's reported counts
// or from the client's own contexts. A context that doesn't exist yet gives zero.
uint32_t Agents(unsigned kind, bool server) {
    if (s_perfSources.agents)
        return s_perfSources.agents(kind, server);
    if (server) {
        ServerStatsClient::CContext* stats = ServerStatsClientContext();
        return !stats ? 0 : kind ? stats->GetServerGadgetCount() : stats->GetServerCharacterCount();
    }
    if (kind) {
        GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
        return gadgets ? gadgets->GetGadgetCount() : 0;
    }
    CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetCharacterCount() : 0;
}
uint32_t Limit() {
    uint32_t type = 0;
    bool loaded = false;
    // A map type source decides alone: when it returns false the answer is no map, without asking
    // the mission client. No map gives a limit of 0.
    if (s_perfSources.mapType) {
        loaded = s_perfSources.mapType(&type);
    } else if (const void* mapDef = MissionCliGetMapDef()) {
        loaded = true;
        type = MissionMapDefGetType(mapDef);
    }
    return loaded ? PerfAgentLimit(type) : 0;
}
// With no source set for this, the overlay keeps to the lines marked always.
bool Detailed() { return s_perfSources.detailed && s_perfSources.detailed(); }

// ---- the lines ----

void Label(TArray<char16_t>* text, const char16_t* label) {
    for (; *label; ++label)
        text->Add(*label);
}

// Baking the label, counter and limits into template arguments makes every line a plain function
// with the same signature, which is what lets the table hold simple pointers. The label has to be
// a named array with static storage, because a string literal can't be a template argument.
template <const char16_t* LABEL, unsigned COUNTER, uint32_t FIRST, uint32_t SECOND>
PerfLineValues CounterLine(TArray<char16_t>* text) {
    Label(text, LABEL);
    return {Counter(COUNTER), FIRST, SECOND};
}

// A table row is everything the overlay knows about a line: fn writes the label and returns a
// value with two limits, format picks the text for the value, and always keeps the line visible
// outside the detailed view. Draw walks the rows and PerfBuildLine turns one into text and a
// colour.
struct LineDef {
    PerfLineFn fn;
    bool always;
    LineFormat format;
};

// The labels the templates take.
constexpr char16_t L_DRAW[] = u"Draw Calls", L_SUBMODELS[] = u"Submodels", L_CHAR[] = u"    -Char",
                   L_UI[] = u"    -UI", L_EFFECT[] = u"    -Effect", L_TRIANGLES[] = u"Triangles",
                   L_INST[] = u"    -Inst", L_MODELS[] = u"    -Models", L_SUBM[] = u"    -Subm",
                   L_MATERIALS[] = u"Materials", L_LIGHTS[] = u"Lights", L_POINT[] = u"    -Point",
                   L_SPOT[] = u"    -Spot", L_VOLUME[] = u"    -Volume", L_DYN[] = u"DynObjCount",
                   L_SHADOW[] = u"    -Shadow", L_NSD[] = u"    -NmlSpecDepth", L_SPOTLIGHT[] = u"    -SpotLight",
                   L_COMPUTE[] = u"    -Compute", L_WATER[] = u"    -WaterTiles", L_REFLECTION[] = u"    -Reflection",
                   L_SHADOW_DUPE[] = u"    --ShadowDupe", L_NSD_DUPE[] = u"    --NSDDupe",
                   L_SPOT_DUPE[] = u"    --SpotDupe";

template <unsigned KIND, uint32_t FIRST, uint32_t SECOND>
PerfLineValues AnimatedLine(TArray<char16_t>* text) {
    // Indexed directly by KIND, so the empty strings hold the places of kinds that no row uses. A
    // row for one of those needs its label filled in here, or it shows a number without a name.
    static constexpr const char16_t* LABELS[] = {u"", u"    -Char", u"    -Composite", u"", u"", u"    -Effect",
                                                 u"", u"", u"    -Prop", u"", u"", u"", u"", u"    -Zone",
                                                 u"Models Animated"};
    Label(text, LABELS[KIND]);
    return {ModelsAnimated(KIND), FIRST, SECOND};
}

template <unsigned COUNTER, uint32_t FIRST, uint32_t SECOND>
PerfLineValues RateLine(TArray<char16_t>* text) {
    // The order follows the counter numbers, not the screen: the table lists 0, 2, 1, 3, so both
    // compressed rates come first.
    static constexpr const char16_t* LABELS[] = {u"Compressed BPS in", u"Full BPS in", u"Compressed BPS out",
                                                 u"Full BPS out"};
    Label(text, LABELS[COUNTER]);
    return {Rate(COUNTER), FIRST, SECOND};
}

template <unsigned QUEUE, uint32_t FIRST, uint32_t SECOND>
PerfLineValues QueueLine(TArray<char16_t>* text) {
    static constexpr const char16_t* LABELS[] = {u"DL Queue P0", u"DL Queue P1", u"DL Queue P2", u"DL Queue P3",
                                                 u"DL Queue P4"};
    Label(text, LABELS[QUEUE]);
    return {Download(QUEUE, false), FIRST, SECOND};
}

// These counts are for information only, so they get the limits that keep them green.
template <unsigned QUEUE>
PerfLineValues InFlightLine(TArray<char16_t>* text) {
    Label(text, u"    -in-flight");
    return {Download(QUEUE, true), NONE_BELOW, NONE};
}

template <unsigned COUNTER, uint32_t FIRST, uint32_t SECOND>
PerfLineValues MemoryLine(TArray<char16_t>* text) {
    // The last label is what remains for counter 6, and any other counter would get it too, so a
    // new memory line needs its own case.
    static constexpr const char16_t* LABEL = COUNTER == 68   ? u"Video memory"
                                             : COUNTER == 44 ? u"Texture memory"
                                             : COUNTER == 5  ? u"Buffer capacity"
                                                             : u"Buffer used memory";
    Label(text, LABEL);
    // The value is converted before it is judged, so the limits in the table are megabytes as
    // well.
    return {Mb(Counter(COUNTER)), FIRST, SECOND};
}

template <unsigned KIND>
PerfLineValues AgentLine(TArray<char16_t>* text) {
    Label(text, KIND ? u"Gadget (S/C)" : u"Chars (S/C)");
    // The client's count serves as the first limit and the map's limit as the second. With 60 on
    // the server, 40 on the client and a limit of 100 the line is yellow; 100 on the server would
    // make it red.
    return {Agents(KIND, true), Agents(KIND, false), Limit()};
}

PerfLineValues FpsLine(TArray<char16_t>* text) {
    Label(text, u"FPS");
    // The limits fall instead of rise, because here a low value is the bad one: 30 is green, 25 to
    // 29 yellow, and 24 or less red.
    return {Counter(GR_COUNTER_FRAMES, GR_PERIOD_HISTORY), 29, 24};
}

PerfLineValues CpuLine(TArray<char16_t>* text) {
    Label(text, u"SrvCpu");
    const float second = ServerCpu(1);
    // The first reading is judged against the second: yellow from the same level, red from one
    // point above. Readings of 12.5 and 12 give 1250 against 1200 and 1300, so yellow.
    return {PerfHundredths(ServerCpu(0)), PerfHundredths(second), PerfHundredths(second + 1)};
}

PerfLineValues MapLine(TArray<char16_t>* text) {
    Label(text, u"    -Map");
    // The limits apply to the sum of the six counters, not to each: six times 150 is 900, which is
    // yellow.
    return {Counters({34, 36, 37, 38, 41, 40}), 600, 1000};
}

PerfLineValues MapTrianglesLine(TArray<char16_t>* text) {
    Label(text, u"    -Map");
    return {Counters({52, 54, 55, 56, 59, 58}), 300000, 350000};
}

PerfLineValues AdvancedLine(TArray<char16_t>* text) {
    Label(text, u"Models Advanced");
    return {s_perfSources.modelsAdvanced ? s_perfSources.modelsAdvanced() : MapStatModelsAdvanced(), 900, 1300};
}

PerfLineValues VirtualLine(TArray<char16_t>* text) {
    Label(text, u"Virtual memory");
    // The process's address space has no reader on this platform yet.
    return {s_perfSources.virtualMemoryMb ? s_perfSources.virtualMemoryMb() : 0, 1536, 2048};
}

// The order here is the order on screen, and a row's position is the line number given to
// PerfBuildLine. Indented labels rely on the row above them for their meaning, as with the two
// "-Char" rows under submodels and triangles. PERF_LINES has to match the number of rows: with too
// few, the remaining entries hold a null function that would be called.
const LineDef s_perfLines[PERF_LINES] = {
    {FpsLine, true, FORMAT_FPS},
    {CpuLine, true, FORMAT_CPU},
    {CounterLine<L_DRAW, 2, 1500, 2000>, false, FORMAT_PLAIN},
    {CounterLine<L_SUBMODELS, 27, 1400, 1800>, false, FORMAT_PLAIN},
    {CounterLine<L_CHAR, 29, 200, 300>, false, FORMAT_PLAIN},
    {MapLine, false, FORMAT_PLAIN},
    {CounterLine<L_UI, 39, 150, 200>, false, FORMAT_PLAIN},
    {CounterLine<L_EFFECT, 33, 200, 300>, false, FORMAT_PLAIN},
    {CounterLine<L_TRIANGLES, 45, 750000, 1000000>, false, FORMAT_PLAIN},
    {CounterLine<L_INST, 62, 10240, 12288>, false, FORMAT_PLAIN},
    {CounterLine<L_MODELS, 63, 128, 192>, false, FORMAT_PLAIN},
    {CounterLine<L_SUBM, 60, 300000, 337500>, false, FORMAT_PLAIN},
    {CounterLine<L_CHAR, 47, 250000, 300000>, false, FORMAT_PLAIN},
    {MapTrianglesLine, false, FORMAT_PLAIN},
    {CounterLine<L_MATERIALS, 13, 400, 500>, false, FORMAT_PLAIN},
    {AdvancedLine, false, FORMAT_PLAIN},
    {AnimatedLine<14, 500, 800>, false, FORMAT_PLAIN},
    {AnimatedLine<1, 80, 120>, false, FORMAT_PLAIN},
    {AnimatedLine<2, 80, 120>, false, FORMAT_PLAIN},
    {AnimatedLine<5, 100, 150>, false, FORMAT_PLAIN},
    {AnimatedLine<8, 200, 250>, false, FORMAT_PLAIN},
    {AnimatedLine<13, 150, 200>, false, FORMAT_PLAIN},
    {CounterLine<L_LIGHTS, 9, 64, 128>, false, FORMAT_PLAIN},
    {CounterLine<L_POINT, 10, 100, 120>, false, FORMAT_PLAIN},
    {CounterLine<L_SPOT, 11, 8, 16>, false, FORMAT_PLAIN},
    {CounterLine<L_VOLUME, 12, 8, 12>, false, FORMAT_PLAIN},
    {CounterLine<L_EFFECT, 7, 8, 12>, false, FORMAT_PLAIN},
    {VirtualLine, false, FORMAT_PLAIN},
    {MemoryLine<68, 160, 192>, true, FORMAT_PLAIN},
    {MemoryLine<44, 512, 768>, false, FORMAT_PLAIN},
    {MemoryLine<5, 48, 64>, false, FORMAT_PLAIN},
    {MemoryLine<6, 48, 64>, false, FORMAT_PLAIN},
    {CounterLine<L_DYN, 16, 30000, 40000>, true, FORMAT_PLAIN},
    {CounterLine<L_SHADOW, 17, 250, 300>, false, FORMAT_PLAIN},
    {CounterLine<L_NSD, 18, 700, 900>, false, FORMAT_PLAIN},
    {CounterLine<L_SPOTLIGHT, 19, 250, 300>, false, FORMAT_PLAIN},
    {CounterLine<L_COMPUTE, 20, 200, 300>, false, FORMAT_PLAIN},
    {CounterLine<L_WATER, 21, 50, 100>, false, FORMAT_PLAIN},
    {CounterLine<L_REFLECTION, 22, 300, 350>, false, FORMAT_PLAIN},
    {CounterLine<L_SHADOW_DUPE, 23, 800, 1000>, false, FORMAT_PLAIN},
    {CounterLine<L_NSD_DUPE, 24, 800, 1000>, false, FORMAT_PLAIN},
    {CounterLine<L_SPOT_DUPE, 25, 800, 1000>, false, FORMAT_PLAIN},
    {RateLine<0, 2000, 3000>, false, FORMAT_PLAIN},
    {RateLine<2, 900, 1300>, false, FORMAT_PLAIN},
    {RateLine<1, 2000, 3000>, false, FORMAT_PLAIN},
    {RateLine<3, 900, 1300>, false, FORMAT_PLAIN},
    {QueueLine<0, 2, 5>, false, FORMAT_PLAIN},
    {InFlightLine<0>, false, FORMAT_PLAIN},
    {QueueLine<1, 10, 20>, false, FORMAT_PLAIN},
    {InFlightLine<1>, false, FORMAT_PLAIN},
    {QueueLine<2, 25, 50>, false, FORMAT_PLAIN},
    {InFlightLine<2>, false, FORMAT_PLAIN},
    {QueueLine<3, 1000, 2000>, false, FORMAT_PLAIN},
    {InFlightLine<3>, false, FORMAT_PLAIN},
    {QueueLine<4, 100000, 200000>, false, FORMAT_PLAIN},
    {InFlightLine<4>, false, FORMAT_PLAIN},
    {AgentLine<0>, true, FORMAT_PAIR},
    {AgentLine<1>, true, FORMAT_PAIR},
};

// Widens character by character, which is right for the ASCII that snprintf produces here but not
// for UTF-8.
void Append(TArray<char16_t>* text, const char* ascii) {
    for (; *ascii; ++ascii)
        text->Add(static_cast<char16_t>(*ascii));
}

// ---- the frame ----

void Draw(uint32_t frameId) {
    // Reset before the visibility test, so a hidden overlay reports zero lines and not the count
    // of its last drawing.
    s_drawn = 0;
    if (!FrameIsShown(frameId))
        return;
    const bool all = Detailed();
    TArray<char16_t> text;
    // A scale of zero or less would break the divisions below, so it counts as one.
    const float scale = FrameGetUiScale() > 0 ? FrameGetUiScale() : 1;
    // Takes the frame's upper left corner, as frame coordinates run upwards while the debug text
    // runs down. The flip is below: with a screen height of 1080, a corner at 1000 and a scale of
    // 2, the text starts at 40. Rounding keeps it on whole units.
    const Coord2f origin = FrameLocalToScreen(frameId, Coord2f{0, FrameGetSize(frameId).y});
    const float x = static_cast<float>(MathRoundToInt(origin.x / scale));
    float y = static_cast<float>(MathRoundToInt((FrameGetScreenSize().y - origin.y) / scale));
    // Tested once, so Begin, Text and Render agree within the frame. Without a device the lines
    // are still built and counted.
    const bool draw = s_renderer && GrDeviceIsAvailable();
    if (draw) {
        const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        s_renderer->Begin(0, 0, whole);
    }
    const float lineHeight = static_cast<float>(GR_DEBUG2D_LINE_HEIGHT);
    for (unsigned i = 0; i < PERF_LINES; ++i) {
        if (!all && !s_perfLines[i].always)
            continue;
        const uint32_t color = PerfBuildLine(i, &text);
        ++s_drawn;
        if (draw) {
            // The shadow goes first, one unit right and down, so that the coloured text lies over
            // it.
            s_renderer->Text(x + 1, y + 1, text.Data(), PERF_SHADOW);
            s_renderer->Text(x, y, text.Data(), color);
        }
        // Only a line that is shown moves the position, so the short view has no gaps.
        y += lineHeight;
    }
    if (draw)
        s_renderer->Render();
    // The task timeline draws itself through the program's own canvas
    // (MainDebugOverlay); here only the switch is kept.
}

}  // namespace

void PerfSetSources(const PerfSources& sources) { s_perfSources = sources; }
void PerfResetSources() { s_perfSources = PerfSources{}; }

// The order of the limits tells which direction is bad. When first is below second, high values
// are bad: with 1500 and 2000, 1499 is green, 1500 yellow and 2000 red. Otherwise, equal limits
// included, low values are bad.
uint32_t PerfLineColor(uint32_t value, uint32_t first, uint32_t second) {
    if (first < second)
        return value >= second ? PERF_RED : value < first ? PERF_GREEN : PERF_YELLOW;
    return value <= second ? PERF_RED : value > first ? PERF_GREEN : PERF_YELLOW;
}

// Types up to 18 without a case of their own get 1400, for example 5; from 19 on the result is 0.
uint32_t PerfAgentLimit(uint32_t mapType) {
    switch (mapType) {
    case 0:
    case 1:
    case 3: return 10;
    case 2:
    case 6:
    case 8: return 100;
    case 4: return 50;
    case 7: return 200;
    case 16: return 500;
    default: return mapType <= 18 ? 1400 : 0;  // the server's type past the table: no limit to show
    }
}

// Rounds to whole hundredths, so 12.5 gives 1250, which the CPU format divides back to 12.50. The
// negated comparison also catches NaN, which is false in any comparison, and it and negatives
// become zero. The upper clamp matters because casting a double too large for the type is
// undefined.
uint32_t PerfHundredths(float fraction) {
    const double hundredths = std::floor(static_cast<double>(fraction) * 100 + 0.5);
    if (!(hundredths > 0))
        return 0;
    return hundredths >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(hundredths);
}

bool PerfLineAlways(unsigned line) { return line < PERF_LINES && s_perfLines[line].always; }
bool PerfTaskGraphOn() { return s_taskGraph; }
unsigned PerfDrawnLines() { return s_drawn; }

// The array is cleared first, so one can be reused for line after line. A number past the table
// returns red and leaves the array empty, without even the closing zero.
uint32_t PerfBuildLine(unsigned line, TArray<char16_t>* text) {
    text->Clear();
    if (line >= PERF_LINES)
        return PERF_RED;
    const PerfLineValues v = s_perfLines[line].fn(text);
    char buffer[64];
    switch (s_perfLines[line].format) {
    // The milliseconds are a whole-number division: 60 frames give 16. Zero frames divide by one
    // and print 1000.
    case FORMAT_FPS: std::snprintf(buffer, sizeof buffer, ": %u (%ums)", v.value, 1000 / (v.value ? v.value : 1)); break;
    case FORMAT_CPU:
        std::snprintf(buffer, sizeof buffer, ": %.2f%% / %.2f%%", v.value / 100.0, v.first / 100.0);
        break;
    case FORMAT_PAIR: std::snprintf(buffer, sizeof buffer, "%u - %u", v.value, v.first); break;
    default: std::snprintf(buffer, sizeof buffer, ": %u", v.value); break;
    }
    Append(text, buffer);
    // The text is later passed on as a bare pointer without a length, so it needs the closing
    // zero.
    text->Add(0);
    return PerfLineColor(v.value, v.first, v.second);
}

// Creation and destruction go on to the default procedure after their own work, while the key,
// measure and refresh messages end here.
void PerfProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // Draw runs on the refresh message, so the overlay subscribes to it.
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_REFRESH);
        FrameRegisterKeyCode(hdr->frameId, KEY_P, KEY_FLAGS_ALT_SHIFT);
        FrameRegisterKeyCode(hdr->frameId, KEY_P, KEY_FLAGS_CTRL_SHIFT);
        // The count rises even when no device is available, so that each destruction has a
        // creation to balance it.
        if (s_rendererUsers++ == 0 && GrDeviceIsAvailable())
            s_renderer = GrDebug2dCreate();
        break;
    case FRAME_MSG_DESTROY:
        // The count is tested before it is lowered, as an unsigned zero would wrap. The pointer is
        // cleared after the release because Draw tests it.
        if (s_rendererUsers && --s_rendererUsers == 0 && s_renderer) {
            s_renderer->Release();
            s_renderer = nullptr;
        }
        break;
    case FRAME_MSG_KEYCODE_DOWN:
        if (const auto* key = static_cast<const FrameKeyRecord*>(in);
            key && key->code == KEY_P && key->modifiers == MODIFIERS_CTRL_SHIFT)
            s_taskGraph = !s_taskGraph;
        return;
    // Room for every line is claimed even when only the short view is drawn, so the frame's size
    // does not depend on the view.
    case FRAME_MSG_MEASURE:
        *static_cast<FrameMeasureRecord*>(in)->nativeSize =
            Coord2f{PERF_WIDTH, static_cast<float>(GR_DEBUG2D_LINE_HEIGHT) * PERF_LINES};
        return;
    case FRAME_MSG_REFRESH: Draw(hdr->frameId); return;
    default: break;
    }
    FrameDefaultProc(hdr, in, out);
}

}  // namespace Ui
