#pragma once
// The character-create steps in this build: what each step offers and the
// player chose. The build has no creation context and no step art: each
// step's panel is a row of buttons, one a choice (race, sex, profession,
// body height, each biography question's three answers), the chosen one
// the brightest, and the name step an edit line the player types the name
// into. A choice is a line, and the scene hears of it (its doll follows).
// The scene's host reads the choices when the last Next sends the
// creation.
//
// Client context thread only, while the interface runs.

#include <cstdint>

#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"

constexpr unsigned MAIN_CREATE_APPEARANCE_VALUES = 48;
constexpr unsigned MAIN_CREATE_ANSWERS = 5;

struct MainCreateChoices {
    uint32_t race;
    uint32_t sex;
    uint32_t profession;
    uint8_t appearance[MAIN_CREATE_APPEARANCE_VALUES];
    uint8_t answers[MAIN_CREATE_ANSWERS];
    unsigned answerCount;
    char16_t name[SCN_CHAR_NAME_CHARS];
};

// What has been chosen so far (the scene's defaults before the first step).
const MainCreateChoices& MainCreateStagesChoices();

// Registers the steps' panels with the character-create scene and starts
// from the defaults; MainCreateStagesStop takes the panels back.
void MainCreateStagesStart(void (*line)(const char* text));
void MainCreateStagesStop();
