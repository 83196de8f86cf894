#pragma once
// The survey tray: it watches the controlled player's survey manager and,
// whenever a survey is pending and the character is free, fades in the
// survey form (its child 0) with its top-right corner at the tray's. When
// the manager reports the shown survey gone (submitted or declined), the
// form fades out, is destroyed, and the next pending survey opens. The
// gameplay scene hosts the tray as its child 42.
//
// Busy here means a character that is downed or dead: the form waits until
// it is back on its feet.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSurvey.h"

namespace Ui {

enum : uint32_t {
    SURVEY_TRAY_CHILD_FORM = 0,
    SURVEY_FADE_IDLE = 0,
    SURVEY_FADE_IN = 1,
    SURVEY_FADE_OUT = 2,
};
constexpr float SURVEY_TRAY_WIDTH = 200, SURVEY_TRAY_HEIGHT = 100;

void SurveyTrayProc(const FrameMsgHeader* hdr, void* in, void* out);

class CSurveyTray final : public CtlInstanceBase,
                          public CharClient::ISurveyMgrNotify,
                          public CharClient::ICharacterNotify,
                          public CharClient::IContextNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetFadeState() const { return m_fadeState; }
    float GetFadeValue() const { return m_fadeValue; }
    uint32_t GetForm() const;
    // Binds the manager and character (the controlled ones on creation).
    void Bind(CharClient::CSurveyMgr* manager, CharClient::CCharacter* character);
    void Open();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void OnSurveyAdded(CharClient::CSurveyMgr*, CharClient::CSurvey*) override { Open(); }
    void OnSurveyRemoved(CharClient::CSurveyMgr*, CharClient::CSurvey* survey) override;
    void OnSurveyMgrDestroyed(CharClient::CSurveyMgr*) override;
    void OnCharacterDestroyed(CharClient::CCharacter*) override;
    void OnRevived(CharClient::CCharacter*, uint32_t, uint8_t) override { Open(); }
    void OnControlledPlayerChanged(CharClient::CPlayer*) override { BindControlled(); }
    void OnControlledCharacterChanged(CharClient::CCharacter*) override { BindControlled(); }

private:
    void BindControlled();
    bool Busy() const;
    void Fade(float dt);

    CharClient::CSurveyMgr* m_manager = nullptr;
    CharClient::CCharacter* m_character = nullptr;
    float m_fadeSmooth = 1.0f, m_fadeValue = 0, m_fadeTarget = 0, m_fadeVelocity = 0;
    uint32_t m_fadeState = SURVEY_FADE_IDLE;
    bool m_contextRegistered = false;
};

}  // namespace Ui
