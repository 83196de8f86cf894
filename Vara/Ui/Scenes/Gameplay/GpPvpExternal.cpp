// External-PvP prompts: their content, when each shows and what the ready
// check's buttons do.

#include "Vara/Ui/Scenes/Gameplay/GpPvpExternal.h"

#include "Core/Basics/Assert.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Const/ConstTime.h"

namespace {

// The id is what OnPromptButton compares, so it must be unique within one prompt.
struct PromptButton {
    uint32_t text, id;
    bool closes;
    uint32_t styles;
};
struct PromptRow {
    uint32_t raw;
    bool plain;
    uint32_t style, title, body;  // body 0: a body proc
    PromptButton button;          // text 0: none
};
// The ready check has no button here because Show adds its three itself. GP_PEX_ERROR_FRAME has no
// row, since Show handles it before the lookup.
constexpr PromptRow PROMPTS[] = {
    {GP_PEX_LEAVE, false, 1, 313728, 313729, {48858, 0, true, 0x600}},
    {GP_PEX_ERROR_164, false, 1, 47658, 49215, {48858, 0, true, 0x600}},
    {GP_PEX_ERROR_1093, false, 1, 588974, 587550, {48858, 0, true, 0x600}},
    {GP_PEX_VOTE, true, 3, 313750, 0, {0, 0, false, 0}},
    {GP_PEX_RESULTS, true, 3, 313702, 0, {0, 0, false, 0}},
    {GP_PEX_ROSTER, true, 3, 313760, 313769, {48858, 0, true, 0x600}},
    {GP_PEX_READY, false, 3, 313713, 0, {0, 0, false, 0}},
};

// The caller's buffer backs the text. Show and ShowLeave reuse one buffer, so each result goes
// straight to a prompt call before the next text is set.
const char16_t* Coded(TArray<char16_t>* buffer, uint32_t textId) { return TextSetBufferStr(buffer, textId).words; }

}  // namespace

void CGpPvpExternal::Create(const GpFrameRanges& ranges) {
    m_frame.Init(ranges);
    // The initial flag lets a match already in state 4 show its results even when resultsKind3 is
    // false.
    MatchState(true);
}

void CGpPvpExternal::Close(uint32_t raw) {
    if (const uint32_t frame = m_frame.Child(raw))
        FrameClose(frame);
}

// Opens a prompt from its table row; one that is already open is kept unchanged. Apart from the
// error frame, raw must have a row in PROMPTS or the assert fails.
void CGpPvpExternal::Show(uint32_t raw) {
    if (m_frame.Child(raw))
        return;
    if (raw == GP_PEX_ERROR_FRAME) {
        m_env->ShowErrorFrame(m_frame.SceneFrame(), m_frame.Code(raw), 0, "Create Roster Error");
        return;
    }
    const PromptRow* row = nullptr;
    for (const PromptRow& candidate : PROMPTS)
        if (candidate.raw == raw)
            row = &candidate;
    ASSERT(row);
    CtlPrompt* prompt = row->plain ? CtlPromptCreateStyle132(m_frame.SceneFrame(), m_frame.Code(raw), this)
                                   : CtlPromptCreate(m_frame.SceneFrame(), m_frame.Code(raw), this);
    if (!prompt)
        return;
    TArray<char16_t> buffer;
    prompt->SetStyle(row->style);
    prompt->SetTitle(Coded(&buffer, row->title));
    if (row->body) {
        prompt->SetText(Coded(&buffer, row->body));
    } else if (const FrameProc body = m_env->BodyProc(raw)) {
        // Reached when the row's body is 0. If the environment has no proc either, the prompt
        // stays without a body.
        prompt->SetBodyProcCustom(body);
    }
    if (row->button.text)
        prompt->AddButtonEx(Coded(&buffer, row->button.text), row->button.id, row->button.closes, row->button.styles);
    if (raw != GP_PEX_READY)
        return;
    // Ids 0 and 1 are the answers and do not close the prompt, so it stays up after a click.
    // EnableReady keeps id 2 in the opposite state to them.
    prompt->AddButton(Coded(&buffer, 48707), 0, false);
    prompt->AddButton(Coded(&buffer, 49488), 1, false);
    prompt->AddButton(Coded(&buffer, 49336), 2, true);
    GpPexMatch match;
    // Sets the buttons to match an answer that was given before this prompt was created.
    if (m_env->CurrentMatch(&match))
        EnableReady(match);
    // Reached only for a newly created ready check, so repeated match notices do not flash or
    // sound again.
    m_env->FlashWindow();
    m_env->PlayCue(66);
}

// The leave warning: the wait that leaving costs, in seconds.
void CGpPvpExternal::ShowLeave() {
    // Uses the same child as the GP_PEX_LEAVE row of PROMPTS, so only one of the two versions can
    // be open.
    if (m_frame.Child(GP_PEX_LEAVE))
        return;
    CtlPrompt* prompt = CtlPromptCreate(m_frame.SceneFrame(), m_frame.Code(GP_PEX_LEAVE), this);
    if (!prompt)
        return;
    TArray<char16_t> buffer;
    prompt->SetStyle(1);
    prompt->SetTitle(Coded(&buffer, 313728));
    // The integer division drops the fraction: 90500 ms is shown as 90 seconds.
    const TextCoded wait = ConstTimeFormatDuration(m_env->LeaveWaitMs() / 1000, 2, false);
    prompt->SetText(
        TextSetBufferStrWithParams(&buffer, 313718, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, wait)}).words);
    prompt->AddButtonEx(Coded(&buffer, 48858), 0, true, 0x400);
    prompt->AddButtonEx(Coded(&buffer, 49022), 1, true, 0x200);
}

