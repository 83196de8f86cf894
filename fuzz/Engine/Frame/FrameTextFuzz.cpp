// Arbitrary 16-bit text laid out in an arbitrary rectangle (NaN and infinity
// included) with arbitrary layout flags, draw flags, flow point and line
// spacing: the layout ends, its lines follow each other through the text
// without overlap, and the character count is what the lines consumed.
//
// Input: x0 y0 x1 y1 flowX flowY spacing (seven little-endian floats), then
// the layout flags, the draw flags and the parameter flags (one byte each),
// then the text's 16-bit units.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameText.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr size_t HEAD = 7 * 4 + 3;

FuzzBytes Seed(const float values[7], uint8_t layout, uint8_t draw, uint8_t params, const std::u16string& text) {
    FuzzBytes bytes(HEAD);
    std::memcpy(bytes.data(), values, 7 * 4);
    bytes[28] = layout;
    bytes[29] = draw;
    bytes[30] = params;
    const FuzzBytes body = FuzzWide(text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const float box[7] = {0, 0, 120, 64, 0, 0, 0};
        const float flow[7] = {10, 10, 200, 300, 30, -16, 0.25f};
        seeds.Add(Seed(box, 0, 0, 0x7, u"hello world, a longer line (with brackets) and-hyphens"));
        seeds.Add(Seed(box, 0x15, 0x49, 0x7, u"one\ntwo\n\nthree four five"));
        seeds.Add(Seed(flow, 0x2, 0, 0x57, u"\u4E00\u4E01\u3002\u300C\u4E02\u300D\uAC00 \uFF01 abc"));
        seeds.Add(Seed(flow, 0x9, 0, 0x17, u"$(x) [y] {z}  \u2014 \u2013 end."));
    });
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEAD)
        return 0;
    float v[7];
    std::memcpy(v, data, sizeof v);
    const uint32_t layoutFlags = data[28];
    const uint32_t drawFlags = data[29];
    std::u16string text;
    for (size_t i = HEAD; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | data[i + 1] << 8);

    TArray<FrameTextLine> lines;
    Rect2f bounds{};
    uint32_t chars = 0xFFFFFFFF;
    float flow[2] = {v[4], v[5]};
    FrameTextParams params;
    params.flags = static_cast<uint8_t>((data[30] & 0x53) | FrameTextParams::WANT_LINES | FrameTextParams::WANT_CHARS);
    params.bounds = &bounds;
    params.chars = &chars;
    params.lineData = &lines;
    params.flow = flow;
    params.modelParam = 1;
    params.lineSpacing = v[6];
    FrameTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), Rect2f{v[0], v[1], v[2], v[3]}, layoutFlags, 0,
                    drawFlags, 0, &params, nullptr);

    // Each line starts where the one before it ended.
    const char16_t* expected = lines.Count() ? lines[0].start : nullptr;
    uint32_t total = 0;
    for (const FrameTextLine& line : lines) {
        if (line.start != expected || line.drawn > line.consumed)
            __builtin_trap();
        expected = line.start + line.consumed;
        total += line.consumed;
    }
    if (total > text.size() || chars != total)
        __builtin_trap();
    return 0;
}
