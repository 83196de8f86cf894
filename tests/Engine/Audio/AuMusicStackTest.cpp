// The music stack over playlist instances of the test's own that record what
// the stack asks of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Audio/AuMusicStack.h"
#include "tests/Engine/Audio/AuFrameClock.h"

namespace {

// Shared by all fake playlists, so calls made on different instances land in one list in the order
// they happened. SetUp points it at the fixture's m_log, which has to be done before a fake logs
// anything.
std::vector<std::string>* s_log = nullptr;

// Its state changes in Start, in FadeOut or when a test writes it directly. Update does nothing,
// so the passing of frames alone never moves a fake on. Logged calls read "name:what", such as
// "calm:start".
class FakePlaylist final : public IAuMusicInstance {
public:
    FakePlaylist(Token64 name, bool scriptMade, uint32_t flags) : m_name(name), m_script(scriptMade), m_flags(flags) {}
    void Start() override {
        state = 4;
        Log("start");
    }
    void Update() override {}
    void FadeOut() override {
        // A fade takes no time here: any state but 0 drops straight to 1, where IsActive turns
        // false and a playlist made from data reports IsDone.
        if (state != 0)
            state = 1;
        Log("fade");
    }
    void ReleasePlayers(bool keep) override { Log(keep ? "keep" : "release"); }
    void RecreatePlayer() override { Log("recreate"); }
    // The object is only marked. Factory::made still owns it, so pointers held by a test stay
    // valid, and Factory::Find passes over it.
    void Destroy() override {
        Log("destroy");
        destroyed = true;
    }
    void Skip() override { Log("skip"); }
    void ResetIteration(bool force) override { Log(force ? "reset!" : "reset"); }
    void SetHeld(bool h) override { held = h; }
    Token64 GetName() const override { return m_name; }
    bool IsScriptMade() const override { return m_script; }
    bool IsActive() const override { return state != 0 && state != 1; }
    bool IsAudible() const override { return state == 4; }
    bool IsWaiting() const override { return state == 3 || state == 5; }
    bool HasIntervalSilence() const override { return !m_script && intervalSilence; }
    // False only for a data playlist in state 4 with neither of the low two flag bits. A playing
    // "calm" with flags 0 gives false, while "battle" with flags 2 gives true.
    bool KeepsPlaying() const override { return state != 4 || m_script || (m_flags & 3); }
    bool IsInterrupting() const override { return m_script || (m_flags & 2); }
    bool EndsOnItsOwn() const override { return !m_script && (m_flags & 4); }
    // A script-made playlist never reports itself done, so it has to go by another way, the
    // removal of its request.
    bool IsDone() const override { return !m_script && state <= 1; }
    bool IsBusy() const override { return false; }

    // Starts out inactive: until Start sets 4, a data playlist already counts as done.
    int state = 1;
    bool held = false;
    bool destroyed = false;
    bool intervalSilence = false;

private:
    void Log(const char* what) {
        char name[16];
        Token64::ToString(name, 16, m_name);
        s_log->push_back(std::string(name) + ":" + what);
    }
    Token64 m_name;
    bool m_script;
    uint32_t m_flags;
};

// Owns what it makes and hands out raw pointers. The unique_ptrs keep each fake at a fixed address
// when the vector grows.
class Factory final : public IAuMusicFactory {
public:
    // The script pointer is ignored; only the name and the script-made mark reach the fake.
    IAuMusicInstance* CreateFromScript(Audio::CScript*, Token64 name) override { return Make(name, true, 0); }
    IAuMusicInstance* CreateFromData(const MusicPlaylistData* data) override { return Make(data->name, false, data->flags); }
    FakePlaylist* Make(Token64 name, bool script, uint32_t flags) {
        made.push_back(std::make_unique<FakePlaylist>(name, script, flags));
        // Copied when the fake is made, so a test has to set silence before the stack asks for the
        // instance.
        made.back()->intervalSilence = silence;
        return made.back().get();
    }
    FakePlaylist* Find(const char* name) {
        for (auto& p : made)
            if (p->GetName() == Token64(name) && !p->destroyed)
                return p.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<FakePlaylist>> made;
    bool silence = false;
};

class AuMusicStackTest : public testing::Test {
protected:
    void SetUp() override {
        s_log = &m_log;
        m_clock.Start();
        const char* names[] = {"battle", "calm", "town"};  // sorted by token value below
        for (const char* n : names) {
            MusicPlaylistData d{};
            d.name = Token64(n);
            m_data.push_back(d);
        }
        std::sort(m_data.begin(), m_data.end(), [](auto& a, auto& b) { return a.name.Bits() < b.name.Bits(); });
        // The sort goes by token bits, not by spelling, so the index of "battle" is not known here
        // and it is looked up by name.
        for (auto& d : m_data)
            if (d.name == Token64("battle"))
                d.flags = 2;  // interrupts
        m_settings = AudioSettingsData{};
        // Points into m_data's storage, so m_data must not grow after this.
        m_settings.musicPlaylist = {static_cast<uint32_t>(m_data.size()), m_data.data()};
        MusicSetFactory(&m_factory);
        MusicSetSettings(&m_settings);
    }
    void TearDown() override {
        // The stack is emptied while the settings and the factory are still in place, and only
        // then are they taken away.
        MusicClear();
        MusicSetSettings(nullptr);
        MusicSetFactory(nullptr);
        m_clock.Stop();
    }
    void Frame() {
        // The clock moves first, so that MusicUpdate sees the new time.
        m_clock.Frame(50);
        MusicUpdate();
    }

