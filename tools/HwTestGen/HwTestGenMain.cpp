// Writes the hardware self-test's table of expected words: the running word
// of one segment after each of the 1024 passes, as this (known-good) machine
// computes it. The self-test's own test recomputes the table and compares.
//
//   vl2-hwtestgen Engine/SystemInfo/SysInfoHwTable.cpp

#include <cstdio>
#include <vector>

#include "Engine/SystemInfo/SysInfoHwTest.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vl2-hwtestgen OUTPUT.cpp\n");
        return 2;
    }
    std::vector<double> segment(HWTEST_SEGMENT_DOUBLES);
    HwTestFillSegment(segment.data());
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// The hardware self-test's expected words, one per pass, written by\n"
                 "// tools/HwTestGen (vl2-hwtestgen) on a known-good machine.\n\n"
                 "#include \"Engine/SystemInfo/SysInfoHwTest.h\"\n\n"
                 "// clang-format off\n"
                 "const uint32_t g_hwTestExpected[HWTEST_PASSES] = {\n");
    uint32_t word = 0;
    for (unsigned pass = 0; pass < HWTEST_PASSES; ++pass) {
        word = HwTestPass(segment.data(), word);
        std::fprintf(out, "%s0x%08X,%s", pass % 8 ? " " : "    ", word, pass % 8 == 7 ? "\n" : "");
    }
    std::fprintf(out, "};\n// clang-format on\n");
    return std::fclose(out) ? 1 : 0;
}
