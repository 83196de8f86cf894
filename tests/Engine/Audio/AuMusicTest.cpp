// Music playlists and players on the manual null sink: silences before and
// between tracks, cross-fades and the play-length cut, skip, pause and
// resume at the remembered time, a damaged track, and external playlists
// streamed from a Music folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMusic.h"
#include "Engine/Audio/AuVolume.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Engine/Audio/AuTestSupport.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"

namespace {

using Audio::CMusicPlayer;
using Audio::CMusicPlaylist;

// Runs real playlists and players over encoded tracks, with the cache, volume groups, categories
// and mixer set up beneath them. The tests hand m_data straight to a playlist and move everything
// on through Frame, so game time and rendered audio advance together. They read the result from
// playlist and player states, or from the peak of the rendered samples.
class AuMusicTest : public AuTest::MixFixture {
protected:
    void SetUp() override {
        MixFixture::SetUp();
        m_clock.Start();
        AudioCacheStartup();
        VolumeGroupsInitialize();
        m_settings.AddBuss("master", nullptr);
        m_settings.AddCategory("song", "tunes").outputBussName = Token64("master");
        m_settings.AddSnapshot({Token64("normal"), 0, 0.0f, 0.0f, {AuTest::BussEntry("master", 1.0f)},
                                {AuTest::CategoryEntry("song", 1.0f)}});
        const AudioSettingsData* settings = m_settings.Build("normal");
        AuCategoriesCreate(settings);
        MixerInitialize(settings);
        // 48000 * 3 frames at 48 kHz make three seconds, the same length that WriteSoundFile is
        // given below.
        m_vorbis = AuTest::EncodeVorbis(AuTest::Sine(48000 * 3, 2, 441.0, 48000), 2, 48000);
        m_assets.Put(u"Music\\a.snd", AuTest::WriteSoundFile(m_vorbis, SOURCE_FORMAT_VORBIS, 0, 3.0f));
        m_assets.Put(u"Music\\b.snd", AuTest::WriteSoundFile(m_vorbis, SOURCE_FORMAT_VORBIS, 0, 3.0f));
        std::vector<uint8_t> flipped = m_vorbis;
        // One flipped bit in the middle keeps the size and the start of the stream as they were,
        // so the damage lies inside the track's data.
        flipped[flipped.size() / 2] ^= 1;
        m_assets.Put(u"Music\\bad.snd", AuTest::WriteSoundFile(flipped, SOURCE_FORMAT_VORBIS, 0x1234, 3.0f));
        m_files[0] = FileNameData{};
        m_files[0].fileName = u"Music\\a.snd";
        m_files[0].volume = m_files[0].weight = 1.0f;
        // The second entry takes volume and weight from the first; only its file name differs.
        m_files[1] = m_files[0];
        m_files[1].fileName = u"Music\\b.snd";
        m_data = MusicPlaylistData{};
        m_data.name = Token64("calm");
        m_data.category = Token64("song");
        m_data.fileName = {2, m_files};
        m_data.fileIterateMode = AU_ITERATE_SEQUENTIAL;
        // At the 100 ms of a default Frame, each fade lasts five frames. The frame counts in the
        // tests build on this.
        m_data.fadeInTime = 0.5f;
        m_data.fadeOutTime = 0.5f;
        m_data.volume.value = 1.0f;
        AudioSettingsData music{};
        m_musicSettings = music;
        MusicSetSettings(&m_musicSettings);
    }
    void TearDown() override {
        // Taken down from the users to what they use: music first, then mixer and categories, with
        // the clock and the base fixture last.
        MusicSetSettings(nullptr);
        Audio::AuMusicClearExternals();
        MixerShutdown();
        AuCategoriesDestroy();
        AudioCacheFlush();
        VolumeGroupsShutdown();
        m_clock.Stop();
        MixFixture::TearDown();
    }
    // The clock goes first so that all the updates see the same new time. Groups, categories and
    // mixer are brought up to date before the playlist, and the audio is rendered last, from the
    // state they leave.
    void Frame(CMusicPlaylist* playlist, uint32_t ms = 100) {
        m_clock.Frame(ms);
        VolumeGroupsUpdate();
        AuCategoriesUpdate();
        MixerUpdate();
        playlist->Update();
        AudioCacheUpdate();
        // 48 frames a millisecond: 100 ms renders 4800. Below 10 ms it is 480 all the same, so a 1
        // ms frame plays 10 ms of audio.
        Render(ms < 10 ? 480 : ms * 48);  // the device plays as much audio as the frame lasts
    }
    // Until the current player plays (the device decodes in the background).
    bool UntilPlaying(CMusicPlaylist* playlist) {
        // The state is checked before a frame is run, so a player that already plays is not moved
        // on. The 1 ms steps use up little of a fade or a play length while the decoder catches
        // up.
        return TestWaitUntil([&] {
            if (playlist->GetCurrentPlayer() && playlist->GetCurrentPlayer()->GetState() == CMusicPlayer::PLAYING)
                return true;
            Frame(playlist, 1);
            return false;
        });
    }

