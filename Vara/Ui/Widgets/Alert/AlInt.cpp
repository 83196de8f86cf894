// The alert widgets' shared pieces.

#include "Vara/Ui/Widgets/Alert/AlInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Alert/AlContents.h"

namespace Ui {

namespace {

// Finds, activates, closes and dismisses alerts by id, and turns their payload into coded text.
// Lookups and dismissals go through AlAlertContext, so without an initialised context they give
// null or do nothing. Activating and closing choose by alert type, call the installed hook if
// there is one, and dismiss through AlDismissAlert. AlIntAttachment remembers the context it
// registered with, so that Detach removes it from that same one.
AlHeroPanelOpener s_heroPanel = nullptr;
AlInviteAnswer s_inviteAnswer = nullptr;

// The dialog values the hero panel gets: an achievement selects page 7, a
// level alert the contents page (5 = 2).
constexpr uint32_t HERO_VALUE_ACHIEVEMENTS = 7, HERO_VALUE_CONTENTS = 2;
// The sound an alert makes when it is closed.
constexpr uint32_t AL_SOUND_CLOSE = 66;

void Answer(const Alert::CAlert& alert, bool accept) {
    // The hook runs before the dismissal, while the alert is still current; without a hook the
    // invitation is dismissed all the same.
    if (s_inviteAnswer)
        s_inviteAnswer(alert, accept);
    AlDismissAlert(alert.GetId());
}

}  // namespace

Alert::CContext* AlAlertContext() {
    Alert::CContext* context = Alert::AlertContextGet();
    return context && context->IsInitialized() ? context : nullptr;
}

const Alert::CAlert* AlFindAlert(uint32_t id) {
    Alert::CContext* context = AlAlertContext();
    return context && id ? context->GetAlertById(id) : nullptr;
}

void AlDismissAlert(uint32_t id) {
    if (Alert::CContext* context = AlAlertContext(); context && id)
        context->DismissAlertById(id);
}

void AlIntAttachment::Attach() {
    ASSERTMSG(!m_isAttached, "!m_isAttached");
    if (m_isAttached)
        return;
    m_context = AlAlertContext();
    // Without a context the attachment stays detached, so Attach can be called again later.
    if (!m_context)
        return;
    m_context->AddNotify(this);
    m_isAttached = 1;
}

void AlIntAttachment::Detach() {
    // Lets the destructor call Detach after an explicit one without removing the listener twice.
    if (!m_isAttached)
        return;
    // The context may have been shut down and started again meanwhile; it
    // forgets no listener on its own.
    m_context->RemoveNotify(this);
    m_context = nullptr;
    m_isAttached = 0;
}

void AlAlertActivate(const Alert::CAlert& alert) {
    switch (alert.GetType()) {
        case AL_TYPE_ACHIEVEMENT:
            // An achievement alert is not dismissed here, unlike a level alert below.
            if (s_heroPanel)
                s_heroPanel(AlHeroPanelRequest{AL_TYPE_ACHIEVEMENT, alert.GetRecord(), HERO_VALUE_ACHIEVEMENTS, 0});
            break;
        case AL_TYPE_CONTENTS_INVITE:
            Answer(alert, true);
            break;
        case AL_TYPE_CONTENTS_LEVEL:
            if (s_heroPanel)
                s_heroPanel(AlHeroPanelRequest{AL_TYPE_CONTENTS_LEVEL, nullptr, HERO_VALUE_CONTENTS, 0});
            AlDismissAlert(alert.GetId());
            break;
        default:
            break;
    }
}

void AlAlertClose(const Alert::CAlert& alert) {
    if (alert.GetType() == AL_TYPE_CONTENTS_INVITE)
        Answer(alert, false);
    AlDismissAlert(alert.GetId());
    CtlUiPlaySound(AL_SOUND_CLOSE);
}

FrameProc AlAlertGetAnnouncementProc(const Alert::CAlert& alert) {
    switch (alert.GetType()) {
        case AL_TYPE_CONTENTS_INVITE:
            return AlAlertContentsInviteProc;
        case AL_TYPE_CONTENTS_LEVEL:
            return AlAlertContentsLevelProc;
        default:
            DataCheckFailed(__FILE__, __LINE__, "No valid case for switch variable 'alert' of value %u",
                            alert.GetType());
            return nullptr;
    }
}

void AlSetHeroPanelOpener(AlHeroPanelOpener opener) { s_heroPanel = opener; }
void AlSetInviteAnswer(AlInviteAnswer answer) { s_inviteAnswer = answer; }

bool AlLiteralText(const char16_t* text, TArray<char16_t>* coded) {
    // Emptied first, so a false result never leaves the caller with older text.
    coded->Clear();
    if (!text || !text[0] || !TextValidateLiteral(text))
        return false;
    UiLiteral(coded, text);
    return true;
}

bool AlAlertText(const Alert::CAlert& alert, TArray<char16_t>* coded) {
    if (AlLiteralText(alert.GetText(), coded))
        return true;
    if (const uint32_t textId = alert.GetCodedText(0); textId && textId < TEXT_MAX_TEXT_STRS) {
        TextSetBufferStr(coded, textId);
        return true;
    }
    return false;
}

void AlStripLinkTags(TArray<char16_t>* text) {
    const auto startsWith = [&](unsigned at, const char16_t* prefix) {
        // The bound is tested before the character, so a prefix cut off by the end of the text
        // does not match and is not read past it.
        for (unsigned i = 0; prefix[i]; ++i)
            if (at + i >= text->Count() || (*text)[at + i] != prefix[i])
                return false;
        return true;
    };
    // Copies forward in place, with out never ahead of at. For "<a=5>Hi</a>!" at jumps to 5, "Hi"
    // moves to 0 and 1, at jumps from 7 to 11, "!" lands at 2 and the count becomes 3.
    unsigned out = 0;
    for (unsigned at = 0; at < text->Count();) {
        if ((*text)[at] == u'<' && (startsWith(at, u"<a>") || startsWith(at, u"<a=") || startsWith(at, u"</a>"))) {
            // Stops at a zero as well, so an unclosed tag does not swallow the terminator.
            while (at < text->Count() && (*text)[at] != u'>' && (*text)[at] != 0)
                ++at;
            if (at < text->Count() && (*text)[at] == u'>')
                ++at;
            continue;
        }
        (*text)[out++] = (*text)[at++];
    }
    text->SetCount(out);
}

}  // namespace Ui
