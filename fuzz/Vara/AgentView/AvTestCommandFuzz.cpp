// The "/.av" chat command text as typed: any 16-bit text, any words,
// numbers and lengths. Nothing may assert; every list line stays within its
// 64-character buffer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Vara/AgentView/AvTest.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace AgentView;

// Runs one piece of typed text twice through a CAvTest that talks to a fake host. The host hands
// out a single made-up view address, kView, and aborts when a checked call brings back another
// view, when a line is null, or when a model is shown or applied. The address is only compared
// here and must not be dereferenced. The first two input bytes set up the host, the rest becomes
// the text.
CAvCharacter* const kView = reinterpret_cast<CAvCharacter*>(uintptr_t{0x1000});

class CFuzzHost final : public IAvTestHost {
public:
    void ShowLine(const char16_t* text) override {
        if (!text)
            std::abort();
    }
    void FindFiles(const char16_t*, TArray<AvFoundFile>* out) override {
        for (const std::u16string& path : files) {
            AvFoundFile& file = out->New();
            file = {};
            StrCopy(file.path, path.c_str(), 260);
        }
    }
    CAvCharacter* GetFocusCharacterView() override { return focus ? kView : nullptr; }
    CAvCharacter* GetSelectedCharacterView() override { return selected ? kView : nullptr; }
    void SetBobbleHead(bool) override {}
    void SetEffectsEnabled(CAvCharacter* view, bool) override { Check(view); }
    uint32_t FindSpecies(const char16_t* name) override { return name[0] && name[20] == u'Q' ? 3 : 0; }
    void SetSpeciesOverride(CAvCharacter* view, uint32_t) override { Check(view); }
    void ClearSpeciesOverride(CAvCharacter* view) override { Check(view); }
    // No model can be made, so reaching ShowEffectModel or ApplyModel means the null result was
    // passed on; both abort.
    IAvModel* CreateModel(const char16_t*) override { return nullptr; }
    void ShowEffectModel(IAvModel*) override { std::abort(); }
    void ApplyModel(CAvCharacter*, IAvModel*) override { std::abort(); }
    // Null fails too: a command must drop out by itself when no view was given.
    static void Check(CAvCharacter* view) {
        if (view != kView)
            std::abort();
    }

    std::vector<std::u16string> files;
    bool focus = true, selected = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // The prefix {3, 1} sets both view bits and yields one found file.
        for (const char16_t* text :
             {u"", u"head", u"effect", u"effect 0x2", u"effect refresh", u"enableeffects off", u"shapeshift target 3",
              u"shapeshift target clear", u"shapeshift Moa", u"SHAPESHIFT   refresh"})
            seeds.Add(FuzzJoin({3, 1}, FuzzWide(text)));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    CFuzzHost host;
    // The first byte chooses the views there are, the second the files found.
    host.focus = data[0] & 1;
    host.selected = data[0] & 2;
    // Gives 0 to 5 paths, each 40 characters longer: 61, 101, 141, 181 for i = 1 to 4, so from i =
    // 2 a path alone overfills a 64-character line.
    for (unsigned i = 0; i < data[1] % 6u; ++i)
        host.files.push_back(u"R:/Effect/Test/" + std::u16string(i * 40, u'x') + u".tmdl2");
    std::u16string text;
    // Low byte first; an odd last byte is dropped. A zero unit ends the command early, because
    // c_str() is read as terminated text.
    for (size_t i = 2; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    CAvTest test(&host);
    test.ProcessCommand(text.c_str());
    // The second run meets whatever state the first left in the same object.
    test.ProcessCommand(text.c_str());
    return 0;
}