    AuTest::FrameClock m_clock;
    AuTest::MemoryAssets m_assets;
    AuTest::SettingsBuilder m_settings;
    std::vector<uint8_t> m_vorbis;
    FileNameData m_files[2];
    MusicPlaylistData m_data;
    AudioSettingsData m_musicSettings;
};

TEST_F(AuMusicTest, InitialSilenceThenTheFirstTrackFadesIn) {
    // Equal ends leave nothing to chance: the silence is exactly two seconds.
    m_data.initialSilence = RangeData{2.0f, 2.0f, 0};
    CMusicPlaylist* playlist = CMusicPlaylist::Create();
    playlist->SetData(&m_data);
    ASSERT_EQ(playlist->GetState(), CMusicPlaylist::READY);
    playlist->Start();
    EXPECT_EQ(playlist->GetState(), CMusicPlaylist::INITIAL_SILENCE);
    // 19 frames of 100 ms reach 1.9 s, just short of the silence's end. The two frames after the
    // checks go past it, to 2.1 s.
    for (int i = 0; i < 19; ++i)
        Frame(playlist);
    EXPECT_EQ(playlist->GetState(), CMusicPlaylist::INITIAL_SILENCE);
    EXPECT_EQ(playlist->GetCurrentPlayer(), nullptr);
    Frame(playlist);
    Frame(playlist);
    EXPECT_EQ(playlist->GetState(), CMusicPlaylist::PLAYING);
    ASSERT_TRUE(UntilPlaying(playlist));
    // 100 ms into a fade of 0.5 s the volume is near 0.2, hence the bounds of 0 and 0.5. Five more
    // frames go past the end of the fade.
    Frame(playlist, 100);
    const float early = playlist->GetCurrentPlayer()->GetVolume();
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.5f);
    for (int i = 0; i < 5; ++i)
        Frame(playlist);
    EXPECT_NEAR(playlist->GetCurrentPlayer()->GetVolume(), 1.0f, 1e-5f);
    float peak = 0.0f;
    // The volume above is only the player's own figure; this checks that sound comes out of the
    // device. 2400 frames are 50 ms, about 22 periods of the 441 Hz tone, so a crest is sure to be
    // among them.
    for (float v : Render(2400))
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f);

    // Without the initial silence the playlist starts at once.
    playlist->Stop();
    m_data.flags = 0;
    playlist->SetFlags(CMusicPlaylist::FLAG_NO_INITIAL_SILENCE);
    playlist->Start();
    // NEXT is the step before a track is chosen; the next Update would take the playlist on to
    // PLAYING.
    EXPECT_EQ(playlist->GetState(), CMusicPlaylist::NEXT);
    playlist->Destroy();
}

