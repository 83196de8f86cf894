// The audio data files written by the pack writer and read back through the
// pack reader: the settings file and what it configures, the voice bank
// index, banks with their embedded sound chunks, and sound files.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuDucker.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuSettings.h"
#include "Engine/Audio/AuSoundData.h"
#include "Engine/Audio/AuVolume.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Engine/Audio/AuTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestTempFolder.h"

namespace {

using Audio::CSoundData;

// Plain zlib CRC-32 started at 0. The reader must compute the same sum over the waveform bytes, or
// voice 37 would be refused like voice 39.
uint32_t ZlibCrc(const std::vector<uint8_t>& bytes) {
    return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Adds a frame clock, in-memory files and a full settings record to the mix fixture. The tests
// write a file, load it through the engine and look at the engine's state or at rendered sound.
// The record points into fixture members, so it has to be written out before the next Settings
// call refills them.
class AuPackTest : public AuTest::MixFixture {
protected:
    void SetUp() override {
        MixFixture::SetUp();
        m_clock.Start();
        AudioCacheStartup();
        VolumeGroupsInitialize();
        DuckerInitialize();
        // The language belongs to the shared audio context and one test sets it to 1, so each test
        // starts again from row 0.
        Audio::ContextGet().m_language.store(0);
        m_vorbis = AuTest::EncodeVorbis(AuTest::Sine(4800, 2, 441.0, 48000), 2, 48000);
    }
    void TearDown() override {
        // The settings are unloaded and the cache flushed while the mix fixture is still up; its
        // own TearDown runs last because its SetUp ran first.
        AudioSettingsUnload();
        AudioCacheFlush();
        VolumeGroupsShutdown();
        m_clock.Stop();
        MixFixture::TearDown();
    }
    // The settings record with everything the file carries.
    AudioSettingsData Settings(float memoryPool) {
        // Starts from an empty builder, because a test may call Settings several times and the
        // entries would otherwise pile up.
        m_builder = AuTest::SettingsBuilder();
        m_builder.AddBuss("master", nullptr);
        m_builder.AddBuss("world", "master");
        m_builder.AddBuss("music", "master");
        m_builder.AddCategory("ambient", "effects");
        m_builder.AddCategory("steps", "effects");
        m_builder.AddCategory("song", "tunes");
        m_builder.AddCategory("voice", "tunes");
        m_builder.AddSnapshot({Token64("normal"), 10, 1.0f, 1.0f,
                               {AuTest::BussEntry("master", 1.0f), AuTest::BussEntry("world", 1.0f),
                                AuTest::BussEntry("music", 1.0f)},
                               {AuTest::CategoryEntry("ambient", 1.0f), AuTest::CategoryEntry("steps", 1.0f),
                                AuTest::CategoryEntry("song", 1.0f), AuTest::CategoryEntry("voice", 1.0f)}});
        // Names just one buss and one category. A sound in "steps" on the "world" buss gets both
        // factors, 0.5 × 0.5 = 0.25, which the render test counts on.
        m_builder.AddSnapshot({Token64("combat"), 2, 0.2f, 0.2f,
                               {AuTest::BussEntry("world", 0.5f)},
                               {AuTest::CategoryEntry("steps", 0.5f)}});
        AudioSettingsData s = *m_builder.Build("normal");
        s.memoryPool = memoryPool;
        s.echoLevel = 0.75f;
        s.dopplerScale = 1.0f;
        m_reverbs[0] = ReverbData{};
        m_reverbs[0].name = Token64("cave");
        m_reverbs[1] = ReverbData{};
        m_reverbs[1].name = Token64("hall");
        s.reverb = {2, m_reverbs};
        m_playlist = MusicPlaylistData{};
        m_playlist.name = Token64("calm");
        s.musicPlaylist = {1, &m_playlist};
        // One plain name and two that would lead out of a folder; all three are written to the
        // file, and the refusal comes when they are read.
        m_external[0] = MusicExternalData{Token64("mine"), u"Favourites"};
        m_external[1] = MusicExternalData{Token64("evil"), u"..\\..\\etc\\passwd"};
        m_external[2] = MusicExternalData{Token64("dots"), u".."};
        s.musicExternal = {3, m_external};
        // The settings carry just the name of the index. Unless PutBanks has stored that file, the
        // load still succeeds but no language is known.
        s.bankIndexFileName = u"Audio\\Banks.idx";
        s.bankScriptFileName = u"Audio\\Bank.txt";
        m_scripts[0] = ScriptRefData{Token64("weather"), u"Audio\\Weather.txt"};
        m_scripts[1] = ScriptRefData{Token64("crowd"), u"Audio\\Crowd.txt"};
        s.scriptRef = {2, m_scripts};
        return s;
    }
    // A six-language index whose rows 0 and 1 name banks.
    void PutBanks() {
        std::vector<std::vector<std::u16string>> rows(6);
        rows[0] = {u"Audio\\en0.bnk"};
        // Entry k covers ids 10k to 10k + 9, so 37 / 10 = 3 picks de3.bnk, and id 40 would need an
        // entry 4 that this row lacks. Of the banks named in the rows, de3.bnk is the one that
        // gets contents.
        rows[1] = {u"Audio\\de0.bnk", u"Audio\\de1.bnk", u"Audio\\de2.bnk", u"Audio\\de3.bnk"};
        for (unsigned r = 2; r < 6; ++r)
            rows[r] = {u"Audio\\x.bnk"};
        m_assets.Put(u"Audio\\Banks.idx", AuTest::WriteBankIndex(rows));
        const std::vector<uint8_t> line = AuTest::WriteSoundFile(m_vorbis, SOURCE_FORMAT_VORBIS, ZlibCrc(m_vorbis), 0.1f);
        std::vector<uint8_t> flipped = m_vorbis;
        // Flips one bit in the middle of the data. The file built from it keeps the sum of the
        // intact bytes, so the two disagree.
        flipped[flipped.size() / 2] ^= 0x20;
        const std::vector<uint8_t> damaged = AuTest::WriteSoundFile(flipped, SOURCE_FORMAT_VORBIS, ZlibCrc(m_vorbis), 0.1f);
        // The ids lie in entry 3's range of 30 to 39, with 35 left out for the lookup that must
        // fail. The lengths 0.5 and 0.7 differ from the 0.1 inside the sound files, which shows
        // that the reader takes the length from the bank entry.
        m_assets.Put(u"Audio\\de3.bnk", AuTest::WriteBank({{36, 0, 0.5f, line},
                                                           {37, 0, 0.1f, line},
                                                           {38, 1, 0.7f, line},
                                                           {39, 0, 0.1f, damaged}}));
    }
    bool LoadSettingsFile(const AudioSettingsData& s) {
        const std::vector<uint8_t> bytes = AuTest::WriteSettings(s);
        const std::string path = m_folder.Path() + "/audio.dat";
        // Settings are read from a real path, not from the memory back end. The stream is a
        // temporary, so it is closed and flushed at the end of this statement, before the load
        // opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        // Widens byte by byte, which is right for ASCII paths.
        std::u16string wide(path.begin(), path.end());
        return AudioSettingsLoad(wide.c_str());
    }
    void Frame(uint32_t ms = 100) {
        // The clock moves first so that the updates after it see the new time. With the default
        // step, four calls cover 0.4 s.
        m_clock.Frame(ms);
        VolumeGroupsUpdate();
        AuCategoriesUpdate();
        DuckerUpdate();
        MixerUpdate();
        MusicUpdate();
        AudioCacheUpdate();
    }

    AuTest::FrameClock m_clock;
    // Being a member, the back end is installed before SetUp and removed after TearDown, so the
    // cache flush there still finds it.
    AuTest::MemoryAssets m_assets;
    CTestTempFolder m_folder;
    AuTest::SettingsBuilder m_builder;
    ReverbData m_reverbs[2];
    MusicPlaylistData m_playlist;
    MusicExternalData m_external[3];
    ScriptRefData m_scripts[2];
    std::vector<uint8_t> m_vorbis;
};

TEST_F(AuPackTest, AGeneratedSettingsFileConfiguresTheEngineAndRenders) {
    // Has to come before the settings load, which reads the bank index as part of its work.
    PutBanks();
    ASSERT_TRUE(LoadSettingsFile(Settings(64.0f)));
    EXPECT_EQ(AuCategoriesCount(), 4u);
    TArray<Token64> busses;
    MixerGetBussNames(&busses);
    EXPECT_EQ(busses.Count(), 3u);
    EXPECT_EQ(MixerGetCurrentSnapshot(), Token64("normal"));
    EXPECT_FLOAT_EQ(AudioCacheGetBudgetMB(), 64.0f);
    EXPECT_FLOAT_EQ(AudioGetEchoLevel(), 0.75f);
    // One bit for each index row: six rows give binary 111111.
    EXPECT_EQ(AudioBankGetLanguages(), 0x3Fu);
    EXPECT_EQ(AudioSettingsGet()->reverb.Count(), 2u);
    EXPECT_TRUE(MusicConditionIsTrue(TOKEN64_INVALID));
    EXPECT_EQ(MusicTrackerCount(), 0u);
    EXPECT_NE(std::u16string(AudioBankGetScriptFileName()).find(u"Bank.txt"), std::u16string::npos);
    TArray<uint64_t> scripts;
    AudioSettingsIndexScriptRefs(&scripts);
    ASSERT_EQ(scripts.Count(), 2u);
    EXPECT_EQ(scripts[0], Token64("weather").Bits());
    EXPECT_EQ(std::u16string(AudioSettingsGet()->scriptRef[1].fileName), u"Audio\\Crowd.txt");
    // A script's file by its name (what a sound event of that name plays).
    const struct {
        Token64 name;
        bool found;
        std::u16string file;
    } named[] = {{Token64("crowd"), true, u"Audio\\Crowd.txt"},
                 {Token64("weather"), true, u"Audio\\Weather.txt"},
                 {Token64("thunder"), false, u""},
                 {TOKEN64_INVALID, false, u""}};
    for (const auto& n : named) {
        // Filled beforehand so that a lookup that fails has to empty the buffer; text left over
        // from the caller would show up as "stale".
        char16_t file[64] = u"stale";
        EXPECT_EQ(AudioSettingsGetScriptFile(n.name, file, 64), n.found);
        EXPECT_EQ(std::u16string(file), n.file);
    }

    // External playlists: plain names only; a refused name is logged.
    CLogCapture log;
    char16_t name[64];
    EXPECT_EQ(AudioSettingsGetMusicExternalCount(), 3u);
    EXPECT_EQ(AudioSettingsGetMusicExternal(0, name, 64), Token64("mine"));
    EXPECT_EQ(std::u16string(name), u"Favourites");
    EXPECT_EQ(AudioSettingsGetMusicExternal(1, name, 64), TOKEN64_INVALID);
    // The buffer still held "Favourites" from the call before, so a refusal must clear it.
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(AudioSettingsGetMusicExternal(2, name, 64), TOKEN64_INVALID);
    // Index 3 is past the three entries. It gives the invalid token without a log line, which is
    // why two messages are expected below and not three.
    EXPECT_EQ(AudioSettingsGetMusicExternal(3, name, 64), TOKEN64_INVALID);
    const std::vector<std::string> refused = CLogCapture::Take();
    EXPECT_EQ(refused, (std::vector<std::string>{"Error:External playlist name refused: ..\\..\\etc\\passwd",
                                                 "Error:External playlist name refused: .."}));

    // A level through the category and its buss, then the combat snapshot.
    AuTest::LevelProducer producer(16384);
    AuSource* source = nullptr;
    ASSERT_TRUE(m_device->CreateSource(u"dc", &producer, 0, SOURCE_FLAG_DSP_STREAM, 0, &source));
    m_device->SetCategory(source, AuCategoryFind(Token64("steps"))->GetSoundGroup());
    AuChannel* channel = PlayPaused(source, MixerGetBussChannelGroup(Token64("world")));
    m_device->Play(channel);
    // Lets the start of the sound pass before the reference level is taken. With the "normal"
    // snapshot at 1.0 throughout, one sample is enough to read the gain.
    Render(960);
    const float full = Render(480)[100];
    // Later levels are compared as fractions of this one, so silence here would let the comparison
    // pass for nothing.
    ASSERT_GT(full, 0.1f);
    VolumeControl* effects = VolumeControlCreate(Token64("effects"));
    VolumeControlSet(effects, 0.8f, 0.0f);
    MixerSnapshotTracker combat{Token64("combat")};
    // The mixer is given the address of a local object, so the tracker must be removed before the
    // test returns; the same holds for the duck script.
    MixerInsertTracker(&combat);
    // A script ducks the category to 0.95 (one duck step).
    class Ducking final : public IAuDuckScript {
    public:
        uint32_t GetDuckId() const override { return 9; }
        float GetDuckLevel(Token64 category) const override {
            // The level is in decibels: 20 × log10(0.95) is about -0.45 dB, and 0 dB leaves the
            // other categories alone.
            return category == Token64("steps") ? 20.0f * std::log10(0.95f) : 0.0f;
        }
    } ducking;
    DuckerAddScript(&ducking, 0.1f, 0.1f);
    // 0.4 s in all, longer than the 0.2 of the combat snapshot and the 0.1 of the duck, so both
    // have reached their ends.
    for (int i = 0; i < 4; ++i)
        Frame();
    // This block is thrown away, so that the measured one no longer holds the change of gain. The
    // factors multiply to 0.5 × 0.5 × 0.8 × 0.95 = 0.19 of the full level.
    Render(480);
    EXPECT_NEAR(Render(480)[100], full * 0.5f * 0.5f * 0.8f * 0.95f, 2e-4f);  // buss × snapshot × group × duck
    m_device->Stop(channel);
    // Renders once more after the stop, so that the mix has dealt with it before the source and
    // its local producer go away.
    Render(480);
    Release(source);
    MixerRemoveTracker(&combat);
    DuckerReleaseScript(&ducking);
    effects->Release();
}

TEST_F(AuPackTest, BudgetFromTheFileUnlessZeroOrNotANumber) {
    // Zero, a negative pool and NaN must all end at 45. NaN needs its own case because every
    // ordered comparison with it is false, so a plain test for "zero or less" would let it
    // through.
    struct Case {
        float memoryPool;
        float budget;
    } cases[] = {{0.0f, 45.0f}, {64.0f, 64.0f}, {std::numeric_limits<float>::quiet_NaN(), 45.0f}, {-8.0f, 45.0f}};
    for (const Case& c : cases) {
        // Started again in each round, so that the 64 of the second round is not what the NaN
        // round finds.
        AudioCacheStartup();
        ASSERT_TRUE(LoadSettingsFile(Settings(c.memoryPool)));
        EXPECT_FLOAT_EQ(AudioCacheGetBudgetMB(), c.budget) << c.memoryPool;
        AudioSettingsUnload();
    }
}

TEST_F(AuPackTest, DamagedOrMissingSettingsLeaveTheEngineWithout) {
    EXPECT_FALSE(AudioSettingsLoad(u"/nonexistent/audio.dat"));
    EXPECT_EQ(AudioSettingsGet(), nullptr);
    std::vector<uint8_t> bytes = AuTest::WriteSettings(Settings(0.0f));
    EXPECT_FALSE(AudioSettingsLoadFromMemory(bytes.data(), 11));
    // A file cut in half must be refused as a whole: the category count after it is still 0, and
    // the complete bytes load normally afterwards.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    EXPECT_FALSE(AudioSettingsLoadFromMemory(cut.data(), static_cast<uint32_t>(cut.size())));
    EXPECT_EQ(AuCategoriesCount(), 0u);
    // The bank index is absent in this test, and that alone does not make the settings load fail.
    EXPECT_TRUE(AudioSettingsLoadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(AuCategoriesCount(), 4u);
    EXPECT_EQ(AudioBankGetLanguages(), 0u);  // its index file is not there
}

TEST_F(AuPackTest, VoiceLinesAreFoundThroughTheIndexAndCheckedByCrc) {
    PutBanks();
    ASSERT_TRUE(LoadSettingsFile(Settings(0.0f)));
    // Selects row 1 of the index, and must be set before the first find, which looks up banks by
    // the current language.
    Audio::ContextGet().m_language.store(1);
    EXPECT_EQ(AudioBankFind(37, true, TOKEN64_INVALID, 0), nullptr);  // skip
    EXPECT_EQ(AudioBankFind(40, false, TOKEN64_INVALID, 0), nullptr);  // row 1 has no entry 4
    CAudioBank* bank = AudioBankFind(37, false, Token64("voice"), 0);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(std::u16string(bank->GetFileName()), u"Audio\\de3.bnk");  // entry 3 of row 1
    EXPECT_EQ(AudioBankFind(39, false, Token64("voice"), 0), bank);  // the cached bank
    bank->Release();

    const TsndFileData* entry = nullptr;
    float length = 0.0f;
    TArray<uint8_t> other;
    EXPECT_TRUE(AudioBankFindVoice(bank, 37, &entry, &length, &other));
    EXPECT_FLOAT_EQ(length, 0.1f);
    EXPECT_EQ(std::string(other.begin(), other.end()), "other");
    // An entry marked absent returns false but still fills in the entry and its length, so a
    // caller can learn how long the line would be. An id with no entry, such as 35 below, also
    // returns false, and there the outputs may be null.
    EXPECT_FALSE(AudioBankFindVoice(bank, 38, &entry, &length, nullptr));  // flag bit 0: absent
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->voiceId, 38u);
    EXPECT_FLOAT_EQ(length, 0.7f);
    EXPECT_FALSE(AudioBankFindVoice(bank, 35, nullptr, nullptr, nullptr));

    CSoundData* data = CSoundData::Create();
    // The order matters: load, then Poll until it reports ready, then ask for the waveform.
    ASSERT_TRUE(data->LoadVoFromBank(bank, TOKEN64_INVALID, 37, false));
    ASSERT_TRUE(data->Poll());
    const uint8_t* waveform = data->GetWaveform();
    ASSERT_NE(waveform, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(waveform, waveform + data->GetDataSize()), m_vorbis);
    EXPECT_EQ(data->GetFormat(), SOURCE_FORMAT_VORBIS);

    // The line plays through the device.
    AuSource* source = nullptr;
    // The source is made from the waveform that the sound data holds, so the data is released
    // after the source.
    ASSERT_TRUE(m_device->CreateSource(u"line", waveform, data->GetDataSize(), SOURCE_FLAG_UNCOMPRESSED,
                                       data->GetFormat(), &source));
    ASSERT_EQ(m_device->WaitForSource(source), SOURCE_STATUS_READY);
    AuChannel* channel = PlayPaused(source);
    m_device->Play(channel);
    float peak = 0.0f;
    for (float v : Render(2400))
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f);
    // Together with the 2400 above this passes the 4800 of the encoded sine, so the line has run
    // out before its source is released.
    Render(4800);
    Release(source);
    data->Release();

    // A flipped waveform byte: the CRC text in the log, no waveform, nothing to play.
    CLogCapture log;
    CSoundData* damaged = CSoundData::Create();
    // Loading damaged data succeeds; the sum is checked when the waveform is asked for. Each of
    // the two requests below checks again and logs its own message, hence the two equal lines.
    ASSERT_TRUE(damaged->LoadVoFromBank(bank, TOKEN64_INVALID, 39, false));
    EXPECT_EQ(damaged->GetWaveform(), nullptr);
    EXPECT_EQ(damaged->GetWaveform(), nullptr);
    EXPECT_EQ(CLogCapture::Take(), std::vector<std::string>(2, "Error:Waveform data CRC error for file: Audio\\de3.bnk"));
    damaged->Release();
}

TEST_F(AuPackTest, EmptyIndexAndBankFilesAreReadAsNothing) {
    m_assets.Put(u"Audio\\Banks.idx", {});
    AudioBankIndexLoad(u"Audio\\Banks.idx", nullptr);
    EXPECT_EQ(AudioBankGetLanguages(), 0u);
    // A single row with a single entry: language 0 alone is known, and ids 0 to 9 map to the empty
    // bank.
    m_assets.Put(u"Audio\\Banks.idx", AuTest::WriteBankIndex({{u"Audio\\empty.bnk"}}));
    m_assets.Put(u"Audio\\empty.bnk", {});
    AudioBankIndexLoad(u"Audio\\Banks.idx", nullptr);
    EXPECT_EQ(AudioBankGetLanguages(), 1u);
    // The bank object is returned even though its file has no bytes; it is the voice lookup in it
    // that fails.
    CAudioBank* bank = AudioBankFind(3, false, TOKEN64_INVALID, 0);
    ASSERT_NE(bank, nullptr);
    EXPECT_FALSE(AudioBankFindVoice(bank, 3, nullptr, nullptr, nullptr));
    bank->Release();
}

TEST_F(AuPackTest, SoundFilesLoadUpgradeAndFailWithTheirReasons) {
    m_assets.Put(u"Sound\\new.snd", AuTest::WriteSoundFile(m_vorbis, SOURCE_FORMAT_VORBIS, 0));
    // The Vorbis bytes are labelled MP3 on purpose. Nothing here decodes them, so the label shows
    // that the format field survives the upgrade.
    m_assets.Put(u"Sound\\old.snd", AuTest::WriteSoundFileV0(m_vorbis, SOURCE_FORMAT_MP3));
    // One byte under the smallest size the loader takes, which is 256.
    m_assets.Put(u"Sound\\short.snd", std::vector<uint8_t>(255, 0));
    std::vector<uint8_t> bank = AuTest::WriteBank({});
    // Padded to 256 so that the size check passes and the wrong file type is what gets refused.
    bank.resize(std::max<size_t>(bank.size(), 256), 0);
    m_assets.Put(u"Sound\\bank.snd", bank);
    // A sound file that holds only some other chunk.
    std::vector<BankFileNameData> names(40, BankFileNameData{u"Audio\\filler.bnk"});
    BankLanguageData row{{static_cast<uint32_t>(names.size()), names.data()}};
    BankIndexData index{{1, &row}};
    IPackFile* other = PackFileCreateEmpty(AU_FILE_TYPE_SOUND);
    other->WriteChunk(AU_CHUNK_BANK_INDEX, AU_BANK_INDEX_VERSION, AU_SCHEMA_BANK_INDEX, &index);
    TArray<uint8_t> otherBytes;
    other->WriteToBuffer(&otherBytes, PACK_BITNESS_DEFAULT);
    other->Release();
    ASSERT_GE(otherBytes.Count(), 256u);
    m_assets.Put(u"Sound\\chunkless.snd", std::vector<uint8_t>(otherBytes.begin(), otherBytes.end()));

    struct Case {
        const char16_t* file;
        uint32_t error;
    } cases[] = {{u"Sound\\new.snd", Audio::LOAD_ERROR_TYPE_NONE},
                 {u"Sound\\old.snd", Audio::LOAD_ERROR_TYPE_NONE},
                 {u"Sound\\short.snd", Audio::LOAD_ERROR_TYPE_SOURCE_LENGTH_TOO_SMALL},
                 {u"Sound\\bank.snd", Audio::LOAD_ERROR_TYPE_BAD_PACKFILE_SIGNATURE},
                 {u"Sound\\chunkless.snd", Audio::LOAD_ERROR_TYPE_SOURCE_CREATE_FAILED}};
    for (const Case& c : cases) {
        CSoundData* data = CSoundData::Create();
        EXPECT_EQ(data->GetFormat(), 1);
        EXPECT_FALSE(data->HasLoop());
        // Open succeeds for all five files, the bad ones too; the reason for a failure appears
        // after Poll. One Poll is enough because the memory back end finishes a load inside the
        // call.
        ASSERT_TRUE(data->Open(c.file, TOKEN64_INVALID, 0));
        EXPECT_EQ(data->Poll(), c.error == Audio::LOAD_ERROR_TYPE_NONE);
        EXPECT_EQ(data->GetLoadError(), c.error) << Audio::SoundDataErrorText(data->GetLoadError());
        if (c.error == Audio::LOAD_ERROR_TYPE_NONE) {
            const uint8_t* waveform = data->GetWaveform();  // crc 0: never checked
            ASSERT_NE(waveform, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(waveform, waveform + data->GetDataSize()), m_vorbis);
        }
        data->Release();
    }
    CSoundData* old = CSoundData::Create();
    ASSERT_TRUE(old->Open(u"Sound\\old.snd", TOKEN64_INVALID, 0));
    ASSERT_TRUE(old->Poll());
    EXPECT_EQ(old->GetFormat(), SOURCE_FORMAT_MP3);  // from the old format field
    // The old record's 48000 samples, doubled.
    EXPECT_EQ(old->GetNumSamplesTimesTwo(), 96000u);
    old->Release();
    CSoundData* missing = CSoundData::Create();
    // A file the back end does not know fails at Open already, without a Poll.
    EXPECT_FALSE(missing->Open(u"Sound\\none.snd", TOKEN64_INVALID, 0));
    missing->Release();
}

// Playlist names come from settings chunks, where they may start at an odd
// byte: the answer is the same at any byte.
TEST(AuPlainFileName, SameAnswerAtAnyByte) {
    // The names "." and ".." are refused, but "..." and ".a" are ordinary names. Either slash or a
    // colon anywhere refuses the name, and letters outside ASCII are allowed.
    const std::pair<std::u16string, bool> cases[] = {
        {u"Favourites", true}, {u"", false},    {u".", false},    {u"..", false},   {u"...", true},
        {u".a", true},         {u"a/b", false}, {u"a\\b", false}, {u"c:x", false}, {u"\u4e00", true},
    };
    for (const auto& [name, plain] : cases)
        for (const size_t offset : {0, 1}) {
            // The aligned buffer makes offset 1 a truly odd address. The longest name, 10
            // characters, takes 22 bytes with its terminator, so it fits at either offset.
            alignas(2) uint8_t bytes[32] = {};
            std::memcpy(bytes + offset, name.c_str(), (name.size() + 1) * 2);
            EXPECT_EQ(AuIsPlainFileName(reinterpret_cast<const char16_t*>(bytes + offset)), plain)
                << std::string(name.begin(), name.end()) << " at " << offset;
        }
    EXPECT_FALSE(AuIsPlainFileName(nullptr));
}

}  // namespace
