// Arbitrary text as a tour script: the parser either reads it into steps,
// each with its text ended inside its field, its path within its depth and
// the number of a line the text has, or refuses it with "line N: ..."; it
// reads nothing past the text's end and gives the same answer twice.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Core/Collections/Array.h"
#include "Vara/Main/MainTour.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// One line of each kind a tour is written with.
const char* const kLines[] = {
    "wait screen char_select\n",
    "click frame 6                  # Play\n",
    "wait view gameplay\n",
    "wait controlled\n",
    "wait frames 60\n",
    "wait ms 600\n",
    "wait summary\n",
    "wait dialog inventory\n",
    "wait dialog 4 closed\n",
    "wait frame 1200110/3\n",
    "wait slot 2 ready\n",
    "wait compass revealed\n",
    "where frame 300054/1/2\n",
    "key Return\n",
    "key down \"Left Ctrl\"\n",
    "key up \"Left Shift\"\n",
    "key Y until dialog 9\n",
    "hold W 800\n",
    "hold D until x > 120\n",
    "move contact Tamsyn/1/2\n",
    "text \"/ornament\"\n",
    "say \"Vl2: the world\"\n",
    "move thumb 300054/1/1/0/256/1/0\n",
    "move corner 300059/1/1/0/1/0/0/0/1\n",
    "move 50% 40%\n",
    "move -34 38\n",
    "move chat \"[Wolf\"\n",
    "move strip 300105/1/10\n",
    "click right frame 300105/1/10\n",
    "click marker 52\n",
    "click agent 51\n",
    "click 50% 78%\n",
    "drag left 40 0 300\n",
    "drag 0 -40 300\n",
    "wheel -2\n",
    "stick left 0 1 800\n",
    "shot agent-debug-collapsed\n",
    "dump\n",
    "quit\n",
};

}  // namespace

// The startup comes first, then the corpus seeds if they are asked for. Each line of kLines
// becomes a seed of its own, and all of them joined in order make one long script, so mutation can
// start from single steps as well as from a whole tour.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        std::string all;
        for (const char* line : kLines) {
            seeds.Add(FuzzText(line));
            all += line;
        }
        seeds.Add(FuzzText(all));
        seeds.Add(FuzzText("# a comment only\n\n   \nwait ms 600001\n"));
        seeds.Add(FuzzText("text \"unterminated\nkey \"\"\nmove frame //1//2\n"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Anything over 262144 bytes is skipped before a copy is made of it.
    if (size > 0x40000)
        return 0;
    // The parser takes a C string, and the fuzzer's bytes have no terminator; the copy adds one.
    const std::string text(reinterpret_cast<const char*>(data), size);
    unsigned lines = 1;
    // Going through c_str() cuts the text at its first zero byte, which is where the parser's view
    // of it ends too. Newlines behind that byte would only loosen the bound. For example,
    // "dump\nquit" counts as 2 lines.
    for (char c : std::string(text.c_str()))
        lines += c == '\n';
    TArray<MainTourStep> steps;
    char error[160];
    // The fill has no zero byte in it, so a terminator found later must have been written by the
    // parser.
    std::memset(error, 0x5A, sizeof error);
    const bool ok = MainTourParse(text.c_str(), &steps, error, sizeof error);
    if (ok) {
        // A line gives one step at most, so there can't be more steps than lines.
        if (steps.Count() > lines)
            __builtin_trap();
        unsigned previous = 0;
        for (const MainTourStep& step : steps) {
            // Since previous starts at 0, this demands line numbers from 1 up that strictly rise,
            // with no two steps on one line.
            if (!memchr(step.text, 0, sizeof step.text) || step.pathLength > MAIN_TOUR_PATH_DEPTH ||
                step.line <= previous || step.line > lines)
                __builtin_trap();
            previous = step.line;
        }
    } else if (!memchr(error, 0, sizeof error) || std::strncmp(error, "line ", 5) != 0) {
        __builtin_trap();
    }
    TArray<MainTourStep> again;
    char errorAgain[160];
    std::memset(errorAgain, 0x5A, sizeof errorAgain);
    // The counts must be found equal here, because the loop below indexes both arrays by the first
    // one's count. The messages are compared only after a refusal, when the check above has shown
    // that the first one is terminated.
    if (MainTourParse(text.c_str(), &again, errorAgain, sizeof errorAgain) != ok || again.Count() != steps.Count() ||
        (!ok && std::strcmp(error, errorAgain) != 0))
        __builtin_trap();
    // Text is compared up to its terminator, but path as the whole array, so entries beyond
    // pathLength have to repeat as well.
    for (unsigned i = 0; i < steps.Count(); ++i) {
        const MainTourStep& a = steps[i];
        const MainTourStep& b = again[i];
        if (a.op != b.op || a.line != b.line || std::strcmp(a.text, b.text) != 0 || a.a != b.a || a.b != b.b ||
            a.c != b.c || a.button != b.button || a.at != b.at || a.pathLength != b.pathLength ||
            a.pathFromRoot != b.pathFromRoot || std::memcmp(a.path, b.path, sizeof a.path) != 0)
            __builtin_trap();
    }
    return 0;
}