TEST_F(AuMusicTest, ThePlayLengthCutCrossFadesIntoTheNextTrack) {
    // One second of a three-second track, so the change below comes from the limit and not from
    // the track's end.
    m_data.maxPlayLength = RangeData{1.0f, 1.0f, 0};
    CMusicPlaylist* playlist = CMusicPlaylist::Create();
    playlist->SetData(&m_data);
    playlist->Start();
    ASSERT_TRUE(UntilPlaying(playlist));
    CMusicPlayer* first = playlist->GetCurrentPlayer();
    // Up to 1.2 s, a little more than the limit. The loop stops as soon as the first player has
    // become the previous one, while its fade still runs.
    for (int i = 0; i < 12 && playlist->GetPreviousPlayer() != first; ++i)
        Frame(playlist);
    ASSERT_EQ(playlist->GetPreviousPlayer(), first);  // cut, and fading
    EXPECT_TRUE(first->IsFadingOut());
    ASSERT_NE(playlist->GetCurrentPlayer(), nullptr);
    ASSERT_TRUE(UntilPlaying(playlist));
    // 0.8 s is longer than the fade-out of 0.5 s but shorter than the second track's own limit of
    // 1 s, so no second cut can put a new player in the previous place.
    for (int i = 0; i < 8; ++i)
        Frame(playlist);
    EXPECT_EQ(playlist->GetPreviousPlayer(), nullptr);  // faded out and gone
    EXPECT_EQ(playlist->GetState(), CMusicPlaylist::PLAYING);
    playlist->Destroy();
}

TEST_F(AuMusicTest, PauseAndResumeAtTheRememberedTimeAndSkipASilence) {
    m_data.intervalSilence = RangeData{5.0f, 5.0f, 0};
    CMusicPlaylist* playlist = CMusicPlaylist::Create();
    playlist->SetData(&m_data);
    playlist->Start();
    ASSERT_TRUE(UntilPlaying(playlist));
    for (int i = 0; i < 15; ++i)
        Frame(playlist);
    // Read before Pause, which drops the player and its play time with it.
    const float at = playlist->GetCurrentPlayer()->GetPlayTime();
    playlist->Pause();
    EXPECT_EQ(playlist->GetCurrentPlayer(), nullptr);
    playlist->Resume();
    ASSERT_TRUE(UntilPlaying(playlist));
    const uint32_t position = m_device->GetPosition(playlist->GetCurrentPlayer()->GetChannel(), false);
    // The play time is in seconds and the device's position in milliseconds: 1.5 s should give
    // about 1500. The 60 ms allow for the audio played while waiting for the new player.
    EXPECT_NEAR(static_cast<double>(position), at * 1000.0, 60.0);

    // The track ends; the interval silence is skipped.
    TestWaitUntil([&] {
        if (playlist->GetState() == CMusicPlaylist::INTERVAL_SILENCE)
            return true;
        Frame(playlist);
        return false;
    });
    ASSERT_EQ(playlist->GetState(), CMusicPlaylist::INTERVAL_SILENCE);
    // During a silence there is no track to pass over, so Skip ends the silence: five seconds are
    // cut to a single frame.
    playlist->Skip();
    EXPECT_EQ(playlist->GetState(), CMusicPlaylist::NEXT);
    Frame(playlist);
    EXPECT_EQ(playlist->GetState(), CMusicPlaylist::PLAYING);
    playlist->Destroy();
}

TEST_F(AuMusicTest, ADamagedTrackFailsItsPlayerLikeAnEndedOne) {
    m_files[0].fileName = u"Music\\bad.snd";
    // The damaged file is the only entry, so no good track can take its place.
    m_data.fileName = {1, m_files};
    m_data.intervalSilence = RangeData{5.0f, 5.0f, 0};
    CMusicPlaylist* playlist = CMusicPlaylist::Create();
    playlist->SetData(&m_data);
    playlist->Start();
    for (int i = 0; i < 3; ++i)
        Frame(playlist);
    ASSERT_NE(playlist->GetCurrentPlayer(), nullptr);
    EXPECT_EQ(playlist->GetCurrentPlayer()->GetState(), CMusicPlayer::IDLE);
    // The failed player stays in place but idle, and the playlist goes into the same silence as
    // after a track that ended. The five seconds keep that state in view.
    EXPECT_EQ(playlist->GetState(), CMusicPlaylist::INTERVAL_SILENCE);
    playlist->Destroy();
}

