// The model inspector: one copy per change of the hovered model, the
// description's forms, appending with the modifier keys, and releasing the
// binding.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Services/Clipboard/Clipboard.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Scenes/Gameplay/GpDebugProp.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Drives CGpDebugProp with press and release notices and Update ticks against a fake environment
// whose pick results the tests set directly, then reads the outcome from the clipboard, the posted
// chat channels and the hold count kept for each model. The camera ray is fixed and collision and
// map models never hit, so only the prop and agent fields decide what is hovered.
class CFakeDebugPropEnv final : public IGpDebugPropEnv {
public:
    bool CameraRay(float, float, Coord3f* origin, Coord3f* direction) override {
        *origin = {0, 0, 0};
        *direction = {1, 0, 0};
        return true;
    }
    bool CollideFirst(const Coord3f&, const Coord3f&, float, uint32_t, float*) override { return false; }
    // Model 0 means nothing was hit; the hit is copied out even then, so only the return value
    // tells.
    bool PickProp(const Coord3f&, const Coord3f&, float, bool, GpPickHit* out) override {
        *out = prop;
        return prop.model != 0;
    }
    bool PickMapModel(const Coord3f&, const Coord3f&, float, GpPickHit*) override { return false; }
    // The range is an exclusive bound: an agent at distance 10 is found for a range of 50, but not
    // for a range of 10.
    bool PickAgent(const Coord3f&, const Coord3f&, float range, GpPickHit* out) override {
        if (!agent.model || agent.distance >= range)
            return false;
        *out = agent;
        return true;
    }
    // Holds minus releases, so a balanced model reads 0 and a missed or doubled release leaves
    // another number.
    void HoldModel(uint64_t model, bool hold) override { held[model] += hold ? 1 : -1; }
    void ModelFileName(uint64_t model, TArray<char16_t>* name) override {
        for (const char16_t c : names[model])
            name->Add(c);
    }
    uint32_t ProgramId() override { return 0; }
    bool KeyDown(uint32_t key) override { return key == heldKey; }
    void PostChat(uint32_t channel, const char16_t*) override { chats.push_back(channel); }

    GpPickHit prop, agent;
    std::map<uint64_t, std::u16string> names;
    std::map<uint64_t, int> held;
    uint32_t heldKey = 999;
    std::vector<uint32_t> chats;
};

class GpDebugPropTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        ClipboardSetText(u"");
        m_env.names[1] = u"Props/Rock.mdl";
        m_env.names[2] = u"Props/Tree.mdl";
        m_part.Create(GpFrameRanges{m_parent, 0, 0, 0, 0, 0, 0});
    }
    void Press() { m_part.Notify(GpPartNotice{GP_DEBUG_PROP_NOTICE_PRESSED, GP_DEBUG_PROP_ACTION, 0, nullptr}); }
    void Release() { m_part.Notify(GpPartNotice{GP_DEBUG_PROP_NOTICE_RELEASED, GP_DEBUG_PROP_ACTION, 0, nullptr}); }
    static std::u16string Clipboard() {
        TArray<char16_t> text;
        ClipboardGetText(4096, &text);
        // Only a start pointer is passed, so the string runs to the first zero character and
        // relies on the clipboard text being terminated.
        return std::u16string(text.begin());
    }
    CFakeDebugPropEnv m_env;
    // Declared after m_env because it keeps a pointer to it: the fake is built first and destroyed
    // last.
    CGpDebugProp m_part{&m_env};
};

TEST_F(GpDebugPropTest, CopiesOncePerChangeOfTheHoveredModel) {
    // The press posts nothing here, but the binding stays held, so the later updates can pick up
    // the prop.
    Press();  // empty sky
    EXPECT_TRUE(m_env.chats.empty());
    m_env.prop = GpPickHit{1, 50, 42};
    m_part.Update(0.1f);
    // The second update sees the same model, so there is still one post and one hold.
    m_part.Update(0.1f);
    EXPECT_EQ(Clipboard(), u"Props/Rock.mdl\r\nPropId 42");
    EXPECT_EQ(m_env.chats, (std::vector<uint32_t>{GP_DEBUG_PROP_CHAT_CHANNEL}));
    EXPECT_EQ(m_env.held[1], 1);

    // A nearer agent replaces the prop.
    m_env.agent = GpPickHit{2, 10, 0};
    // The agent at 10 beats the prop at 50; its id is 0, and the text then has no PropId line.
    m_part.Update(0.1f);
    EXPECT_EQ(Clipboard(), u"Props/Tree.mdl");
    EXPECT_EQ(m_env.held[1], 0);

    Release();
    EXPECT_EQ(m_env.held[2], 0);
    m_part.Update(0.1f);
    EXPECT_EQ(m_env.chats.size(), 2u);
    // Releasing forgets the last model, so pressing again over an unchanged one makes the third
    // post.
    Press();  // the same model once more
    EXPECT_EQ(m_env.chats.size(), 3u);
}

TEST_F(GpDebugPropTest, TheModifierKeysAppendToTheClipboard) {
    ClipboardSetText(u"before");
    m_env.heldKey = GP_DEBUG_PROP_KEY_B;
    m_env.prop = GpPickHit{1, 50, 0};
    Press();
    EXPECT_EQ(Clipboard(), u"before\r\nProps/Rock.mdl");
}

TEST_F(GpDebugPropTest, AFileIdWithoutANameIsDescribedByItsNumber) {
    char16_t path[FILE_ID_PATH_CHARS];
    // The id is encoded as a path and used as the model's name, so Describe has to turn it back
    // into the number, printed in lower-case hex.
    FileConvertIdToPath(0x2FF42, 0, path);
    m_env.names[3] = path;
    TArray<char16_t> text;
    m_part.Describe(3, 0, &text);
    EXPECT_EQ(std::u16string(text.begin()), u"File ID 0x2ff42");
}

}  // namespace
