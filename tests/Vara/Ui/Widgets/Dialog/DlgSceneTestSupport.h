#pragma once
// A scene frame with its scene dialog manager, onto which the interface's
// dialog manager opens the dialogs under test, in play and with the
// gameplay view up; clicks on a dialog's children and the wait for a
// dialog's close.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

inline ScnDialogManager* g_dlgTestScene = nullptr;
// The frames' tweens (the dialogs' wipes) run on the test's frames.
inline uint32_t g_dlgTestTweenMs = 0;

inline void DlgTestSceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && g_dlgTestScene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            g_dlgTestScene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

class DlgSceneTest : public UiCtlTest {
protected:
    static constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;

    void SetUp() override {
        ContentTestStartup();
        // The character context, for the players the dialogs name.
        static const bool started = (CharCliContextStartup(), true);
        (void)started;
        UiCtlTest::SetUp();
        FrameSetTweenClock([] { return g_dlgTestTweenMs; });
        SwapSlot(PROP_SLOT_MISSION_CLIENT, &m_mission);
        m_sceneFrame = FrameCreate(m_parent, 0, 7, DlgTestSceneProc, nullptr);
        m_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
        g_dlgTestScene = m_scene;
        m_scene->Initialize(m_sceneFrame, CODES_FIRST, CODES_TERM, 200011);
        m_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    }
    void TearDown() override {
        if (m_inPlay)
            Ui::DialogManagerGet()->LeaveVara();
        Ui::DialogManagerGet()->ViewChanged(View::VIEW_GAMEPLAY, View::VIEWS);
        FrameDestroyIfValid(m_sceneFrame);
        Step(0);
        g_dlgTestScene = nullptr;
        MemDelete(std::exchange(m_scene, nullptr));
        ScnDialogKindClearPanels();
        RestoreSlot(PROP_SLOT_MISSION_CLIENT);
        FrameSetTweenClock(nullptr);
        UiCtlTest::TearDown();
    }
    // Play is entered and the gameplay view is up.
    void Play() {
        Ui::DialogManagerGet()->EnterVara();
        m_inPlay = true;
        Ui::DialogManagerGet()->ViewChanged(View::VIEWS, View::VIEW_GAMEPLAY);
    }
    uint32_t Dialog(uint32_t dialogId) const { return m_scene->GetDialogFrame(dialogId); }
    uint32_t Page(uint32_t dialogId) const {
        const uint32_t dialog = Dialog(dialogId);
        return dialog && !FrameIsDestroying(dialog) ? CtlDialogGetPageFrame(dialog) : 0;
    }
    // A frame of 50 ms (a test with its own clock moves it too).
    virtual void Tick() {
        g_dlgTestTweenMs += 50;
        Step(0.05f);
    }
    void Settle() {
        for (int i = 0; i < 10; ++i)
            Tick();
    }
    bool Closed(uint32_t dialogId) {
        for (int i = 0; i < 60; ++i)
            Tick();
        return !Dialog(dialogId) && !Ui::DialogManagerGet()->IsDialogOpen(dialogId);
    }
    void ClickFrame(uint32_t frame) {
        ASSERT_NE(frame, 0u);
        const Rect2f r = FrameGetScreenRect(frame);
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        MoveTo(1000, 700);
        Tick();
        MoveTo(x, y);
        Tick();
        Click(x, y);
        Step(0);
    }
    // The button's press (its click message), as a key or a click gives it.
    static void Press(uint32_t button) {
        ASSERT_NE(button, 0u);
        FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        Step(0);
    }
    // The frame's coded text begins with the text id's code.
    static bool Leads(uint32_t frame, uint32_t textId) {
        TArray<char16_t> shown, id;
        CtlTextGetCodedText(frame, &shown);
        TextSetBufferStr(&id, textId);
        const size_t length = std::char_traits<char16_t>::length(id.Data());
        return shown.Count() > length && !std::memcmp(shown.Data(), id.Data(), length * sizeof(char16_t));
    }
    static std::string Decoded(uint32_t frame) {
        TArray<char16_t> text;
        CtlTextGetDecodedText(frame, &text);
        std::string out;
        for (unsigned i = 0; i < text.Count() && text[i]; ++i)
            out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
        return out;
    }
    MissionClient::CContext m_mission;
    uint32_t m_sceneFrame = 0;
    ScnDialogManager* m_scene = nullptr;
    bool m_inPlay = false;
};
