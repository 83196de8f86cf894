// The character-create steps driven by arbitrary input as a player's hands
// would: a step made (race, sex, profession, one of two biography questions
// or the name), clicks and double clicks on its children and on the
// profession grid's and the question's buttons, hovers, the step hidden and
// shown again, names typed into the name entry and Enter pressed. Every
// call a step makes on the scene names that step; the creation's race, sex
// and profession stay those the steps offer; a name the step holds Next
// open for is the creation's name at once.
//
// Input: pairs of bytes (operation, argument); a typed name takes its
// characters from the bytes after the pair.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Core/Common/Random.h"
#include "Engine/Controls/CtlEdit.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreate.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"
#include "Vara/World/CharCreate/CcContext.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

class CPlainContent final : public CharCreate::ICharCreateContent {
public:
    unsigned CountQuestionnaires() override { return 0; }
    const CharCreate::CcQuestionnaire* GetQuestionnaire() override { return nullptr; }
    unsigned GetPresets(uint32_t, uint32_t, const CharCreate::CcPreset** presets) override {
        *presets = nullptr;
        return 0;
    }
    uint32_t GetDefaultLevel(uint32_t, bool, bool, bool) override { return 1; }
    bool CheckAppearance(uint32_t, const uint8_t*, int32_t*) override { return true; }
    bool HasSlider(uint32_t, uint32_t, uint32_t) override { return false; }
    bool IsColor(uint32_t) override { return false; }
    bool GetArmorSkin(uint32_t, CharCreate::CcArmorSkin*) override { return false; }
};

// Two questions for everyone: five answers to the first, three to the
// second (the last for Thornel only).
constexpr uint32_t EVERYONE = 0x1Fu | 1u << 14;
constexpr CharCreate::CcOption OPTIONS_A[5] = {{EVERYONE, 1}, {EVERYONE, 2}, {EVERYONE, 3}, {EVERYONE, 4}, {EVERYONE, 5}};
constexpr CharCreate::CcOption OPTIONS_B[3] = {{EVERYONE, 11}, {EVERYONE, 12}, {0x10u | 1u << 14, 13}};
constexpr CharCreate::CcQuestion QUESTIONS[2] = {{u"A", OPTIONS_A, 5, EVERYONE, 0}, {u"B", OPTIONS_B, 3, EVERYONE, 1}};
constexpr CharCreateMadLibAnswer ANSWERS_A[5] = {
    {&OPTIONS_A[0], 0, 0, 0, 0, u"a1", u""}, {&OPTIONS_A[1], 0, 0, 0, 0, u"a2", u""}, {&OPTIONS_A[2], 0, 0, 0, 0, u"a3", u""},
    {&OPTIONS_A[3], 0, 0, 0, 0, u"a4", u""}, {&OPTIONS_A[4], 0, 0, 0, 0, u"a5", u""}};
constexpr CharCreateMadLibAnswer ANSWERS_B[3] = {
    {&OPTIONS_B[0], 0, 0, 0, 0, u"b1", u""}, {&OPTIONS_B[1], 0, 0, 0, 0, u"b2", u""}, {&OPTIONS_B[2], 0, 0, 0, 0, u"b3", u""}};
constexpr CharCreateMadLibQuestion MADLIB_QUESTIONS[2] = {{&QUESTIONS[0], ANSWERS_A, 5, 0, 0, u"Question A"},
                                                          {&QUESTIONS[1], ANSWERS_B, 3, 1, 0, u"Question B"}};
constexpr CharCreateMadLibDef MADLIB = {MADLIB_QUESTIONS, 2};

// The scene: every call must come from the step standing.
class CHost final : public ICharCreateHost {
public:
    uint32_t step = 0;
    bool nextOn = false;
    void Own(uint32_t childCode) const {
        if (childCode != step)
            std::abort();
    }
    void* GetSequence(uint32_t) override { return nullptr; }
    void Advance(uint32_t childCode) override { Own(childCode); }
    void Retreat(uint32_t childCode) override { Own(childCode); }
    void PressNext(uint32_t childCode) override {
        Own(childCode);
        // Enter moves on only with a name Next is open for.
        if (step == SCN_CHAR_CREATE_STEP_NAME && !nextOn)
            std::abort();
    }
    void EnableNext(uint32_t childCode, bool enable) override {
        Own(childCode);
        nextOn = enable;
    }
    void SetDaylight(bool) override {}
    void SetModelSwitchA(uint32_t) override {}
    void SetModelSwitchB(uint32_t) override {}
    void RefreshModel(uint32_t) override {}
    void RequestPet() override {}
    void BackdropSetCode(uint32_t, const char16_t*, uint64_t) override {}
    bool BackdropFire(uint32_t, const char16_t*) override { return true; }
    float BackdropTime(uint32_t) override { return 3; }
    void BackdropSeek(uint32_t, float) override {}
    bool BackdropAnchor(uint32_t, uint64_t, Coord2f*) override { return false; }
};

CPlainContent s_content;

void Click(uint32_t frame, bool doubleClick) {
    if (!frame)
        return;
    FrameMouseRecord mouse{};
    mouse.doubleClick = doubleClick ? 1 : 0;
    FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
}

