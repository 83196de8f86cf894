// The trait line artwork by line type.

#include "Vara/Ui/Widgets/Trait/TraitInt.h"

namespace Ui {

namespace {

// Runs of consecutive types on consecutive files.
struct TraitLineRun {
    uint32_t firstType, lastType, firstFile;
};
constexpr TraitLineRun TRAIT_LINE_RUNS[] = {
    {2, 11, 0x30798},  {13, 17, 0x307A2}, {22, 26, 0x307A7}, {27, 31, 0x307AD},
    {42, 46, 0x307B2}, {54, 58, 0x6C9B8}, {60, 60, 0x307BC}, {61, 61, 0x697C9},
    {62, 62, 0x46BA3}, {63, 63, 0x46BA4}, {64, 64, 0x307C0},
    {65, 69, 0x307B2},  // the same art as 42-46
};

}  // namespace

uint32_t TraitIntGetLineImage(uint32_t lineType) {
    for (const TraitLineRun& run : TRAIT_LINE_RUNS)
        if (lineType >= run.firstType && lineType <= run.lastType)
            return run.firstFile + (lineType - run.firstType);
    return 0;
}

}  // namespace Ui