TEST_F(AuMusicTest, ExternalPlaylistsStreamRegularFilesFromTheMusicFolder) {
    CTestTempFolder folder;
    const std::string music = folder.Path() + "/Music";
    ASSERT_EQ(mkdir(music.c_str(), 0700), 0);
    for (const char* name : {"one.ogg", "two.ogg"})
        std::ofstream(music + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(m_vorbis.data()), static_cast<std::streamsize>(m_vorbis.size()));
    // Opening a pipe for reading blocks until something writes to it, so an entry like this has to
    // be told apart by its file type and not by its name.
    ASSERT_EQ(mkfifo((music + "/pipe.ogg").c_str(), 0600), 0);
    // The entries here are relative to the playlist's own folder, while the .pls file below gives
    // a full path. The # line is no entry.
    std::ofstream(music + "/mine.m3u") << "#EXTM3U\none.ogg\npipe.ogg\ntwo.ogg\n";
    std::ofstream(music + "/other.pls") << "[playlist]\nFile1=" << music << "/two.ogg\nNumberOfEntries=1\n";
    std::ofstream(music + "/empty.m3u") << "pipe.ogg\n";
    // Widens byte by byte, which is right for ASCII paths only.
    auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };

    Audio::CMusicExternalPlaylist* mine = Audio::AuMusicAddExternal(wide(music + "/mine.m3u").c_str(), Token64("mine"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetEntryCount(), 2u);  // the pipe is left out
    for (unsigned i = 0; i < mine->GetEntryCount(); ++i) {
        EXPECT_EQ(mine->GetEntries()[i].audioType, 1);
        // The .m3u file states neither weight nor volume, so both come out as 1.
        EXPECT_EQ(mine->GetEntries()[i].weight, 1.0f);
        EXPECT_EQ(mine->GetEntries()[i].volume, 1.0f);
    }
    Audio::CMusicExternalPlaylist* other = Audio::AuMusicAddExternal(wide(music + "/other.pls").c_str(), Token64("other"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetEntryCount(), 1u);
    // With its only entry left out nothing remains to play, and the result is the same as for a
    // playlist file that does not exist.
    EXPECT_EQ(Audio::AuMusicAddExternal(wide(music + "/empty.m3u").c_str(), Token64("empty")), nullptr);
    EXPECT_EQ(Audio::AuMusicAddExternal(wide(music + "/none.m3u").c_str(), Token64("none")), nullptr);

    // A playlist that names "empty" first falls back to "other" and streams it.
    m_data.primaryPlaylistId = Token64("empty");
    m_data.secondaryPlaylistId = Token64("other");
    m_data.flags = 1;  // would loop, but a disk stream never does
    CMusicPlaylist* playlist = CMusicPlaylist::Create();
    playlist->SetData(&m_data);
    playlist->Start();
    ASSERT_TRUE(UntilPlaying(playlist));
    for (int i = 0; i < 6; ++i)
        Frame(playlist);
    float peak = 0.0f;
    for (float v : Render(4800))
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f);
    // The playlist streams from "other", so it goes before the external playlists are released.
    playlist->Destroy();
    mine->Release();
    other->Release();
}

}  // namespace

// The track's channel sits in its category's sound group, which carries the
// category volume: the played level follows the category volume once.
TEST_F(AuMusicTest, TheCategoryVolumeReachesTheTrackOnce) {
    CMusicPlaylist* playlist = CMusicPlaylist::Create();
    playlist->SetData(&m_data);
    playlist->SetFlags(CMusicPlaylist::FLAG_NO_INITIAL_SILENCE);
    playlist->Start();
    ASSERT_TRUE(UntilPlaying(playlist));
    for (int i = 0; i < 8; ++i)
        Frame(playlist);  // past the fade-in
    // 4800 frames are 100 ms, about 44 periods of the tone, enough for the highest sample to stand
    // for the level.
    auto Peak = [this] {
        float peak = 0.0f;
        for (float v : Render(4800))
            peak = std::max(peak, std::fabs(v));
        return peak;
    };
    const float full = Peak();
    ASSERT_GT(full, 0.3f);
    // A fade time of 0 makes the change immediate; the two frames carry it through the category
    // and its group to the output.
    AuCategoryFind(Token64("song"))->SetVolume(0.5f, 0.0f);
    Frame(playlist);
    Frame(playlist);
    // Were the volume applied in two places, the level would be a quarter. With a full peak of 0.8
    // this expects 0.4 within 0.016, and 0.2 would fail.
    EXPECT_NEAR(Peak(), 0.5f * full, 0.02f * full);
    playlist->Stop();
    playlist->Destroy();
}
