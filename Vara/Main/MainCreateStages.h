#pragma once
// The character-create steps in this build: the step panels of
// Vara/Ui/Widgets/CharCreate, registered with the scene, over the
// character creation context, whose choices this reads back. A choice is a
// line, and the scene hears of it (its doll follows). The scene's host
// sends the creation through the context when the last Next is pressed.
//
// The content has no biography definition yet: the steps get the build's
// own (five questions of three answers, for every race and profession,
// named by literal texts) over the content database's other answers.
//
// Client context thread only, while the interface runs.

#include <cstdint>

#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"

constexpr unsigned MAIN_CREATE_APPEARANCE_VALUES = 48;
constexpr unsigned MAIN_CREATE_QUESTIONS = 5;
constexpr unsigned MAIN_CREATE_ANSWERS = 32;

struct MainCreateChoices {
    uint32_t race;
    uint32_t sex;
    uint32_t profession;
    uint8_t appearance[MAIN_CREATE_APPEARANCE_VALUES];
    uint8_t answers[MAIN_CREATE_ANSWERS];  // the answer ids, ascending
    unsigned answerCount;
    char16_t name[SCN_CHAR_NAME_CHARS];
};

// What the creation holds now (the name: the last valid one the name
// step was given). A creation begins here when none is under way (the view begins
// one as it enters the creation screens and releases it as it leaves).
const MainCreateChoices& MainCreateStagesChoices();
// The answer id of a build question's option.
uint8_t MainCreateStagesAnswerId(uint32_t question, uint32_t option);
// Sends the creation; false (the line says why) without a name the
// creation takes, or when the request does not go.
bool MainCreateStagesSend();
// The view's creation screens: entering begins a creation, leaving ends it.
void MainCreateStagesBegin();
void MainCreateStagesEnd();

// Registers the steps' panels with the character-create scene and starts
// from the defaults; MainCreateStagesStop takes the panels back.
void MainCreateStagesStart(void (*line)(const char* text));
void MainCreateStagesStop();
