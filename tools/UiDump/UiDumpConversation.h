#pragma once
// vl2-ui-dump --conversation: the NPC conversation window through its
// states, a timed first line, the answer given and a line the party votes
// on, and its closing.

void UiDumpConversationRun();
