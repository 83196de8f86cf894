// Arbitrary runs of NPC dialog messages (557-560) through the world
// dispatcher, with frames advanced between them: every start is refused or
// played without an assertion, and every dialog keeps a valid status.

#include "Vara/World/Dialog/DlgCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

using namespace DialogClient;

WldFuzz::CFamily s_family;

// One definition of two selectors the starts can name (id 5).
DialogVoiceVariant s_variants[] = {{0, 0, 0.2f}, {0, DIALOG_VARIANT_FLAG_PLAY_OUT, -0.1f}};
DialogLineDef s_lines[2];
DialogSelectorDef s_selectors[2];

class CFuzzHost final : public IDialogHost {
public:
    CFuzzHost() {
        for (unsigned i = 0; i < 2; ++i) {
            s_lines[i].variants = &s_variants[i];
            s_lines[i].variantCount = 1;
            s_lines[i].lookAt = {true, 2, i};
            s_selectors[i].lines = &s_lines[i];
            s_selectors[i].lineCount = 1;
        }
        m_def.uniqueId = 5;
        m_def.flags = DIALOG_DEF_FLAG_QUEUEABLE | DIALOG_DEF_FLAG_CHAT_ECHO;
        m_def.speakerCount = 2;
        m_def.selectors = s_selectors;
        m_def.selectorCount = 2;
        m_def.replayMax = 1;
    }
    const DialogDef* FindDialogDef(uint32_t id) override { return id == 5 ? &m_def : nullptr; }
    EDialogCharacter GetCharacter(uint32_t agent) override {
        return static_cast<EDialogCharacter>(agent % 4);
    }
    bool GetAgentPosition(uint32_t agent, DialogVec3* at) override {
        *at = {float(agent), 0, 0};
        return agent % 2;
    }
    uint32_t RandomRange(uint32_t low, uint32_t) override { return low; }
    void SendDialogEnded(uint32_t) override {}

private:
    DialogDef m_def;
};
CFuzzHost s_host;

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // 558: one speaker (agent 3, no extra), dialog 5, not held, local, two choices, player 1.
    const FuzzBytes start = Step(f.Selector(558), {1, 3, 0, 0, 5, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    seeds.Add(WldFuzz::Concat({Step(f.Selector(557), {0x1C}), start}));
    seeds.Add(WldFuzz::Concat({start, Step(f.Selector(560), {0, 0, 0x40, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0x20, 0x41}),
                               Step(f.Selector(559), {5})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 557, 560);
    DialogClientContext()->SetHost(&s_host);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDialogContext* context = DialogClientContext();
    WldFuzz::RunFamily(s_family, data, size);
    for (unsigned frame = 0; frame < 40; ++frame)
        context->Advance(0.25f);
    for (unsigned i = 0; i < context->GetDialogCount(); ++i)
        if (context->GetDialogAt(i)->GetStatus() > DIALOG_STATUS_COMPLETE)
            std::abort();
    context->StopAll();
    context->Reset();
    return 0;
}
