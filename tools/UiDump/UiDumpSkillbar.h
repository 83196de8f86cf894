#pragma once
// vl2-ui-dump --skillbar: the skill bar's two halves and the cast bar's
// root over a character the game server announced, played by the pointer
// (hover, click, the auto slot) while the server recharges and casts.

void UiDumpSkillbarRun();
