#pragma once
// What the cinematic helpers need of the cinematics context: its language.
// The cinematics context sets it when it starts a sequence.

// Languages whose lines are cut at the width without looking for a break.
constexpr int CIN_LANGUAGE_KOREAN = 1;
constexpr int CIN_LANGUAGE_CHINESE = 5;

int CinContextGetLanguage();
void CinContextSetLanguage(int language);
