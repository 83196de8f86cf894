// The world-map managers' maps of a map cinematic: each map prepared once
// until the cinematic releases them; a stopped manager shows no prompt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Ui/Services/WorldMapManagers/WorldMapManagers.h"
#include "tests/Support/TestLines.h"

namespace {

using Ui::WorldMapManagers::CWorldMapManagers;

// Keeps the calls as text in the order they came, and marks a text only when the pointer is not
// null, so one comparison checks calls, order and arguments.
class CPromptLines final : public Ui::WorldMapManagers::IPromptNotify, public CTestLines {
public:
    void OnShowPrompt(uint32_t rawCode, const char16_t* text) override {
        lines.push_back("show " + std::to_string(rawCode) + (text ? " text" : ""));
    }
    void PromptAnswered(uint32_t rawCode, bool refused) override {
        lines.push_back("answer " + std::to_string(rawCode) + (refused ? " refused" : " accepted"));
    }
};

TEST(WorldMapManagers, ACinematicsMapsArePreparedOnceUntilItReleasesThem) {
    CWorldMapManagers managers;
    managers.StartUp();
    // The repeated 15 and the 27 that both lists share add nothing, so five ids leave three, 15,
    // 27 and 30, in the order they were first asked for.
    const uint32_t first[] = {15, 27, 15};
    const uint32_t second[] = {27, 30};
    managers.PrepareMaps(first, 3);
    managers.PrepareMaps(second, 2);
    // A null list adds nothing, whatever count comes with it.
    managers.PrepareMaps(nullptr, 4);
    ASSERT_EQ(managers.GetPreparedMaps().Count(), 3u);
    EXPECT_EQ(managers.GetPreparedMaps()[2], 30u);
    managers.ReleaseCinematicSectors();
    EXPECT_EQ(managers.GetPreparedMaps().Count(), 0u);
    managers.PrepareMaps(second, 2);
    managers.ShutDown();
    EXPECT_EQ(managers.GetPreparedMaps().Count(), 0u) << "the stop forgets them too";
}

TEST(WorldMapManagers, PromptsGoToTheirListenersOnlyWhileStarted) {
    CWorldMapManagers managers;
    CPromptLines lines;
    managers.AddPromptNotify(&lines);
    managers.AddPromptNotify(&lines);  // once
    // This refusal must leave no line: the list taken below begins with the prompt asked after the
    // start.
    EXPECT_FALSE(managers.AskPrompt(1, nullptr));
    managers.StartUp();
    EXPECT_TRUE(managers.AskPrompt(1, u"Leave?"));
    managers.OnPromptAnswer(1, false);
    EXPECT_EQ(lines.Take(), (std::vector<std::string>{"show 1 text", "answer 1 accepted"}));
    managers.RemovePromptNotify(&lines);
    EXPECT_FALSE(managers.AskPrompt(2, nullptr)) << "nobody shows prompts";
    // Both start as the opposite of what is expected, so the checks fail unless they are written.
    // The answer to prompt 1 outlives the listener and the refused prompt 2.
    uint32_t code = 0;
    bool refused = true;
    ASSERT_TRUE(managers.GetLastAnswer(&code, &refused));
    EXPECT_EQ(code, 1u);
    EXPECT_FALSE(refused);
}

}  // namespace
