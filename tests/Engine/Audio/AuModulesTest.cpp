// The whole engine on its own thread with the settings, cache, banks,
// categories, mixer and music modules plugged in: a settings file given as
// bytes configures them, and the game side sees the result.

#include <gtest/gtest.h>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuModules.h"
#include "tests/Engine/Audio/AuFakes.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuScriptBuilder.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Support/TestPlatform.h"

namespace {

class AuModulesTest : public AuTest::EngineFixture {
protected:
    void TearDown() override {
        AudioContext().ClearSettingsBytes();  // the context is the process's: later tests read paths
        Audio::AudioSetUnitScale(1.0f);        // and place emitters in the engine's units
        EngineFixture::TearDown();
    }
};

TEST_F(AuModulesTest, SettingsBytesReachTheModulesThroughTheAudioThread) {
    AuTest::MemoryAssets assets;
    std::vector<std::vector<std::u16string>> rows(6, std::vector<std::u16string>{u"Audio\\a.bnk"});
    rows[4].clear();  // language 4 has no banks
    assets.Put(u"Audio\\Banks.idx", AuTest::WriteBankIndex(rows));

    AuTest::SettingsBuilder builder;
    builder.AddBuss("master", nullptr);
    static AttenuationData attenuation{};
    builder.AddCategory("steps", "effects").attenuation = &attenuation;
    builder.AddCategory("song", "tunes");
    builder.AddSnapshot({Token64("normal"), 0, 0.0f, 0.0f, {AuTest::BussEntry("master", 1.0f)}, {}});
    AudioSettingsData settings = *builder.Build("normal");
    settings.bankIndexFileName = u"Audio\\Banks.idx";
    const std::vector<uint8_t> bytes = AuTest::WriteSettings(settings);

    AuModulesInstall();
    TArray<uint8_t> copy;
    copy.Assign(bytes.data(), static_cast<unsigned>(bytes.size()));
    AudioContext().SetSettingsBytes(copy);
    Start(nullptr, u"settings");  // the bytes win over the name
    EXPECT_EQ(AudioContext().GetLanguageMask(), 0x2Fu);
    TestWaitUntil([] {
        AudioContext().Update();
        return AudioContext().GetCategoryDistance(Token64("steps")) != 0.0f;
    });
    EXPECT_FLOAT_EQ(AudioContext().GetCategoryDistance(Token64("steps")), 100000.0f);
    EXPECT_FLOAT_EQ(AudioContext().GetDistanceScale(), 0.0254f);
    AudioContext().Shutdown();
    m_started = false;
}

// The scripts the settings name start with the engine and stay under their
// names: the game reaches them by those names as it does a script it played
// itself, and a name with no file or no script behind it leaves the rest
// playing.
TEST_F(AuModulesTest, TheSettingsScriptsStartWithTheEngineAndAnswerByTheirNames) {
    AuTest::MemoryAssets assets;
    const auto set = [](const char* name, float value) {
        return AuTest::Code().Float(value).Token(Token64(name)).Call(u"SetGlobalProperty").Bytes();
    };
    AuTest::ScriptBuilder front;
    front.Handler(Token64("begin"), set("frontstarted", 1.0f), AU_HANDLER_RUN_AT_START);
    front.Handler(Token64("hello"), set("fronthello", 2.0f));
    assets.Put(u"Script\\front.amx", front.Write());
    AuTest::SettingsBuilder builder;
    builder.AddBuss("master", nullptr);
    builder.AddSnapshot({Token64("normal"), 0, 0.0f, 0.0f, {AuTest::BussEntry("master", 1.0f)}, {}});
    AudioSettingsData settings = *builder.Build("normal");
    ScriptRefData scripts[] = {{Token64("front"), u"Script\\front.amx"},
                                     {Token64("lost"), u"Script\\none.amx"},
                                     {TOKEN64_INVALID, u"Script\\front.amx"},
                                     {Token64("nameless"), nullptr}};
    settings.scriptRef = {4, scripts};
    const std::vector<uint8_t> bytes = AuTest::WriteSettings(settings);
    TArray<uint8_t> copy;
    copy.Assign(bytes.data(), static_cast<unsigned>(bytes.size()));

    AuTest::ConsoleLines console;
    AuConsoleSetSink(&console);
    AuConsoleSetEnabled(true);
    AuModulesInstall();
    AudioContext().SetSettingsBytes(copy);
    Start(nullptr, u"settings");
    const auto ask = [&](const char16_t* name, const char16_t* answer) {
        return TestWaitUntil([&] {
            AudioContext().QueryGlobalProperty(name);
            // The engine's clock is the test's: each ask is a frame later.
            AuTest::FakeClockAdvance(25);
            AudioContext().Wake();
            AudioContext().Update();
            const std::vector<std::u16string> lines = console.Take();
            return !lines.empty() && lines.back() == answer;
        });
    };
    EXPECT_TRUE(ask(u"frontstarted", u"1.0000"));
    const Token64 hello("hello");
    AudioContext().SendScriptCue(Token64("front"), hello.Low(), hello.High(), 0.0f);
    EXPECT_TRUE(ask(u"fronthello", u"2.0000"));
    AuConsoleSetSink(nullptr);
    AuConsoleSetEnabled(false);
    AudioContext().Shutdown();
    m_started = false;
}

}  // namespace
