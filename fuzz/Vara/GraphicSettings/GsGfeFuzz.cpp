// Arbitrary bytes as the vendor's game-settings file, read into the options
// the settings register and written out again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Vara/GraphicSettings/GsGfe.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// One option of each kind (enum, integer, float, bool) is registered on a fresh settings object,
// which then reads the input as text and, if that succeeds, builds the text again. The first seed
// is the text built from the untouched defaults.
constexpr GfeEnumValue LEVELS[] = {{"off", 0}, {"low", 1}, {"medium", 2}, {"high", 3}, {"ultra", 4}};

void Register(CGfeSettings* gfe) {
    gfe->RegisterEnum("shadows", LEVELS, 5, 1);
    gfe->RegisterInteger("detail", -10, 10, 0);
    gfe->RegisterFloat("gamma", 0.5f, 3.5f, 1.0f);
    gfe->RegisterBool("verticalSync", false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        CGfeSettings gfe;
        Register(&gfe);
        TArray<uint8_t> bytes;
        gfe.BuildText(&bytes);
        seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
        // This adds a hexadecimal integer and a float that is not a number, which compares false
        // with both 0.5 and 3.5.
        seeds.Add(FuzzText("<GSA_SDK><GAMESETTINGS><OPTION Name=\"detail\" Type=\"Integer\" Value=\"0x7\"/>"
                           "<OPTION Name=\"gamma\" Type=\"Float\" Value=\"nan\"/></GAMESETTINGS></GSA_SDK>"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    // ReadText takes no length, so the input is copied and given a closing zero.
    std::vector<char> text(data, data + size);
    text.push_back(0);
    CGfeSettings gfe;
    Register(&gfe);
    if (gfe.ReadText(text.data())) {
        TArray<uint8_t> bytes;
        gfe.BuildText(&bytes);
    }
    return 0;
}
