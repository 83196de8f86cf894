// Arbitrary text through a markup run whose snippets are laid out as the
// text control lays them out (flowing from the pen, in a rectangle of
// arbitrary size, with arbitrary line height and raw flag): the run ends,
// no snippet consumes more than it was offered, the pen never rises above
// the top, and images keep inside the placement limits.
//
// Input: width, height, line height (three little-endian floats), a flag
// byte (bit 0 raw, bit 1 images wanted), then the text's 16-bit units.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameText.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constexpr size_t HEAD = 13;

class CLayoutSink final : public ICtlTextMarkupSink {
public:
    explicit CLayoutSink(bool images) : m_images(images) {}
    bool WantsImages() const override { return m_images; }
    void Image(const CtlTextStyle&, uint32_t, Coord2f pos, Coord2f size, Coord2f artSize, Coord2f, Coord2f) override {
        if (!(size.x > 0 && size.y > 0 && size.x <= SIZE_LIMIT && size.y <= SIZE_LIMIT && artSize.x > 0 &&
              artSize.y > 0 && std::fabs(pos.y) <= 2 * SIZE_LIMIT))
            __builtin_trap();
    }
    uint32_t Snippet(const CtlTextStyle& style, const Rect2f& rect, float pen[2], Rect2f* box, const char16_t* text,
                     uint32_t count) override {
        if (!count || pen[1] > 0)
            __builtin_trap();
        uint32_t chars = 0;
        FrameTextParams params;
        params.flags = FrameTextParams::WANT_BOUNDS | FrameTextParams::WANT_CHARS | FrameTextParams::HAS_FLOW;
        params.bounds = box;
        params.chars = &chars;
        params.flow = pen;
        FrameTextLayout(text, count, rect, style.link ? FRAME_TEXT_CENTER_H : 0, 0, style.drawFlags, 0, &params,
                        nullptr);
        if (pen[1] > 0)
            pen[1] = 0;
        return chars < count ? chars : count;
    }

private:
    bool m_images;
};

FuzzBytes Seed(float w, float h, float line, uint8_t flags, const std::u16string& text) {
    FuzzBytes bytes(HEAD);
    const float head[3] = {w, h, line};
    std::memcpy(bytes.data(), head, sizeof head);
    bytes[12] = flags;
    const FuzzBytes body = FuzzWide(text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(300, 200, 16, 2, u"a <c=#FF0000>red</c> and <a=5 color=#102030>a link</a><br>next<p>para"));
        seeds.Add(Seed(120, 400, 16, 2, u"x<img=0 size=(32,32) halign=center viewSize=(2,2) artSize=(4,4)>y<pg>z"));
        seeds.Add(Seed(500, 500, 20, 2, u"<quote=4><br>q<ins=emdash><onoma>o</onoma><c=@Warning>w</c><a=\"s\\\"\">"));
        seeds.Add(Seed(80, 60, 10, 3, u"<br>raw <c>text</c> that wraps and wraps"));
        seeds.Add(Seed(200, 100, 12, 2, u"<img=1 size=(9999999999,4)><a=5,000>bad <foo> <c=#12G>"));
    });
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEAD)
        return 0;
    float v[3];
    std::memcpy(v, data, sizeof v);
    for (float& f : v)
        if (!std::isfinite(f) || f < 0 || f > 4096)
            f = 100;
    if (v[2] < 1)
        v[2] = 1;
    std::u16string text;
    for (size_t i = HEAD; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    text = text.c_str();  // the run reads up to the first zero
    CtlTextStyle base;
    base.raw = data[12] & 1;
    CLayoutSink sink((data[12] & 2) != 0);
    Rect2f bounds{};
    CtlTextMarkup(base, Rect2f{0, 0, v[0], v[1]}, v[2], &bounds, text.c_str(), &sink);
    if (!(bounds.x1 >= bounds.x0 && bounds.y1 >= bounds.y0))
        __builtin_trap();
    return 0;
}
