#pragma once
// A run's way through the character-create scene, as a player takes it:
// on each step the scene shows, something is chosen (a race, a sex, a
// profession, a body height, an answer to each biography question; the
// name is the run's) and Next is pressed, one step a frame, until the last
// step's Next sends the creation. The choices stand in for the creation
// context this build does not have: the scene's host answers the scene and
// the creation request from them.
//
// Client context thread only, while the interface runs.

#include <cstdint>

constexpr unsigned MAIN_CREATE_APPEARANCE_VALUES = 48;
constexpr unsigned MAIN_CREATE_ANSWERS = 5;

struct MainCreateChoices {
    uint32_t race;
    uint32_t sex;
    uint32_t profession;
    uint8_t appearance[MAIN_CREATE_APPEARANCE_VALUES];
    uint8_t answers[MAIN_CREATE_ANSWERS];
    unsigned answerCount;
};

// What has been chosen so far (the scene's defaults before the first step).
const MainCreateChoices& MainPlayCreateChoices();

// No walk, and the scene's defaults again (each play starts so).
void MainPlayCreateReset();

// The walk begins on the character-create scene (its frame) with nothing
// chosen yet; the name (kept by the caller) is the name step's.
void MainPlayCreateBegin(uint32_t scene, const char16_t* name);

enum class MainCreateWalk {
    IDLE,      // no walk, or it has ended
    WALKING,   // a step was chosen and its Next pressed
    SENT,      // the last step's Next was pressed: the scene left its steps
    STUCK,     // the scene went, or its Next did not move on
};
// One frame of the walk: the shown step's choice, a line saying it, and
// its Next.
MainCreateWalk MainPlayCreateStep(void (*line)(const char* text));
