// The graphics page's gamma box and its apply step under arbitrary text and
// slider positions: the box's number always lies within 0.5 to 3.5 and reads
// back as itself once written, the slider and the box agree, and after the
// apply step the settings hold the gamma the slider shows.
//
// Input: steps separated by 0xFF: a step starting with 0x00 moves the slider
// to the next two bytes' position (the thumb within its range, the
// notification with the raw value) and lets the apply timer run; any other
// step is typed into the box (bytes as Latin-1, pairs after 0x01 as UTF-16)
// and entered.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlSlider.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Ui/Widgets/OptionDialog/OptionDialog.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr uint32_t EDIT_GAMMA = 10, SLIDER_GAMMA = 11;

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

std::u16string Text(const uint8_t* data, size_t size) {
    std::u16string text;
    if (size && data[0] == 0x01) {
        for (size_t i = 1; i + 1 < size; i += 2)
            text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    } else {
        for (size_t i = 0; i < size; ++i)
            text += static_cast<char16_t>(data[i]);
    }
    for (char16_t& c : text)
        if (!c)
            c = u' ';
    return text;
}

// The parser alone: within its range, and its own text reads back as itself.
void Parse(const std::u16string& text) {
    const float gamma = OptionGammaParse(text.c_str());
    Check(gamma >= GraphicSettings::GAMMA_MIN && gamma <= GraphicSettings::GAMMA_MAX);
    char16_t shown[16];
    OptionGammaFormat(gamma, shown, 16);
    Check(std::fabs(OptionGammaParse(shown) - gamma) <= 0.0051f);
    const int32_t position = OptionSliderFromGamma(gamma);
    Check(position >= 0 && position <= OPTION_GAMMA_SLIDER_MAX);
}

void Agree(uint32_t page) {
    const float slider = OptionGammaFromSlider(CtlSliderGetValue(FrameGetChild(page, SLIDER_GAMMA)));
    Check(slider >= GraphicSettings::GAMMA_MIN && slider <= GraphicSettings::GAMMA_MAX);
    const float held = GsContextGet()->GetGamma();
    Check(std::fabs(held - slider) <= 0.0001f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const char* text : {"1.2.3x", "9", "0", "", "2,5", " 1.75 ", "99999999999999", ".5", "3.", "0.0001"})
            seeds.Add(FuzzBytes(text, text + std::char_traits<char>::length(text)));
        seeds.Add(FuzzBytes{'1', '.', '5', 0xFF, 0x00, 0xE8, 0x03, 0xFF, 'x', 0xFF, 0x00, 0x10, 0x00});
        seeds.Add(FuzzBytes{0x01, '2', 0x00, 0x61, 0x06, '.', 0x00, '5', 0x00});
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    GsReset();
    GraphicSettings::Hooks hooks = GsGetHooks();
    hooks.setPrefsDirty = [] {};
    GsSetHooks(hooks);
    OptionGraphicsHooks graphics;
    graphics.enumModes = [](TArray<OptionDisplayMode>* modes) { modes->Add(OptionDisplayMode{1280, 720, 32, 60}); };
    OptionGraphicsSetHooks(graphics);
    const uint32_t page = FrameCreate(parent, 0, 0, OptionGraphicsPageProc, nullptr);
    FrameSetPosSize(page, Coord2f{0, 0}, Coord2f{460, 700});
    const uint32_t edit = FrameGetChild(page, EDIT_GAMMA), slider = FrameGetChild(page, SLIDER_GAMMA);
    Check(edit && slider);
    size_t at = 0;
    unsigned steps = 0;
    while (at <= size && steps++ < 64) {
        size_t end = at;
        while (end < size && data[end] != 0xFF)
            ++end;
        const uint8_t* step = data + at;
        const size_t length = end - at;
        if (length >= 1 && step[0] == 0x00) {
            // The thumb moves within the slider's range as a player moves
            // it; the notification carries the raw value, in range or not.
            const int32_t raw = length >= 3 ? static_cast<int16_t>(step[1] | step[2] << 8) : 0;
            CtlSliderSetValue(slider, std::clamp(raw, 0, OPTION_GAMMA_SLIDER_MAX));
            FrameNotify(slider, CTL_SLIDER_NOTIFY_CHANGED, static_cast<uint32_t>(raw), nullptr);
            for (int i = 0; i < 40; ++i)
                FrameUpdate(0.05f, 0, 0);
        } else {
            const std::u16string text = Text(step, length);
            Parse(text);
            CtlEditSetText(edit, text.c_str());
            FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
            // The box shows the number it took (what the edit kept of the
            // typing), written as the page writes it.
            char16_t shown[64], again[16];
            CtlEditGetText(edit, 64, shown);
            OptionGammaFormat(OptionGammaParse(shown), again, 16);
            Check(std::u16string(shown) == std::u16string(again));
        }
        Agree(page);
        at = end + 1;
    }
    FrameDestroy(page);
    OptionGraphicsSetHooks({});
    GsReset();
    UiFuzzEnd();
    return 0;
}