// The steps' buttons: the profession grid's and the question's sit one
// level down.
uint32_t Target(uint32_t stage, uint32_t step, uint32_t arg) {
    if (step == SCN_CHAR_CREATE_STEP_PROFESSION && (arg & 0x40))
        return FrameGetChild(FrameGetChild(stage, CHAR_CREATE_PROFESSION_CHILD_GRID), arg % 12);
    if (step >= SCN_CHAR_CREATE_STEP_BIOGRAPHY && step < SCN_CHAR_CREATE_STEP_NAME && (arg & 0x40))
        return FrameGetChild(FrameGetChild(stage, CHAR_CREATE_MADLIB_CHILD_QUESTION), arg % 8);
    return FrameGetChild(stage, arg % 8);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Each step made and its buttons clicked; the name step typed into.
        seeds.Add(FuzzBytes{0, 0, 1, 3, 2, 1, 0, 1, 1, 1, 2, 0, 3, 2, 4, 0});
        seeds.Add(FuzzBytes{0, 2, 1, 0x43, 2, 0x48, 2, 0x48, 4, 0, 0, 3, 1, 0x41, 2, 0x42});
        seeds.Add(FuzzBytes{0, 4, 5, 6, 'T', 'a', 'm', 's', 'i', 'n', 6, 0, 5, 1, 'T', 6, 0});
        seeds.Add(FuzzBytes{0, 4, 5, 3, 'B', 'o', ' ', 6, 0, 4, 0, 5, 12, 'I', 'l', 's', 'a', ' ', 'o', 'f',
                            ' ', 'M', 'a', 'r', 'r', 6, 0});
    });
    UiFuzzStartup();
    // The biography draws an answer for a question never answered.
    RandomStartup();
    ParamSetString(PARAM_STRING_DEFAULTCHARNAME, u"Ilsa");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The same draws for the same input.
    RandomSeed(1, 2);
    CharCreateSetMadLibDef(&MADLIB);
    CharCreate::CharCreateSetContent(&s_content);
    CharCreate::CCharCreateContext* creation = CharCreate::CharCreateContext();
    creation->Release();
    if (!creation->Begin())
        std::abort();
    creation->SetRace(2);
    creation->SetSex(0);
    creation->SetProfession(3);

    CHost host;
    const uint32_t parent = UiFuzzBegin();
    uint32_t stage = 0;
    static constexpr uint32_t STEPS[] = {SCN_CHAR_CREATE_STEP_RACE, SCN_CHAR_CREATE_STEP_SEX,
                                         SCN_CHAR_CREATE_STEP_PROFESSION, SCN_CHAR_CREATE_STEP_BIOGRAPHY,
                                         SCN_CHAR_CREATE_STEP_BIOGRAPHY + 1, SCN_CHAR_CREATE_STEP_NAME};
    static constexpr FrameProc PROCS[] = {CharCreateRaceProc,   CharCreateSexProc,    CharCreateProfessionProc,
                                          CharCreateMadLibProc, CharCreateMadLibProc, CharCreateNameProc};
    size_t at = 0;
    for (unsigned ops = 0; at + 2 <= size && ops < 64; ++ops) {
        const uint8_t op = data[at], arg = data[at + 1];
        at += 2;
        switch (op % 7) {
        case 0: {
            FrameDestroyIfValid(stage);
            const unsigned which = arg % 6;
            host.step = STEPS[which];
            host.nextOn = false;
            stage = FrameCreate(parent, 0x10, host.step, PROCS[which], static_cast<ICharCreateHost*>(&host));
            FrameSetPosSize(stage, Coord2f{0, 0}, Coord2f{1024.0f * (1 + (arg >> 7)), 600});
            break;
        }
        case 1:
        case 2:
            if (stage)
                Click(Target(stage, host.step, arg), op % 7 == 2);
            break;
        case 3:
            if (const uint32_t child = stage ? Target(stage, host.step, arg) : 0)
                FrameMsgSend(FrameFromId(child), FRAME_MSG_MOUSE_OVER,
                             reinterpret_cast<void*>(uintptr_t{arg & 0x80 ? 1u : 0u}), nullptr);
            break;
        case 4:
            if (stage) {
                FrameShow(stage, false);
                FrameShow(stage, true);
            }
            break;
        case 5:
        case 6: {
            const uint32_t entry = stage && host.step == SCN_CHAR_CREATE_STEP_NAME
                                       ? FrameGetChild(stage, CHAR_CREATE_NAME_CHILD_ENTRY)
                                       : 0;
            const uint32_t box = entry ? FrameGetChild(entry, Ui::NAME_CREATOR_ENTRY_CHILD_EDIT) : 0;
            if (op % 7 == 6) {
                if (box)
                    FrameNotify(box, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
                break;
            }
            std::u16string typed;
            for (unsigned i = 0; i < arg % 24u && at < size; ++i)
                typed += static_cast<char16_t>(data[at++]);
            if (!box)
                break;
            CtlEditSetText(box, typed.c_str());
            FrameNotify(box, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
            // A name Next opens for is the creation's at once.
            char16_t shown[64] = {};
            CharCreateNameGetText(stage, shown, 64);
            const char16_t* name = creation->GetName();
            if (host.nextOn && (!name || std::u16string(name) != shown))
                std::abort();
            break;
        }
        }
        FrameUpdate(0.016f, 0, 0);
        if (creation->GetRace() >= CHAR_RACES || creation->GetSex() >= CHAR_SEXES ||
            creation->GetProfession() < 1 || creation->GetProfession() > 9)
            std::abort();
    }
    FrameDestroyIfValid(stage);
    UiFuzzEnd();
    creation->Release();
    CharCreate::CharCreateSetContent(nullptr);
    CharCreateSetMadLibDef(nullptr);
    return 0;
}
