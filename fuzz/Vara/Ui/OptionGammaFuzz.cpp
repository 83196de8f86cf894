// Arbitrary bytes as the graphics options' gamma box (16-bit units) and as
// the display modes a device lists: the gamma stays within its range and
// round-trips through its slider; the resolution list keeps its two leading
// window entries and gives every entry its own rates.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Vara/Ui/Widgets/OptionDialog/OptionDialog.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // The box's text as its 16-bit units, low byte first.
        for (const char* text : {"1.2.3x", "9", "0", "2.25", "..", "1e9", "0000000000000000000000001.5"}) {
            FuzzBytes bytes;
            for (const char* p = text; *p; ++p) {
                bytes.push_back(static_cast<uint8_t>(*p));
                bytes.push_back(0);
            }
            seeds.Add(bytes);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x4000)
        return 0;
    std::vector<char16_t> text(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    const float gamma = OptionGammaParse(text.data());
    if (!(gamma >= 0.5f && gamma <= 3.5f))
        std::abort();
    char16_t shown[32];
    OptionGammaFormat(gamma, shown, 32);
    if (std::fabs(OptionGammaParse(shown) - gamma) > 0.006f)
        std::abort();
    const int32_t slider = OptionSliderFromGamma(gamma);
    if (slider < 0 || slider > OPTION_GAMMA_SLIDER_MAX || std::fabs(OptionGammaFromSlider(slider) - gamma) > 0.002f)
        std::abort();

    std::vector<OptionDisplayMode> modes;
    for (size_t i = 0; i + 16 <= size && modes.size() < 256; i += 16) {
        uint32_t v[4];
        for (unsigned k = 0; k < 4; ++k)
            v[k] = static_cast<uint32_t>(data[i + 4 * k]) | static_cast<uint32_t>(data[i + 4 * k + 1]) << 8 |
                   static_cast<uint32_t>(data[i + 4 * k + 2]) << 16 | static_cast<uint32_t>(data[i + 4 * k + 3]) << 24;
        modes.push_back(OptionDisplayMode{v[0], v[1], v[2], v[3]});
    }
    TArray<OptionDisplayEntry> entries;
    TArray<uint32_t> rates;
    OptionBuildDisplayEntries(modes.data(), static_cast<unsigned>(modes.size()), &entries, &rates);
    if (entries.Count() < 2 || entries[0].mode != 0 || entries[1].mode != 2)
        std::abort();
    for (const OptionDisplayEntry& e : entries)
        if (!e.rateCount || e.firstRate + e.rateCount > rates.Count())
            std::abort();
    return 0;
}