    AuTest::FrameClock m_clock;
    std::vector<std::string> m_log;
    std::vector<MusicPlaylistData> m_data;
    AudioSettingsData m_settings;
    Factory m_factory;
};

TEST_F(AuMusicStackTest, TheLowestPriorityPlaysAndTheNextStartsWhenItGoes) {
    // The last value is the priority, and the lowest wins: "town" with 2 goes before "calm" with
    // 5. The duplicate "calm" asks for 1 and would win if it were taken, so "town" playing shows
    // that it did not raise the first request.
    MusicTracker a{Token64("calm"), 0, 5}, b{Token64("town"), 0, 2}, again{Token64("calm"), 0, 1};
    MusicStackInsert(&a, nullptr);
    MusicStackInsert(&b, nullptr);
    MusicStackInsert(&again, nullptr);  // the name is already requested: nothing
    EXPECT_FALSE(again.linked);
    EXPECT_EQ(MusicTrackerCount(), 2u);
    Frame();
    EXPECT_EQ(MusicGetCue(), Token64("town"));
    EXPECT_TRUE(MusicIsAudible());
    MusicStackStop(&b);
    EXPECT_EQ(m_factory.Find("town")->state, 1);
    // Cleared so that the comparison below covers one frame alone, including the order: the old
    // players are released before the next playlist starts.
    m_log.clear();
    Frame();  // the faded playlist is done: its players go, and the next starts
    EXPECT_EQ(MusicGetCue(), Token64("calm"));
    // "town" had already ended when "calm" took over, so it is not kept as the previous one. A
    // change away from an active playlist does record it, as the silence test shows.
    EXPECT_EQ(MusicGetPrevious(), TOKEN64_INVALID);
    EXPECT_EQ(m_log, (std::vector<std::string>{"town:release", "calm:start"}));
}

TEST_F(AuMusicStackTest, UnknownNamesAndRandomRequests) {
    MusicTracker unknown{Token64("opera"), 0, 0};
    MusicStackInsert(&unknown, nullptr);
    EXPECT_FALSE(unknown.linked);
    EXPECT_EQ(MusicTrackerCount(), 0u);

    // A fixed seed makes the pick repeatable, but the checks below hold whichever of the three
    // playlists comes out.
    AuRandomSeed(7);
    MusicTracker random{TOKEN64_INVALID, MUSIC_TRACKER_HOLD, 0};
    MusicStackInsert(&random, nullptr);
    ASSERT_TRUE(random.linked);
    EXPECT_NE(random.name, TOKEN64_INVALID);  // renamed to the pick
    ASSERT_NE(MusicFindPlaylist(random.name), nullptr);
    EXPECT_TRUE(static_cast<FakePlaylist*>(MusicFindPlaylist(random.name))->held);
    // The invalid name also stops a request that now carries the name of its pick.
    MusicStop(TOKEN64_INVALID);
    EXPECT_EQ(MusicTrackerCount(), 0u);

    // Settings without playlists: a random request makes nothing.
    AudioSettingsData empty{};
    MusicSetSettings(&empty);
    MusicTracker none{TOKEN64_INVALID, 0, 0};
    MusicStackInsert(&none, nullptr);
    EXPECT_FALSE(none.linked);
    // The empty settings are a local of this test, so the stack must not be left pointing at them.
    MusicSetSettings(&m_settings);
}

TEST_F(AuMusicStackTest, AChangeWaitsForTheRefreshAndASilence) {
    // Makes "calm" report an interval silence, which is what lets it hold back "town" although 1
    // beats 5. Two things must then come together: a refresh, and a playlist that is between
    // pieces.
    m_factory.silence = true;
    MusicTracker calm{Token64("calm"), 0, 5};
    MusicStackInsert(&calm, nullptr);
    Frame();
    ASSERT_EQ(MusicGetCue(), Token64("calm"));
    MusicTracker town{Token64("town"), 0, 1};
    MusicStackInsert(&town, nullptr);
    Frame();
    EXPECT_EQ(MusicGetCue(), Token64("calm"));  // waits: no refresh
    MusicRefresh();
    Frame();
    EXPECT_EQ(MusicGetCue(), Token64("calm"));  // waits: still in a piece
    // Nothing else would bring the fake here, as its Update is empty. State 5 makes IsWaiting
    // true.
    m_factory.Find("calm")->state = 5;  // between pieces: the change goes ahead
    Frame();
    EXPECT_EQ(MusicGetCue(), Token64("town"));
    EXPECT_EQ(MusicGetPrevious(), Token64("calm"));

    // An interrupting playlist does not wait.
    MusicTracker battle{Token64("battle"), 0, 0};
    // Flags 2 make IsInterrupting true, so one frame is enough even though "town" is in state 4,
    // in the middle of a piece.
    MusicStackInsert(&battle, nullptr);
    Frame();
    EXPECT_EQ(MusicGetCue(), Token64("battle"));
    // The trackers live on this frame: the stack lets go of them first.
    MusicClear();
}

TEST_F(AuMusicStackTest, ScriptPlaylistsGoWithTheirRequestAndSkipReachesTheCurrent) {
    MusicTracker scripted{Token64("theme"), 0, 0};
    // The pointer only marks the request as a script's. The factory never looks at it, so any
    // address that is not null will do.
    MusicStackInsert(&scripted, reinterpret_cast<Audio::CScript*>(&m_factory));
    Frame();
    EXPECT_EQ(MusicGetCue(), Token64("theme"));
    MusicSkip(Token64("calm"));  // not current: nothing
    // The invalid name stands for whatever is current, so this skip does reach "theme".
    MusicSkip(TOKEN64_INVALID);
    EXPECT_EQ(m_log.back(), "theme:skip");
    // The script's playlist is destroyed within this call, with no fade and no frame in between.
    MusicTrackerRemove(&scripted);
    EXPECT_EQ(MusicGetCue(), TOKEN64_INVALID);
    EXPECT_EQ(MusicFindPlaylist(Token64("theme")), nullptr);
    EXPECT_EQ(m_log.back(), "theme:destroy");

    MusicTracker held{Token64("calm"), MUSIC_TRACKER_HOLD, 0};
    MusicTracker plain{Token64("calm"), 0, 0};
    MusicStackInsert(&plain, nullptr);
    // Ends the request but not the instance, so the next request for "calm" finds it still there
    // and resets it instead of making a new one.
    MusicStackStop(&plain);
    MusicStackInsert(&held, nullptr);  // the instance is kept: forced reset, held
    EXPECT_EQ(m_log.back(), "calm:reset!");
    EXPECT_TRUE(m_factory.Find("calm")->held);
    MusicClear();
}

// The invalid name means no condition and holds as long as there are settings. A named condition
// with nothing to answer it is false.
TEST_F(AuMusicStackTest, ConditionsWithoutAMachineOrName) {
    EXPECT_TRUE(MusicConditionIsTrue(TOKEN64_INVALID));
    EXPECT_FALSE(MusicConditionIsTrue(Token64("night")));
    MusicSetSettings(nullptr);
    EXPECT_FALSE(MusicConditionIsTrue(TOKEN64_INVALID));
}

}  // namespace
