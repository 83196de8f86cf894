/*
 * Tests one audio player against the fake sink. Update eases the current volume towards the target
 * with a damped spring, and the script exists in the sink only while that volume is audible.
 * Names, positions and orientations given earlier are held by the player until the script starts.
 * Fading out releases the script but keeps its name, while Stop or a null script drops both.
 */
#include <gtest/gtest.h>

#include "Engine/Map/Audio/MapAudioPlayer.h"
#include "tests/Engine/Map/Audio/AudioFakeSink.h"

namespace mapaudiotest {
namespace {

class MapAudioPlayerTest : public testing::Test {
protected:
    // Brings the player's volume to 1 at once and starts its script.
    void MakeAudible(MapAudioPlayer* player) {
        player->SetTargetVolume(1);
        player->SetSpringState(1, 0);
        // A step of zero seconds leaves the volume at 1, so this update does nothing but start the
        // script.
        player->Update(0);
    }
    SinkScope scope;
};

TEST_F(MapAudioPlayerTest, TheSpringFollowsTheThirdOrderSeries) {
    MapAudioPlayer player;
    player.SetTargetVolume(1);
    player.Update(0.5f);  // x = 2, k = 1 / 6.3333
    // The series is 1 + x + x²/2 + x³/6 = 1 + 2 + 2 + 1.3333. Starting 1 below the target at rest,
    // the volume becomes 1 - 3k = 0.5263 and the velocity 8k = 1.2632.
    EXPECT_NEAR(player.CurrentVolume(), 0.5263f, 1e-4f);
    EXPECT_NEAR(player.Velocity(), 1.2632f, 1e-4f);
    // It settles on the target without overshooting it.
    for (int i = 0; i < 40; ++i)
        player.Update(0.1f);
    EXPECT_NEAR(player.CurrentVolume(), 1.0f, 1e-3f);
    EXPECT_LE(player.CurrentVolume(), 1.0f + 1e-6f);
}

TEST_F(MapAudioPlayerTest, ASilentPlayerKeepsItsNameAndStartsWhenItFadesIn) {
    MapAudioPlayer player;
    // Success here means that the name was taken; nothing is created in the sink while the player
    // is silent.
    EXPECT_TRUE(player.SetScript(u"amb.scr", MAP_AUDIO_PLAYER_AMBIENT));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(scope.sink.lines.empty());
    EXPECT_STREQ(reinterpret_cast<const char*>(player.GetScript()), reinterpret_cast<const char*>(u"amb.scr"));
    player.SetVolumeScale(0.5f);
    player.SetTargetVolume(1);
    player.Update(0.5f);
    ASSERT_TRUE(player.IsPlaying());
    EXPECT_EQ(scope.sink.lines, (std::vector<std::string>{"create amb.scr", "start amb.scr"}));
    // The scale applies only to what the sink receives; the player's own volume is still 0.5263.
    EXPECT_NEAR(scope.VolumeOf("amb.scr"), 0.5f * 0.5263f, 1e-4f);
    // Fading out stops and releases the script; the name stays for the next rise.
    player.SetTargetVolume(0);
    // The audible check ends the loop early, and the limit of 200 keeps a volume that never
    // settles from hanging the test.
    for (int i = 0; i < 200 && player.IsAudible(); ++i)
        player.Update(0.1f);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(scope.sink.scripts.empty());
    EXPECT_TRUE(player.HasScript());
    player.SetTargetVolume(1);
    player.Update(0.1f);
    EXPECT_TRUE(player.IsPlaying());
    // Stop forgets the name too, so a later rise in volume would have nothing to start.
    player.Stop();
    EXPECT_FALSE(player.HasScript());
    EXPECT_TRUE(scope.sink.scripts.empty());
}

TEST_F(MapAudioPlayerTest, TheSameNameAndModeWhilePlayingDoesNotRestart) {
    MapAudioPlayer player;
    player.SetScript(u"a.scr", MAP_AUDIO_PLAYER_AMBIENT);
    MakeAudible(&player);
    const size_t lines = scope.sink.lines.size();
    EXPECT_TRUE(player.SetScript(u"a.scr", MAP_AUDIO_PLAYER_AMBIENT));
    EXPECT_EQ(scope.sink.lines.size(), lines);
    // Another mode restarts it, now with an emitter.
    EXPECT_TRUE(player.SetScript(u"a.scr", MAP_AUDIO_PLAYER_POSITIONAL));
    // The old script stops before the new one is created. The line between them, skipped here, is
    // the new emitter, which must exist before a positional script.
    EXPECT_EQ(scope.sink.lines[lines], "stop a.scr");
    EXPECT_EQ(scope.sink.lines[lines + 2], "create a.scr positional");
    EXPECT_EQ(scope.sink.emitters, 1u);
    // Null counts as no script: the running one and its emitter are released, and the result is
    // false.
    EXPECT_FALSE(player.SetScript(nullptr, MAP_AUDIO_PLAYER_POSITIONAL));
    EXPECT_EQ(scope.sink.emitters, 0u);
    EXPECT_EQ(player.GetScript(), nullptr);
}

TEST_F(MapAudioPlayerTest, APositionGivenBeforeTheStartReachesTheEmitterAtTheStart) {
    MapAudioPlayer player;
    player.SetPosition({10, 20, 30});
    player.SetOrientation({0, 1, 0});
    player.SetScript(u"src.scr", MAP_AUDIO_PLAYER_POSITIONAL);
    // The position is known and the script is named, but the emitter waits for the player to
    // become audible.
    EXPECT_EQ(scope.sink.emitters, 0u);
    MakeAudible(&player);
    // The emitter comes before the script that uses it, and the stored position and orientation
    // are sent last, once both exist.
    EXPECT_EQ(scope.sink.lines, (std::vector<std::string>{"emitter", "create src.scr positional", "start src.scr",
                                                          "position 10 20 30", "orientation 0 1 0"}));
    player.Cue(Token64(0x0000000200000001ull), 0.25f);
    // The 64-bit token is passed as two halves, the low one first: 1, then 2.
    EXPECT_EQ(scope.sink.lines.back(), "cue src.scr 1 2 0.25 1");
    player.Stop();
}

TEST_F(MapAudioPlayerTest, ARefusedScriptLeavesThePlayerIdle) {
    MapAudioPlayer player;
    scope.sink.refuse = true;
    player.SetTargetVolume(1);
    // The player is already at full volume, so SetScript tries to create the script at once and
    // can report the refusal itself.
    player.SetSpringState(1, 0);
    EXPECT_FALSE(player.SetScript(u"x.scr", MAP_AUDIO_PLAYER_POSITIONAL));
    EXPECT_FALSE(player.HasScript());
    // An emitter made for the refused positional script must not be left behind.
    EXPECT_EQ(scope.sink.emitters, 0u);
    // Not retried on later updates.
    scope.sink.refuse = false;
    player.Update(0.1f);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MapAudioPlayerTest, NamesAreCutToTheBuffer) {
    MapAudioPlayer player;
    std::u16string name(300, u'n');
    player.SetScript(name.c_str(), MAP_AUDIO_PLAYER_AMBIENT);
    // The last place in the buffer is kept for the terminating zero.
    EXPECT_EQ(std::u16string(player.GetScript()).size(), MapAudioPlayer::NAME_CHARS - 1);
}

}  // namespace
}  // namespace mapaudiotest
