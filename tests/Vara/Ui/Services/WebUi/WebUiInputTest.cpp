// The input module: a page's registered actions begin and end with the key
// the player bound to them, an unregistered held action ends at once, and
// every page hears the modifier keys change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleInput.h"
#include "Vara/World/Input/IbConst.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Ui/Services/WebUi/WebUiModulePage.h"

using namespace Ui;
using web_ui_module_page::CModulePage;

namespace {

constexpr uint32_t KEY_A = 65;

struct CInputPromise final : IWebPromise {
    void Resolve(TwWebValue*) override { answer = "ok"; }
    void Reject(TwWebValue* value) override {
        answer = value && value->IsString() ? web_ui_module_page::PageNarrow(value->GetStringPtr()) : "?";
    }
    std::string answer = "pending";
};

class WebUiInputTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        PrefReset();
        // One action of the game's table, bound to A.
        m_action = InputBinding::IbActionFromName(u"MoveForward");
        ASSERT_LT(m_action, InputBinding::INPUT_ACTIONS);
        m_name = web_ui_module_page::PageNarrow(InputBinding::IbActionToName(m_action));
        // The context keeps pointers to its definitions: they live as long
        // as the fixture.
        m_defs[0] = {m_action, 0, 0, 0, {InputBinding::INPUT_BIND_KEY, KEY_A, 0}, {InputBinding::INPUT_BIND_NONE, 0, 0}};
        m_input.ReloadActions(m_defs, 1);
        WuModuleInput::OnModifiers(0);
    }
    static std::string Call(CModulePage& page, const char16_t* name, const std::string& json) {
        TRef<TwWebValue> args;
        EXPECT_TRUE(TwWebDecodeMessage(json.c_str(), json.size(), &args)) << json;
        TRef<CInputPromise> promise(new CInputPromise);
        page.binder->Invoke(name, args->GetArray().Get(), promise.Get());
        return promise->answer;
    }

    // "shift ctrl alt" as 0 and 1 (a page's object has no order).
    static std::string Meta(const CModulePage& page) {
        const std::string keys = page.Property("metaKeys");
        std::string out;
        for (const char* name : {"shift", "ctrl", "alt"})
            out += keys.find("\"" + std::string(name) + "\":true") != std::string::npos ? '1' : '0';
        return out;
    }

    InputBinding::ActionDef m_defs[1] = {};
    InputBinding::CContext m_input;
    uint32_t m_action = 0;
    std::string m_name;
};

TEST_F(WebUiInputTest, ARegisteredActionBeginsAndEndsWithItsKey) {
    CModulePage page(u"vl2/input", new WuModuleInput(&m_input));
    page.events.clear();
    // Not registered: nothing.
    m_input.OnKeyDown(KEY_A, false);
    m_input.OnKeyUp(KEY_A);
    EXPECT_TRUE(page.events.empty());

    EXPECT_EQ(Call(page, u"register", "[\"" + m_name + "\"]"), "ok");
    EXPECT_EQ(Call(page, u"register", "[\"" + m_name + "\"]"), "ok");  // again is harmless
    m_input.OnKeyDown(KEY_A, false);
    m_input.OnKeyUp(KEY_A);
    EXPECT_EQ(page.events, (std::vector<std::string>{m_name + "Begin", m_name + "End"}));

    // Let go while held: the end comes at once, the key's release brings nothing.
    page.events.clear();
    m_input.OnKeyDown(KEY_A, false);
    EXPECT_EQ(Call(page, u"unregister", "[\"" + m_name + "\"]"), "ok");
    m_input.OnKeyUp(KEY_A);
    EXPECT_EQ(page.events, (std::vector<std::string>{m_name + "Begin", m_name + "End"}));
}

TEST_F(WebUiInputTest, NamesThatAreNoActionReject) {
    CModulePage page(u"vl2/input", new WuModuleInput(&m_input));
    struct Case {
        const char16_t* function;
        const char* args;
        const char* answer;
    };
    const Case cases[] = {
        {u"register", R"(["NoSuchAction"])", "Invalid parameter at index #0: Invalid action name"},
        {u"unregister", R"(["NoSuchAction"])", "Invalid parameter at index #0: Invalid action name"},
        {u"register", "[7]", "Invalid parameter at index #0: Invalid type; expected string"},
        {u"register", "[]", "Invalid parameter count. Expected 1, got 0."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(page, c.function, c.args), c.answer) << c.args;
}

TEST_F(WebUiInputTest, EveryPageHearsTheModifiersChangeOnce) {
    CModulePage first(u"vl2/input", new WuModuleInput(&m_input));
    CModulePage second(u"vl2/input", new WuModuleInput(&m_input));
    EXPECT_EQ(Meta(first), "000");
    first.events.clear();
    second.events.clear();
    WuModuleInput::OnModifiers(WEB_UI_META_SHIFT);
    WuModuleInput::OnModifiers(WEB_UI_META_SHIFT);  // still held: nothing more
    for (CModulePage* page : {&first, &second}) {
        EXPECT_EQ(Meta(*page), "100");
        EXPECT_EQ(page->events, std::vector<std::string>{"changed"});
    }
    second.Close();
    WuModuleInput::OnModifiers(WEB_UI_META_CTRL | WEB_UI_META_ALT);
    EXPECT_EQ(Meta(first), "011");
    EXPECT_EQ(second.events.size(), 1u);
    WuModuleInput::OnModifiers(0);
}

}  // namespace
