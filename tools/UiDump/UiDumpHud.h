#pragma once
// vl2-ui-dump --hud: the downed state's widgets as the gameplay scene's
// downed part raises them through a fight: the banner as the character
// goes down, the downed bar and the four downed skills, the rally button
// on the defeat, clicked (its request printed), and the rally's notice;
// then the agent floaters with the pointer hovering and clicking agents
// (the selection icons and the selection requests); then the profession bar of each of the nine professions' characters over
// a character client of the tool's own.

void UiDumpHudRun();
void UiDumpHudFloatersRun();
void UiDumpHudProfessionsRun();
// The HUD tray's pages: the self meters, the interact prompt's kinds, the
// reconnect prompt's countdown and the survey form.
void UiDumpHudTrayRun();
// Parts of other panels fed by their contexts: the Delvane score rows, the
// adventure's mastery tab, the credits entries and the guild message editor.
void UiDumpHudPanelsRun();
