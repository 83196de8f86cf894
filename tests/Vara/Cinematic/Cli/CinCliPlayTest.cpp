// vl2-charplay's cinematic script against the loopback game peer: the
// server's preloads (337), plays (521), stops (522) and dialogue scene (523)
// through the client's message table to the cinematic context, over scenes
// of the engine cinema; the views, audio snapshots and listeners each
// cinematic tells, the dialogue's proxy picked by the hero's race, its mood
// music, voices and chat lines with the times its lines begin and finish,
// and the 174s the server reads, against the golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class CinematicPlayTool : public TestDataHome {};

TEST_F(CinematicPlayTool, TheServersCinematicsAndDialogueScenePlayAsTheGoldenTranscriptSays) {
    PlayRunAgainstGolden("cinematic.txt", "cinematic.txt", {"send ", "call ", "  cinematic: ", "expect "});
}

}  // namespace
