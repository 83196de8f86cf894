#pragma once
// What the character-create step panels share among themselves.

#include <cstdint>

#include "Vara/Char/CharConst.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreate.h"

// What the steps' texts and backdrop share.
constexpr uint32_t CHAR_CREATE_TEXT_WHITE = 0xFFFFFFFF;
constexpr float CHAR_CREATE_INFO_WIDTH = 500;
// The profession of a character before one is chosen.
constexpr uint32_t CHAR_CREATE_NO_PROFESSION = CHAR_PROFESSIONS;
constexpr char16_t CHAR_CREATE_VAR_SELECTED[] = u"RaceGenderS";
constexpr const char* CHAR_CREATE_RACE_NAMES[CHAR_RACES] = {"Pellik", "Grovak", "Marren", "Vessk", "Thornel"};

// The creation the steps edit (one begins when none is under way).
CharCreate::CCharCreateContext* CharCreateCreation();
// A choice told to the trace.
void CharCreateTellChoice(uint32_t step, const char* choice);
// Records an answer in the creation.
void CharCreateSetAnswer(const CharCreateMadLibQuestion* question, const CharCreateMadLibAnswer* answer);
// A text child (mouse input off), and its text by id or, for id 0, the
// literal.
uint32_t CharCreateText(uint32_t parent, uint32_t childCode, int32_t font, uint32_t color);
void CharCreateSetText(uint32_t textFrame, uint32_t textId, const char16_t* literal);
