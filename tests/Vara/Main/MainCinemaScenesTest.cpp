// The client's cinematics through a real view context: a cinematic begun in
// the game loads on the story's loading view, the playing view follows once
// it plays and the game comes back at its end; one that cannot be loaded
// takes the same way back at once; one that waited out the game load plays
// once the view comes back by a cinematic's way. The "cinema" parameter
// names a file id or a file.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Cinematic/Cli/CinCliCinematic.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Main/MainCinemaScenes.h"
#include "Vara/Main/MainCinematic.h"
#include "Vara/Param/Param.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/View/ViewFixture.h"

namespace {

std::vector<std::string>* s_cinemaLines = nullptr;

class MainCinemaScenesTest : public ViewTest::CViewFixture {
protected:
    void SetUp() override {
        CViewFixture::SetUp();
        TestPlatformStartup();
        FileStartup();
        s_cinemaLines = &m_lines;
        // The cinematics play through the thread's cinematic context, as
        // in the client.
        m_cinematics = MemNew<CinematicClient::CContext>(MemCategoryGetVara(), MainCinematicHost());
        PropSet(PROP_SLOT_CINEMATIC_CLIENT, m_cinematics);
    }
    void TearDown() override {
        MainCinemaScenesStop();
        PropSet(PROP_SLOT_CINEMATIC_CLIENT, nullptr);
        MemDelete(m_cinematics);
        ParamSetString(PARAM_STRING_CINEMA, u"");
        s_cinemaLines = nullptr;
        CViewFixture::TearDown();
    }
    static void Line(const char* text) { s_cinemaLines->push_back(text); }
    // Frames of the view until it shows the view or the frames run out;
    // the file is read by the platform's workers meanwhile, and the scene's
    // clock moves with the frames.
    bool AdvanceUntil(View::CContext& view, uint32_t wanted, unsigned frames) {
        for (unsigned i = 0; i < frames && view.GetView() != wanted; ++i) {
            m_now += FileTime{100} * 10000;
            CFakeClock::SetFileTime(m_now);
            CFakeClock::AdvanceMs(100);
            view.Advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return view.GetView() == wanted;
    }
    bool Printed(const std::string& line) const {
        for (const std::string& l : m_lines)
            if (l == line)
                return true;
        return false;
    }
    std::vector<std::string> m_lines;
    CinematicClient::CContext* m_cinematics = nullptr;
    CFakeClock m_clock;
    FileTime m_now = TIME_FILETIME_2001;
};

TEST_F(MainCinemaScenesTest, ACinematicInTheGamePlaysOnItsViewsAndTheGameComesBackAtItsEnd) {
    CTestTempFolder folder;
    const std::string path = folder.Path() + "/story.cin";
    {
        CinTest::SceneBuilder b;
        b.Sequence(0x10, 0.5f);
        const std::vector<uint8_t> bytes = b.Write();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    std::u16string wide(path.begin(), path.end());
    ParamSetString(PARAM_STRING_CINEMA, wide.c_str());
    View::CContext& view = Make();
    view.SetView(View::VIEW_GAMEPLAY);
    MainCinemaScenesStart(nullptr, Line);
    view.BeginCinematic(0);
    EXPECT_EQ(view.GetView(), View::VIEW_VARA_CINEMA_STORY_LOAD);
    EXPECT_TRUE(Printed("Vl2: the cinematic loads from " + path)) << m_lines.size();
    ASSERT_TRUE(AdvanceUntil(view, View::VIEW_VARA_CINEMA_STORY, 500));
    ASSERT_TRUE(AdvanceUntil(view, View::VIEW_GAMEPLAY, 20));
    EXPECT_TRUE(Printed("Vl2: the cinematic ended"));
    EXPECT_FALSE(Printed("Vl2: the cinematic could not be loaded"));
}

TEST_F(MainCinemaScenesTest, ACinematicThatCannotBeLoadedTakesTheViewBackAtOnce) {
    CTestTempFolder folder;
    const std::string path = folder.Path() + "/missing.cin";
    std::u16string wide(path.begin(), path.end());
    ParamSetString(PARAM_STRING_CINEMA, wide.c_str());
    View::CContext& view = Make();
    view.SetView(View::VIEW_GAMEPLAY);
    MainCinemaScenesStart(nullptr, Line);
    view.BeginCinematic(0);
    EXPECT_TRUE(Printed("Vl2: the cinematic could not be loaded"));
    view.Advance(100);
    EXPECT_EQ(view.GetView(), View::VIEW_GAMEPLAY);
    EXPECT_TRUE(Printed("Vl2: the cinematic ended"));
}

// A cinematic the server starts during the game load waits, even once its
// scene is in; when the view comes into the game by the way back from a
// cinematic (no enter-game step), the cinematic context is told and the
// cinematic plays on the story's views.
TEST_F(MainCinemaScenesTest, ACinematicThatWaitedOutTheGameLoadPlaysWhenTheViewComesBackFromACinematic) {
    CTestTempFolder folder;
    const std::string path = folder.Path() + "/story.cin";
    {
        CinTest::SceneBuilder b;
        b.Sequence(0x10, 0.5f);
        const std::vector<uint8_t> bytes = b.Write();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    const std::u16string wide(path.begin(), path.end());
    View::CContext& view = Make();
    view.SetView(View::VIEW_VARA_LOAD);
    MainCinemaScenesStart(nullptr, Line);
    ASSERT_TRUE(m_cinematics->PlayFile(wide.c_str(), 0, 0.0f, 0, false, false));
    const CinematicClient::CCinematic* playing = m_cinematics->GetPlayingCinematic();
    ASSERT_NE(playing, nullptr);
    const auto ready = [playing] { return (playing->GetFlags() & CinematicClient::CCinematic::FLAG_READY) != 0; };
    for (unsigned i = 0; i < 100 && !ready(); ++i)
        AdvanceUntil(view, View::VIEWS, 1);
    ASSERT_TRUE(ready());
    EXPECT_NE(playing->GetFlags() & CinematicClient::CCinematic::FLAG_PENDING, 0u);
    EXPECT_EQ(view.GetView(), View::VIEW_VARA_LOAD);

    view.SetView(View::VIEW_GAMEPLAY);
    MainCinematicLife(nullptr, View::LIFE_CINEMATIC_END);
    EXPECT_EQ(playing->GetFlags() & CinematicClient::CCinematic::FLAG_PENDING, 0u);
    EXPECT_EQ(view.GetView(), View::VIEW_VARA_CINEMA_STORY_LOAD);
    ASSERT_TRUE(AdvanceUntil(view, View::VIEW_VARA_CINEMA_STORY, 100));
    ASSERT_TRUE(AdvanceUntil(view, View::VIEW_GAMEPLAY, 20));
    EXPECT_TRUE(Printed("Vl2: the cinematic ended"));
}

TEST(MainCinemaScenesFileNameTest, ADecimalFileIdIsItsArchivePathAndAnythingElseStandsAsItIs) {
    char16_t idPath[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(286872, 0, idPath);
    const struct {
        const char16_t* name;
        const char16_t* path;
    } cases[] = {
        {u"286872", idPath},
        {u"cinema/intro.cin", u"cinema/intro.cin"},
        {u"12x", u"12x"},
        {u"0", u"0"},
        {u"4294967295", u"4294967295"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        char16_t path[64];
        MainCinemaScenesFileName(c.name, path, 64);
        EXPECT_EQ(std::u16string(path), std::u16string(c.path)) << ViewTest::Narrow(c.name);
    }
}

}  // namespace
