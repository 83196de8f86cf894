// The playing cinema scene over a real scene of the cinema context: the
// scene plays once ready, a pause offers the continue button, the corner
// button stops the scene and its end lets the playing scene go.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Cinema/Content/CinContentKinds.h"
#include "Engine/Frame/FrameInt.h"
#include "Services/Token/Token.h"
#include "Vara/Ui/Scenes/ScnCinema.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"
#include "Vara/Ui/Scenes/ScnCinemaScene.h"
#include "Vara/Ui/Scenes/ScnCinemaSequences.h"
#include "Services/File3/File.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Engine/Controls/CtlTestSupport.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// The cinematic that the host hands to the playing scene. It is global because the lambda in SetUp
// captures nothing and reads it at each call, so a test can set it after SetUp. It points at a
// test's local object, which is why it goes back to null at the end of the test that set it.
CScnSceneCinematic* g_sceneCinematic = nullptr;

class ScnCinemaSceneTest : public CtlCodedTextTest {
protected:
    void SetUp() override {
        CtlCodedTextTest::SetUp();
        Cinema::CinemaContextGet()->Init();
        ScnCinemaHost host{};
        host.currentCinematic = [] { return static_cast<IScnCinematic*>(g_sceneCinematic); };
        ScnCinemaSetHost(host);
    }
    void TearDown() override {
        // The host is emptied before the context shuts down, in the reverse of SetUp's order, so
        // the lambda is out of reach while the rest is taken apart.
        ScnCinemaSetHost(ScnCinemaHost{});
        Cinema::CinemaContextGet()->Shutdown();
        CtlCodedTextTest::TearDown();
    }
    // Moves the fake clock and then updates the context by the same step, so both measures of time
    // agree. File times count 100 ns units: 16 ms adds 160000 to the clock and passes 0.016
    // seconds to Update. A step of 0 still runs an update, which lets a scene change state without
    // its time moving.
    void CinemaFrame(uint32_t ms) {
        m_now += FileTime{ms} * 10000;
        CFakeClock::SetFileTime(m_now);
        Cinema::CinemaContextGet()->Update(static_cast<float>(ms) / 1000.0f);
    }
    // Sends the scene's frame the notification record directly, as if its child with this code had
    // raised it, so no mouse position or layout is involved.
    static void Press(uint32_t scene, uint32_t code) {
        FrameNotifyRecord record{FrameGetChild(scene, code), code, 3, 0, nullptr, 0};
        FrameMsgSend(FrameFromId(scene), FRAME_MSG_NOTIFY, &record, nullptr);
    }
    CFakeClock m_clock;
    // Time of the fake clock, which only CinemaFrame moves forward. The test framework builds a
    // new fixture for each test, so every test starts from the same moment.
    FileTime m_now = TIME_FILETIME_2001;
};

TEST_F(ScnCinemaSceneTest, TheSceneOffersContinueWhenPausedAndItsEndLetsThePlayingSceneGo) {
    CinTest::SceneBuilder b;
    b.Sequence(0x10, 10);
    CScnSceneCinematic cinematic;
    // Set before the playing scene's frame is created below, so that the host has a cinematic to
    // give it.
    g_sceneCinematic = &cinematic;
    const std::vector<uint8_t> image = b.Write();
    ASSERT_TRUE(cinematic.LoadFromImage(image.data(), static_cast<uint32_t>(image.size())));
    // Nothing here calls Play: two updates without elapsed time are enough to bring the loaded
    // scene to the playing state.
    CinemaFrame(0);
    CinemaFrame(0);
    Cinema::CScene* scene = cinematic.GetScene();
    ASSERT_EQ(scene->GetState(), Cinema::SCENE_STATE_PLAYING);  // played once ready

    // The frame is created over a scene that already plays. It registers itself with the
    // cinematic, which the listener count of 1 shows.
    const uint32_t frame = FrameCreate(m_parent, 0, 10, ScnCinemaPlayProc, nullptr);
    ASSERT_NE(FrameGetChild(frame, SCN_CINEMA_CHILD_CORNER), 0u);
    EXPECT_EQ(cinematic.GetListenerCount(), 1u);
    // No update runs between the pause and the check, so the continue button has to appear within
    // the Pause call itself. In the same way it has to be gone as soon as its press has been
    // handled.
    scene->GetCurrentSequence()->Pause();
    ASSERT_NE(FrameGetChild(frame, SCN_CINEMA_CHILD_CONTINUE), 0u);
    Press(frame, SCN_CINEMA_CHILD_CONTINUE);
    EXPECT_EQ(FrameGetChild(frame, SCN_CINEMA_CHILD_CONTINUE), 0u);

    Press(frame, SCN_CINEMA_CHILD_CORNER);
    // The stop may take several frames to finish. The limit of ten frames, one second in all,
    // makes a scene that does not end fail the check below instead of looping forever.
    for (int i = 0; i < 10 && scene->GetState() != Cinema::SCENE_STATE_FINISHED; ++i)
        CinemaFrame(100);
    EXPECT_EQ(scene->GetState(), Cinema::SCENE_STATE_FINISHED);
    EXPECT_EQ(cinematic.GetListenerCount(), 0u);  // the playing scene let go
    // The frame goes first, then the cinematic it was showing, then the host's pointer to it.
    FrameDestroy(frame);
    cinematic.Release();
    g_sceneCinematic = nullptr;
}