void CGpPvpExternal::EnableReady(const GpPexMatch& match) {
    const uint32_t frame = m_frame.Child(GP_PEX_READY);
    if (!frame)
        return;
    auto* prompt = static_cast<CtlPrompt*>(FrameGetInstance(frame));
    if (!prompt)
        return;
    // Before acceptance buttons 0 and 1 are enabled and 2 is disabled; afterwards it is the
    // reverse.
    const bool open = !match.accepted;
    for (uint32_t id = 0; id < 3; ++id)
        if (const uint32_t button = prompt->GetButtonFrame(id))
            FrameEnable(button, id == 2 ? !open : open);
}

// The ready check's accept and decline buttons, once the player answered.
void CGpPvpExternal::DisableAnswers() {
    const uint32_t frame = m_frame.Child(GP_PEX_READY);
    const auto* prompt = frame ? static_cast<CtlPrompt*>(FrameGetInstance(frame)) : nullptr;
    if (!prompt)
        return;
    // Button 2 is left alone; it changes when an acceptance notice leads to EnableReady.
    for (const uint32_t id : {0u, 1u})
        if (const uint32_t button = prompt->GetButtonFrame(id))
            FrameEnable(button, false);
}

// Maps the match state to prompts: 2 is the ready check, 3 the vote or its results, 4 the results.
// Without a current match it changes nothing; closing is then left to GP_PEX_NOTICE_ENDED.
void CGpPvpExternal::MatchState(bool initial) {
    GpPexMatch match;
    if (!m_env->CurrentMatch(&match))
        return;
    if (match.state == 2) {
        Show(GP_PEX_READY);
    } else {
        Close(GP_PEX_READY);
        // The leave warning belongs to the ready check, so it goes when state 2 ends.
        Close(GP_PEX_LEAVE);
    }
    if (match.state == 3)
        Show(match.voted ? GP_PEX_RESULTS : GP_PEX_VOTE);
    else
        Close(GP_PEX_VOTE);
    // On a later notice in state 4 without resultsKind3, the other prompts are closed but no
    // results are opened.
    if (match.state == 4 && (initial || match.resultsKind3))
        Show(GP_PEX_RESULTS);
}

void CGpPvpExternal::Notify(const GpPartNotice& notice) {
    if (!m_frame.SceneFrame())
        return;
    switch (notice.kind) {
    case GP_PEX_NOTICE_ENDED:
        // The error and roster prompts are not in this list, so they stay until the player closes
        // them.
        for (const uint32_t raw : {GP_PEX_READY, GP_PEX_LEAVE, GP_PEX_VOTE, GP_PEX_RESULTS})
            Close(raw);
        return;
    case GP_PEX_NOTICE_VOTE_DONE:
        for (const uint32_t raw : {GP_PEX_READY, GP_PEX_LEAVE, GP_PEX_VOTE})
            Close(raw);
        Show(GP_PEX_RESULTS);
        return;
    case GP_PEX_NOTICE_ACCEPTANCE: {
        GpPexMatch match;
        if (m_env->CurrentMatch(&match))
            EnableReady(match);
        return;
    }
    case GP_PEX_NOTICE_MATCH:
        MatchState(false);
        return;
    case GP_PEX_NOTICE_ERROR:
        // Only the low 16 bits hold the code: 0x10445 is handled as 0x445, which is 1093.
        switch (notice.a & 0xFFFF) {
        case 164:
            Show(GP_PEX_ERROR_164);
            return;
        case 1027:
            Show(GP_PEX_LEAVE);
            return;
        case 1093:
            Show(GP_PEX_ERROR_1093);
            return;
        default:
            // Calls the environment directly because Show would pass error code 0 instead of the
            // real one.
            if (!m_frame.Child(GP_PEX_ERROR_FRAME))
                m_env->ShowErrorFrame(m_frame.SceneFrame(), m_frame.Code(GP_PEX_ERROR_FRAME),
                                      uint32_t(notice.a & 0xFFFF), "Create Roster Error");
            return;
        }
    case GP_PEX_NOTICE_ROSTER:
        if (!notice.a && !notice.b)
            Show(GP_PEX_ROSTER);
        return;
    default:
        return;
    }
}

// Buttons are told apart by the prompt's child code first and the id second, as ids repeat between
// prompts. Without a current match there is nothing to answer and the click is ignored.
void CGpPvpExternal::OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) {
    GpPexMatch match;
    if (!m_env->CurrentMatch(&match))
        return;
    if (promptChildCode == m_frame.Code(GP_PEX_READY)) {
        if (buttonId == 2)
            return;
        if (buttonId == 0) {
            // Disabled before the request goes out, so a second click cannot send another answer.
            DisableAnswers();
            m_env->AcceptMatch();
            return;
        }
        // With a penalty nothing is declined yet; the decision moves to the warning's own buttons
        // and the ready check stays answerable.
        if (m_env->LeavePenalty())
            ShowLeave();
        else
            m_env->DeclineMatch();
        return;
    }
    // Button 0 confirms leaving. Button 1 matches nothing here, so the ready check remains as it
    // was.
    if (promptChildCode == m_frame.Code(GP_PEX_LEAVE) && buttonId == 0) {
        DisableAnswers();
        m_env->DeclineMatch();
    }
}
