#pragma once
// vl2-ui-dump --web: the web UI of the generated build over real pages of
// the page kit: the play widget, the "Assembly" dialog dressed from its
// description with its tabs, and the guild hall's embedded view; each with
// its frame tree and what its page drew.

void UiDumpWebRun();