// Four bytes that are no scene are refused by the load. The update and the release after it carry
// no expectation of their own; they run to exercise a cinematic whose load was refused.
TEST_F(ScnCinemaSceneTest, ASceneThatCannotLoadEndsTheCinematicAtOnce) {
    CScnSceneCinematic cinematic;
    const uint8_t junk[4] = {1, 2, 3, 4};
    EXPECT_FALSE(cinematic.LoadFromImage(junk, sizeof junk));
    CinemaFrame(0);
    cinematic.Release();
}

// Reads the whole file in binary mode, so no byte is translated. A file that cannot be opened
// gives an empty string and no error, so the caller has to notice it from the contents.
std::string CinemaFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// vl2-cinegen's files read back: each file's sequence by name (every
// profession's among them), the actors the character screens' sequences
// stage and the commands that ask for them again (the select background
// then shows the host's model of the race slot it asks for), the
// cinematic's text; the cinematic then plays in the playing scene with its
// corner button and ends by itself.
TEST_F(ScnCinemaSceneTest, TheGeneratedFilesHoldTheirSequencesAndTheCinematicPlaysToItsEnd) {
    CTestTempFolder folder;
    // The tool's own output is discarded and the shell echoes its exit status, so the text
    // compared is that status alone.
    ASSERT_EQ(TestCommandOutput(std::string(VL_CINEGEN_TOOL) + " " + folder.Path() + " >/dev/null 2>&1; echo $?"),
              "0");
    struct Expected {
        uint32_t fileId;
        std::vector<uint64_t> sequences;
        float length;
        uint32_t texts;
    };
    std::vector<Expected> files = {
        {SCN_CINEMA_FILE_CHAR_SELECT, {SCN_CINEMA_SEQ_CHAR_SELECT}, 3600, 0},
        {SCN_CINEMA_FILE_CREATE_BASE, {SCN_CINEMA_SEQ_CREATE_BASE}, 3600, 0},
        {SCN_CINEMA_FILE_CREATE_PROFESSION_8_FESTIVAL, {SCN_CINEMA_SEQ_CREATE_PROFESSION}, 3600, 0},
        {SCN_CINEMA_FILE_CINEMATIC, {SCN_CINEMA_SEQ_CINEMATIC}, 4, 1},
    };
    // A zero in the table means that the slot has no file of its own, so it is skipped.
    for (uint32_t file : SCN_CINEMA_FILE_CREATE_PROFESSION)
        if (file)
            files.push_back({file, {SCN_CINEMA_SEQ_CREATE_PROFESSION}, 3600, 0});
    std::string cinematicBytes, selectBytes;
    for (const Expected& file : files) {
        SCOPED_TRACE(file.fileId);
        const std::string bytes = CinemaFileBytes(folder.Path() + "/content/" + std::to_string(file.fileId));
        IPackFile* pack = nullptr;
        // The scene data is read only until CinSceneClose is called on the pack at the end of the
        // pass, and the bytes it was opened from stay alive until then.
        const CinSceneData* scene = CinSceneOpen(static_cast<uint32_t>(bytes.size()), bytes.data(), &pack);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->sequenceCount, file.sequences.size());
        for (uint32_t i = 0; i < scene->sequenceCount; ++i) {
            EXPECT_EQ(scene->sequence[i].name, file.sequences[i]);
            EXPECT_EQ(scene->sequence[i].length, file.length);
            EXPECT_GE(scene->sequence[i].trackGroupCount, 1u);
        }
        // This one must stop the test on a mismatch, since the first text resource is read next.
        ASSERT_EQ(scene->resources.textResourceCount, file.texts);
        if (file.texts) {
            EXPECT_EQ(TestText(scene->resources.textResource[0].textEntry[0].text), u"Vorlane");
        }
        // The staged actors and the commands that ask for them again.
        std::vector<uint64_t> actors, wanted;
        std::vector<const char*> commands;
        // The creation base and the cinematic match neither branch. Their lists stay empty, so the
        // checks below demand that they stage no such actor and hold no script.
        if (file.fileId == SCN_CINEMA_FILE_CHAR_SELECT) {
            wanted.assign(SCN_CINEMA_ACTOR_SELECT_RACE, SCN_CINEMA_ACTOR_SELECT_RACE + SCN_CINEMA_RACE_SLOTS);
            commands = {"QueryModel"};
        } else if (file.sequences[0] == SCN_CINEMA_SEQ_CREATE_PROFESSION) {
            wanted = {SCN_CINEMA_ACTOR_CREATE_DOLL, SCN_CINEMA_ACTOR_CREATE_PET};
            commands = {"DollChanged", "QueryPet"};
        }
        const CinSequenceData& sequence = scene->sequence[0];
        // Gathers the actors in the order of the track groups, so the comparison below fixes their
        // order as well as their values.
        for (uint32_t g = 0; g < sequence.trackGroupCount; ++g)
            for (uint32_t p = 0; p < sequence.trackGroup[g].propCount; ++p)
                if (sequence.trackGroup[g].type == Cinema::CONTENT_MODEL && sequence.trackGroup[g].prop[p].type == 52)
                    actors.push_back(sequence.trackGroup[g].prop[p].value);
        EXPECT_EQ(actors, wanted);
        // The count rules out extra scripts and the lookups by name rule out missing ones;
        // together they pin the exact set.
        EXPECT_EQ(scene->resources.scriptCount, commands.size());
        for (const char* command : commands)
            EXPECT_NE(CinSceneFindScript(scene->resources, Token64(command).Bits()), nullptr) << command;
        CinSceneClose(pack);
        // These two images are kept because the second half of the test plays them from memory.
        if (file.fileId == SCN_CINEMA_FILE_CINEMATIC)
            cinematicBytes = bytes;
        if (file.fileId == SCN_CINEMA_FILE_CHAR_SELECT)
            selectBytes = bytes;
    }

    // The select background shows the host's model of the race slot it
    // asks for, once "QueryModel" has it ask again.
    struct Host final : Cinema::ISceneNotify {
        // Only the address of this member matters: it stands as the model and is compared as a
        // pointer.
        int model = 0;
        bool answer = false;
        // Refuses every actor until the test sets the answer flag, and afterwards gives a model
        // only for race slot 3. A model that turns up can therefore only come from that slot's
        // request.
        bool QueryActorModel(Cinema::CScene*, uint64_t actor, void** out, float* scale) override {
            if (!answer || actor != SCN_CINEMA_ACTOR_SELECT_RACE[3])
                return false;
            *out = &model;
            *scale = 1;
            return true;
        }
    } host;
    Cinema::CScene* select = Cinema::CinemaContextGet()->LoadSceneFromImage(
        selectBytes.data(), static_cast<uint32_t>(selectBytes.size()), &host);
    CinemaFrame(0);
    // A scene loaded straight from the context is started by hand here, unlike the one inside
    // CScnSceneCinematic.
    select->Play(0);
    CinemaFrame(0);
    ASSERT_EQ(select->GetState(), Cinema::SCENE_STATE_PLAYING);
    // The cast gives null both when the content is missing and when it is not a model, so one
    // check covers both.
    const auto* shown = dynamic_cast<const Cinema::CModel*>(select->GetCurrentSequence()->FindContent(0xA3));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetModel(), nullptr);
    // The flag is set before the command goes out, because the command is what makes the sequence
    // ask again after the refusal. The model is then expected after one more update.
    host.answer = true;
    EXPECT_TRUE(select->SendCommand(Token64("QueryModel").Bits(), 0));
    CinemaFrame(16);
    EXPECT_EQ(shown->GetModel(), &host.model);
    // The scene was given a pointer to the local host, so it is released while the host still
    // exists.
    select->Stop();
    select->Release();

    CScnSceneCinematic cinematic;
    g_sceneCinematic = &cinematic;
    ASSERT_TRUE(cinematic.LoadFromImage(cinematicBytes.data(), static_cast<uint32_t>(cinematicBytes.size())));
    CinemaFrame(0);
    CinemaFrame(0);
    Cinema::CScene* scene = cinematic.GetScene();
    ASSERT_EQ(scene->GetState(), Cinema::SCENE_STATE_PLAYING);
    const uint32_t frame = FrameCreate(m_parent, 0, 10, ScnCinemaPlayProc, nullptr);
    EXPECT_NE(FrameGetChild(frame, SCN_CINEMA_CHILD_CORNER), 0u);
    // The cinematic's length is 4 and 60 frames of 100 ms make 6 seconds, so it can reach its end
    // with no button pressed, and a scene that hangs still leaves the loop.
    for (int i = 0; i < 60 && scene->GetState() != Cinema::SCENE_STATE_FINISHED; ++i)
        CinemaFrame(100);
    EXPECT_EQ(scene->GetState(), Cinema::SCENE_STATE_FINISHED);
    // The frame still exists here, so the listener was removed by the scene's end and not by the
    // frame's destruction.
    EXPECT_EQ(cinematic.GetListenerCount(), 0u);
    FrameDestroy(frame);
    cinematic.Release();
    g_sceneCinematic = nullptr;
}

