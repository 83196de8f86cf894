#pragma once
// The alert widgets under test: the game controls' fixture with the
// process's alert context started (and shut down after), alerts added to it
// as its sources add them, and the card's experience releases recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"

#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Alert/AlInt.h"
#include "Vara/Ui/Widgets/Alert/AlRewardBase.h"
#include "Vara/Ui/Widgets/Alert/AlTray.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

struct AlListener final : Alert::IAlertNotify {
    void OnAlertAdded(const Alert::CAlert*) override {}
    void OnAlertDismissed(const Alert::CAlert* alert) override { dismissed.push_back(alert->GetId()); }
    std::vector<uint32_t> dismissed;
};

struct AlRelease {
    uint32_t reason, card;
};
inline std::vector<AlRelease> g_alReleases;
inline uint32_t g_alTweenMs = 0;

class AlertWidgetTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_alReleases.clear();
        // Fades run on the tweens' clock, stepped with the updates.
        g_alTweenMs = 1000;
        FrameSetTweenClock([] { return g_alTweenMs; });
        Alert::AlertContextGet()->Initialize();
        Alert::AlertContextGet()->AddNotify(&m_listener);
        Ui::AlSetExperienceRelease([](uint32_t reason, uint32_t card) { g_alReleases.push_back({reason, card}); });
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        m_strings.Set(0, Ui::AL_TEXT_LEVEL_TITLE, u"Level up!");
        m_strings.Set(0, Ui::AL_TEXT_UPDATE_WRAP, u"[%str1%]");
    }
    void TearDown() override {
        FrameDestroyIfValid(m_tray);
        Ui::AlSetExperienceRelease(nullptr);
        Alert::AlertContextGet()->RemoveNotify(&m_listener);
        Alert::AlertContextGet()->Shutdown();
        FrameSetTweenClock(nullptr);
        UiCtlTest::TearDown();
    }
    static Alert::CContext& Alerts() { return *Alert::AlertContextGet(); }
    // Adds an alert of the type with the text; its id.
    static uint32_t Add(uint32_t type, const char16_t* text = u"line", uint32_t value0 = 0) {
        Alert::CAlert alert(type);
        alert.SetText(text).SetValues(value0, 0, 0);
        EXPECT_TRUE(Alerts().AddAlert(alert));
        return alert.GetId();
    }
    bool Dismissed(uint32_t id) const {
        for (uint32_t d : m_listener.dismissed)
            if (d == id)
                return true;
        return false;
    }
    static void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) {
            g_alTweenMs += static_cast<uint32_t>(dt * 1000);
            Step(dt);
        }
    }
    // The text a text frame shows once decoded.
    static std::u16string Plain(uint32_t frame) {
        Decode();
        TArray<char16_t> text;
        if (frame)
            CtlTextGetPlainText(frame, &text);
        return text.Count() ? std::u16string(text.Data()) : std::u16string();
    }
    uint32_t MakeTray(FrameProc proc, Coord2f size = {400, 200}) {
        m_tray = FrameCreate(m_parent, 0, 20, proc, nullptr);
        FrameSetPosSize(m_tray, Coord2f{100, 100}, size);
        Update();
        return m_tray;
    }
    template <class T>
    T* Tray() const {
        return static_cast<T*>(FrameGetInstance(m_tray));
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_tray, code); }
    uint32_t m_tray = 0;
    AlListener m_listener;
};
