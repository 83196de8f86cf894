#pragma once
// The external-PvP prompts of the gameplay scene: the ready check of a found
// match, the map vote and its results, the leave warning and the errors of
// roster requests, turned from the external-PvP context's notifications into
// prompts under the scene frame.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"

enum GpPexChild : uint32_t {
    GP_PEX_LEAVE = 0,
    GP_PEX_ERROR_164 = 2,
    GP_PEX_ERROR_1093 = 3,
    GP_PEX_VOTE = 4,
    GP_PEX_RESULTS = 5,
    GP_PEX_ERROR_FRAME = 6,
    GP_PEX_ROSTER = 7,
    GP_PEX_READY = 8,
};

struct GpPexMatch {
    uint32_t state = 0;
    bool voted = false;       // the match's own vote GUID is not zero
    bool accepted = false;    // the acceptance query answers non-zero
    bool resultsKind3 = false;
};

class IGpPexEnv {
public:
    virtual ~IGpPexEnv() = default;
    virtual bool CurrentMatch(GpPexMatch* match) = 0;
    virtual bool LeavePenalty() = 0;
    virtual uint32_t LeaveWaitMs() = 0;
    virtual void AcceptMatch() = 0;
    virtual void DeclineMatch() = 0;
    virtual uint32_t ShowErrorFrame(uint32_t sceneFrame, uint32_t childCode, uint32_t errorCode, const char* name) = 0;
    // The body of the vote, results and ready-check prompts; null: none.
    virtual FrameProc BodyProc(uint32_t raw) = 0;
    virtual void FlashWindow() = 0;
    virtual void PlayCue(uint32_t cue) = 0;
};

enum GpPexNotice : uint32_t {
    GP_PEX_NOTICE_ENDED = 6,
    GP_PEX_NOTICE_VOTE_DONE = 9,
    GP_PEX_NOTICE_ACCEPTANCE = 11,
    GP_PEX_NOTICE_MATCH = 13,
    GP_PEX_NOTICE_ERROR = 16,   // a = the error's 16-bit code
    GP_PEX_NOTICE_ROSTER = 17,  // a, b = the record's two queries
};

class CGpPvpExternal final : public IGpPart, public ICtlPromptNotify {
public:
    explicit CGpPvpExternal(IGpPexEnv* env) : m_env(env) {}
    void Create(const GpFrameRanges& ranges) override;
    void Notify(const GpPartNotice& notice) override;
    void OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) override;
    uint32_t GetChild(uint32_t raw) const { return m_frame.Child(raw); }

private:
    void Show(uint32_t raw);
    void ShowLeave();
    void Close(uint32_t raw);
    void MatchState(bool initial);
    void EnableReady(const GpPexMatch& match);
    void DisableAnswers();

    IGpPexEnv* m_env;
    CGpPartFrame m_frame;
};