// The character-create loading screen loads the creation's sequences (here
// vl2-cinegen's files from a folder): the view hears once that all have
// loaded, every profession has its sequence, and profession 8's comes from
// the festival's file when the flag is set. A sequence file that is missing
// keeps the set from being complete.
std::string g_sequenceFolder;
// Read by the host's lambda, so each case sets it before creating its loading screen.
bool g_festival = false;
// A count and not a flag, so that being told twice shows up as 2. It is reset for each case.
unsigned g_loadedTold = 0;

TEST_F(ScnCinemaSceneTest, TheCharacterCreateLoadingScreenLoadsEverySequenceAndTellsOnce) {
    TestPlatformStartup();
    // Here the sequences are read from files through the host's paths, not from images in memory
    // as in the tests above.
    FileStartup();
    CTestTempFolder folder;
    ASSERT_EQ(TestCommandOutput(std::string(VL_CINEGEN_TOOL) + " " + folder.Path() + " >/dev/null 2>&1; echo $?"),
              "0");
    g_sequenceFolder = folder.Path() + "/content/";
    ScnCharCreateSequenceHost host = {};
    host.festival = [] { return g_festival; };
    host.loaded = [] { ++g_loadedTold; };
    host.filePath = [](uint32_t fileId, char16_t* path, unsigned chars) {
        CinTest::FileIdPathIn(g_sequenceFolder, fileId, path, chars);
    };
    ScnCharCreateSequenceSetHost(host);
    // The order of the cases matters, because the file removed in the second stays gone for the
    // third. With the flag set its absence does no harm, which shows that the festival's file is
    // used; with the flag clear the same absence leaves the set incomplete.
    const struct {
        const char* what;
        bool festival;
        bool removeProfession8;
        bool told;
    } cases[] = {
        {"every file", false, false, true},
        {"the festival's file", true, true, true},
        {"profession 8's file missing", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that is already gone only returns false, so the third case may repeat
        // it.
        if (c.removeProfession8)
            std::filesystem::remove(g_sequenceFolder + std::to_string(SCN_CINEMA_FILE_CREATE_PROFESSION[8]));
        g_festival = c.festival;
        g_loadedTold = 0;
        const uint32_t frame = FrameCreate(m_parent, 0, 10, ScnCinemaCharCreateLoadProc, nullptr);
        // Reading files takes real time, which the fake clock does not give, hence the short sleep
        // in each round. The case that is never told runs through all 200 rounds before its result
        // is checked.
        for (int i = 0; i < 200 && !g_loadedTold; ++i) {
            CinemaFrame(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more update after the view was told, so that a repeated call would be counted.
        CinemaFrame(10);
        EXPECT_EQ(g_loadedTold, c.told ? 1u : 0u);
        EXPECT_EQ(CharCreateSequencesLoaded(), c.told);
        // This holds in all three cases, even with a file missing: a slot that has a sequence
        // object is no proof that it loaded, and only CharCreateSequencesLoaded tells that. Slot
        // 10 has none.
        for (unsigned slot = 0; slot < SCN_CINEMA_PROFESSION_SLOTS; ++slot)
            EXPECT_EQ(CharCreateSequence(slot) != nullptr, slot != 10) << slot;
        FrameDestroy(frame);
        // The sequences have a release of their own apart from the frame. It empties the slots, so
        // the next case starts with none left from this one.
        CharCreateReleaseSequences();
        EXPECT_EQ(CharCreateSequence(0), nullptr);
    }
    // Takes the lambdas away again, since they read a folder path that belongs to this test.
    ScnCharCreateSequenceSetHost({});
}

}  // namespace
