// The run's choices on each character-create step and its Next presses.

#include "Vara/Main/MainPlayCreate.h"

#include "Core/Basics/Str.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"

namespace {

// The scene's own answers before anything is chosen: the host's defaults.
constexpr MainCreateChoices CREATE_DEFAULTS = {2, 0, 1, {}, {}, 0};

// What the run picks: the same character every run, so that its lines can
// be compared. Profession 4 would ask for a pet on the first biography
// step; this one does not.
constexpr uint32_t CREATE_RACE = 3;
constexpr uint32_t CREATE_SEX = 1;
constexpr uint32_t CREATE_PROFESSION = 2;
constexpr uint32_t CREATE_HEIGHT_INDEX = 28;
// The body slider runs from 0 to 15.
constexpr uint8_t CREATE_HEIGHT = 12;
// The biography questions offer three answers each.
constexpr uint8_t CREATE_ANSWER_CHOICES = 3;

// A walk that has not reached the last step after this many presses has
// met a road it cannot leave.
constexpr unsigned CREATE_MOST_PRESSES = 2 * SCN_CHAR_CREATE_STEPS;

struct CreateWalk {
    uint32_t scene;
    const char16_t* name;
    unsigned presses;
    uint32_t lastStep;
};

constinit MainCreateChoices s_choices = CREATE_DEFAULTS;
constinit CreateWalk s_walk = {0, nullptr, 0, 0};

// The step's choice as the step's panel would record it, and what it was.
void ChooseOnStep(uint32_t step, char* text, unsigned chars) {
    switch (step) {
    case SCN_CHAR_CREATE_STEP_RACE:
        s_choices.race = CREATE_RACE;
        StrPrintf(text, chars, "race: race %u", CREATE_RACE);
        return;
    case SCN_CHAR_CREATE_STEP_SEX:
        s_choices.sex = CREATE_SEX;
        StrPrintf(text, chars, "sex: sex %u", CREATE_SEX);
        return;
    case SCN_CHAR_CREATE_STEP_PROFESSION:
        s_choices.profession = CREATE_PROFESSION;
        StrPrintf(text, chars, "profession: profession %u", CREATE_PROFESSION);
        return;
    case SCN_CHAR_CREATE_STEP_APPEARANCE:
        s_choices.appearance[CREATE_HEIGHT_INDEX] = CREATE_HEIGHT;
        StrPrintf(text, chars, "appearance: height %u", CREATE_HEIGHT);
        return;
    case SCN_CHAR_CREATE_STEP_NAME: {
        char name[64];
        StrConvertWideToUtf8(name, s_walk.name ? s_walk.name : u"", sizeof name);
        StrPrintf(text, chars, "name: %s", name);
        return;
    }
    default: break;
    }
    const unsigned question = step - SCN_CHAR_CREATE_STEP_BIOGRAPHY;
    if (question >= MAIN_CREATE_ANSWERS) {
        StrPrintf(text, chars, "step %u", step);
        return;
    }
    const uint8_t answer = static_cast<uint8_t>(question % CREATE_ANSWER_CHOICES);
    s_choices.answers[question] = answer;
    if (s_choices.answerCount <= question)
        s_choices.answerCount = question + 1;
    StrPrintf(text, chars, "biography question %u: answer %u", question + 1, answer + 1u);
}

}  // namespace

const MainCreateChoices& MainPlayCreateChoices() { return s_choices; }

void MainPlayCreateReset() {
    s_choices = CREATE_DEFAULTS;
    s_walk = {0, nullptr, 0, 0};
}

void MainPlayCreateBegin(uint32_t scene, const char16_t* name) {
    s_choices = CREATE_DEFAULTS;
    s_walk = {scene, name, 0, 0};
}

MainCreateWalk MainPlayCreateStep(void (*line)(const char* text)) {
    if (!s_walk.scene)
        return MainCreateWalk::IDLE;
    ScnCharCreateState state = {};
    if (!FrameIsValid(s_walk.scene) || !ScnCharCreateGetState(s_walk.scene, &state)) {
        line("Vl2: the character-create scene went before its last step");
        s_walk.scene = 0;
        return MainCreateWalk::STUCK;
    }
    const uint32_t next = FrameGetChild(s_walk.scene, SCN_CHAR_CREATE_NEXT);
    const bool moved = !s_walk.presses || state.step != s_walk.lastStep;
    if (!next || !moved || s_walk.presses >= CREATE_MOST_PRESSES) {
        char text[128];
        StrPrintf(text, sizeof text, "Vl2: character create stopped at step %u: its Next did not move on",
                  state.step + 1);
        line(text);
        s_walk.scene = 0;
        return MainCreateWalk::STUCK;
    }
    char chosen[64], text[160];
    ChooseOnStep(state.step, chosen, sizeof chosen);
    // The step's panel tells the scene of the choice, which rebuilds the
    // doll from it.
    if (state.step != SCN_CHAR_CREATE_STEP_NAME)
        if (ICharCreateHost* panels = ScnCharCreatePanelHost(s_walk.scene))
            panels->OnChoiceChanged();
    StrPrintf(text, sizeof text, "Vl2: character create step %u of %u, %s: Next", state.step + 1,
              SCN_CHAR_CREATE_STEPS, chosen);
    line(text);
    s_walk.lastStep = state.step;
    ++s_walk.presses;
    FrameSendMsg(next, FRAME_MSG_EX, nullptr, nullptr);
    // The last Next leaves the steps: the scene disables itself and asks
    // for the creation.
    if (FrameIsEnabled(s_walk.scene))
        return MainCreateWalk::WALKING;
    s_walk.scene = 0;
    return MainCreateWalk::SENT;
}
