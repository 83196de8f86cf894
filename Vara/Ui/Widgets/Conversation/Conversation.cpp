// The conversation window.

#include "Vara/Ui/Widgets/Conversation/Conversation.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Widgets/Conversation/ConvDisplays.h"
#include "Vara/Ui/Widgets/Conversation/ConvInt.h"
#include "Vara/Ui/Widgets/Conversation/ConvLine.h"
#include "Vara/Ui/Widgets/Conversation/ConvResponse.h"
#include "Vara/World/Conversation/ConvCliContext.h"

namespace Ui {

namespace {

using ConvClient::CConversation;

// The delays are in seconds, counted down in Update by the frame's elapsed time. TIMER_FADE_MS is
// in milliseconds because it is compared with the conversation's remaining time.
constexpr float LIST_FIRST_DELAY = 0.2f, LIST_AGAIN_DELAY = 0.1f;
constexpr float TIMER_FIRST_DELAY = 0.5f, TIMER_LINE_DELAY = 3.0f, TIMER_AGAIN_DELAY = 1.5f;
constexpr float TIMER_FADE_DELAY = 1.0f;
constexpr uint32_t TIMER_FADE_MS = 1000;
constexpr float LIST_QUICK_OUT = 0.02f, LIST_OUT = 0.1f, TIMER_SMOOTH = 0.5f, TINT_SMOOTH = 0.1f;
constexpr float REVEAL_SECONDS = 300;
constexpr float SLIDE_SNAP = 0.1f;

// The lower of the two wipes wins: in 0.4 and out 0 give 0.4, while in 1 and out 0.3 give 0.7.
// Once out reaches 1 the result is 0, whatever in is.
float Visible(const WidgetChannel& in, const WidgetChannel& out) { return std::min(in.current, 1 - out.current); }

// The comparison is exact, so a channel counts as settled only when current equals target.
// Removing the old list, ending a timer fade and destroying the window all wait for that.
bool Moving(const WidgetChannel& channel) { return channel.current != channel.target; }

// The slide point snaps within 0.1 on both axes.
bool AdvanceSlide(WidgetChannel* x, WidgetChannel* y, float dt) {
    // Returning false for a resting slide keeps Update from asking for a new arrange on every
    // frame.
    if (!Moving(*x) && !Moving(*y))
        return false;
    x->Advance(dt);
    y->Advance(dt);
    // Both axes must be close before either snaps, so the two stop in the same frame. With 0.05
    // left on x and 3 on y both go on; with 0.05 and 0.08 both finish.
    if (std::fabs(x->current - x->target) < SLIDE_SNAP && std::fabs(y->current - y->target) < SLIDE_SNAP) {
        x->Finish();
        y->Finish();
    }
    return true;
}

void Place(uint32_t child, uint32_t flags, Rect2f area) {
    if (!child)
        return;
    ConvSetMargins(child, flags, &area);
}

// Puts a child at its native size with its top edge the given distance below the window's top.
// Since y counts up from the bottom, a height of 400, a child 64 high and a top of 19 give y =
// 317.
void PlaceAt(uint32_t child, float x, float top, float height) {
    if (!child)
        return;
    const Coord2f size = FrameGetNativeSizeOrZero(child);
    FrameSetPosSize(child, Coord2f{x, height - size.y - top}, size);
}

}  // namespace

// ---- window ----

Conversation::~Conversation() { Unbind(); }

// Only the parts that outlive a single line are made here. The line, its speaker, the answers and
// the timer wait for OnLine. The character is remembered only if AddNotify accepts the window, so
// OnDestroy removes nothing that was never registered.
void Conversation::OnCreate(void* createParam) {
    (void)createParam;
    if (CharClient::CContext* characters = CharClientContext())
        if (CharClient::CCharacter* character = characters->GetControlledCharacter())
            if (character->AddNotify(this))
                m_registeredControlledCharacter = character;
    const uint32_t responder =
        FrameCreate(m_frameId, 0x10, CONVERSATION_CHILD_RESPONDER, ConvResponderPortraitProc, nullptr);
    FrameSetDepth(responder, 5);
    FrameSetMouseInput(responder, 0);
    // The portrait starts invisible; Update sets its opacity from m_portrait on every frame.
    ConvSetOpacity(responder, 0);
    const uint32_t close = FrameCreate(m_frameId, 0x10, CONVERSATION_CHILD_CLOSE, ConvCloseButtonProc, nullptr);
    FrameSetDepth(close, 8);
    // Its counterpart is the same message with the value 1, which Update broadcasts just before it
    // destroys the window.
    uint32_t hidden = 0;
    FrameBroadcastMsg(GP_MSG_CONVERSATION_NAMES, &hidden, nullptr);
    FrameRegisterKeyCode(m_frameId, CONVERSATION_KEY_CLOSE, 0);
}

void Conversation::OnDestroy() {
    // The destructor calls Unbind as well. That does no harm, because Unbind clears the pointer
    // and a second call returns at once.
    Unbind();
    if (m_registeredControlledCharacter)
        m_registeredControlledCharacter->RemoveNotify(this);
    m_registeredControlledCharacter = nullptr;
    CtlArtForget(m_frameId);
}

void Conversation::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_registeredControlledCharacter, "character == m_registeredControlledCharacter");
    if (character != m_registeredControlledCharacter)
        return;
    character->RemoveNotify(this);
    // Clearing the pointer keeps OnDestroy from calling into a character that no longer exists.
    m_registeredControlledCharacter = nullptr;
}

// Gives back what SetConversation took, one listener entry and one reference. The listener goes
// first, because Release may drop the last reference and the conversation must not be used after
// it.
void Conversation::Unbind() {
    if (!m_conversation)
        return;
    m_conversation->RemoveListener(this);
    m_conversation->Release();
    m_conversation = nullptr;
}

// Swaps the bound conversation, and null just unbinds. Binding the same one again changes nothing,
// so the reference and the listener are not taken twice. No line is built here; that happens when
// OnPageFinished arrives.
void Conversation::SetConversation(CConversation* conversation) {
    if (conversation == m_conversation)
        return;
    FrameDestroyIfValid(Child(CONVERSATION_CHILD_KARMA));
    Unbind();
    m_conversation = conversation;
    ConvPlaySound(CONV_SOUND_BOUND);
    if (!conversation)
        return;
    conversation->AddRef();
    conversation->AddListener(this);
    if (ConvReadLine(*conversation).currency) {
        const uint32_t karma = FrameCreate(m_frameId, 0x10, CONVERSATION_CHILD_KARMA, ConvKarmaAvailableProc, nullptr);
        FrameSetDepth(karma, 9);
        ConvSend(karma, CONV_KARMA_MSG_SET_PLAYER, ConvControlledPlayer(), nullptr);
        // The cost panel may still be there from an earlier conversation and is then kept, while
        // the karma panel was destroyed above and is made anew.
        if (!Child(CONVERSATION_CHILD_COST)) {
            const uint32_t cost = FrameCreate(m_frameId, 0x10, CONVERSATION_CHILD_COST, ConvCostProc, nullptr);
            FrameSetDepth(cost, 10);
            ConvSend(cost, CONV_COST_MSG_PLAYER, ConvControlledPlayer(), nullptr);
        }
    }
}

// Serves both the close button and the close key. Because it tests whether the button is shown, a
// line that hides the button also disables the key. It only asks the context to end the
// conversation; the window itself leaves through OnClosing and the fades in Update.
void Conversation::End() {
    if (!m_conversation || !FrameIsShown(Child(CONVERSATION_CHILD_CLOSE)))
        return;
    if (ConvClient::CContext* context = ConvCliContextGet())
        context->EndConversation(m_conversation->GetId());
}

// Shows the given answer ahead of the next line. The steps depend on each other: the list reports
// where the answer stands, OnChildNotify stores that as m_clickedAnswer, and the next OnArrange
// starts the slide there.
void Conversation::OnSpeechChanged(CConversation* c, uint32_t responder) {
    if (c != m_conversation || responder == 0)
        return;
    ConvSend(Child(CONVERSATION_CHILD_RESPONDER), CONV_PORTRAIT_MSG_SET, ConvValue(responder), nullptr);
    const ConvClient::ConvOption* previous = c->GetSpeech();
    const uint32_t list = Child(CONVERSATION_CHILD_LIST);
    if (!previous || !list)
        return;
    ConvResponseInfo info = ConvInfoFromPrevious(*previous);
    info.category = CONV_CATEGORY_PLAIN;
    info.cost = 0;
    info.costType = CONV_COST_NONE;
    info.shared = 0;
    info.role = CONV_ROLE_NONE;
    // The report needs the list to exist, so it is sent now, before the next line makes the list
    // leave.
    ConvSend(list, CONV_LIST_MSG_REPORT, &info, nullptr);
    ConvSend(list, CONV_LIST_MSG_LOCK_ALL, nullptr, nullptr);
    FrameDestroyIfValid(Child(CONVERSATION_CHILD_PREVIOUS));
    const uint32_t shown = FrameCreate(m_frameId, 0x10, CONVERSATION_CHILD_PREVIOUS, ConvPrevResponseProc, nullptr);
    FrameSetDepth(shown, 6);
    const ConvPrevValue value{previous->GetText(), info.icon};
    ConvSend(shown, CONV_PREV_MSG_SET, const_cast<ConvPrevValue*>(&value), nullptr);
    m_placeAnswer = true;
    m_portrait.target = 1;
    // While this delay runs the answer stays at full opacity and the portrait may rise but not
    // fade. It ends after 300 seconds, or at once when OnClosing sets it to 0.
    m_revealDelay = REVEAL_SECONDS;
    // Tells the next OnLine to keep this panel: it then neither asks for the answer's place again
    // nor rebuilds the panel.
    m_alreadyShown = true;
    FrameInvalidateArrange(m_frameId);
}

void Conversation::OnPageFinished(CConversation* c) {
    if (c == m_conversation)
        OnLine();
}

// Replaces the line at once but lets the old answers and timer bar leave gradually. Their
// successors are therefore made in two places: here when there is nothing old to wait for,
// otherwise in Update once the old frame has faded and been destroyed.
void Conversation::OnLine() {
    CConversation* c = m_conversation;
    const ConvClient::ConvOption* previous = c->GetSpeech();
    const ConvLineView view = ConvReadLine(*c);
    // Must be read before the line panel is destroyed below, since a missing panel is what marks
    // the first line.
    const bool first = !Child(CONVERSATION_CHILD_LINE);
    // 1-3: the old list leaves quickly, the old bar fades.
    m_timerReference = 0;
    const uint32_t list = Child(CONVERSATION_CHILD_LIST);
    if (list) {
        // The old list is about to leave, so this is the last chance to learn where the answer
        // stood, unless OnSpeechChanged has already asked.
        if (!m_alreadyShown && previous) {
            ConvResponseInfo info = ConvInfoFromPrevious(*previous);
            ConvSend(list, CONV_LIST_MSG_REPORT, &info, nullptr);
        }
        // The list is only told to leave here. Update destroys it when m_listOut has settled, then
        // sets the slower smoothing back and builds the new line's answers.
        m_listOut.target = 1;
        m_listOut.smooth = LIST_QUICK_OUT;
        m_listState = 2;
    }
    const bool hadTimer = Child(CONVERSATION_CHILD_TIMER) != 0;
    // A bar that is already fading, for instance after a selection, keeps the fade and delay it
    // has.
    if (hadTimer && m_timerState != 2) {
        m_timer.target = 0;
        m_timer.smooth = TIMER_SMOOTH;
        m_timerState = 2;
    }
    // 4-5: the line's panels go; the answer given goes unless shown.
    const bool previousShows = previous && ConvHasDisplayText(*previous) && !m_alreadyShown;
    FrameDestroyIfValid(Child(CONVERSATION_CHILD_SPEAKER));
    FrameDestroyIfValid(Child(CONVERSATION_CHILD_LINE));
    if (previousShows)
        FrameDestroyIfValid(Child(CONVERSATION_CHILD_PREVIOUS));
    // BuildResponses locks the whole list under this same condition, so a titled conversation is
    // one whose answers cannot be pressed. The two tests must stay alike.
    const bool titleWanted = !view.currency && view.role == 1;
    if (!titleWanted)
        FrameDestroyIfValid(Child(CONVERSATION_CHILD_TITLE));
    if (!first)
        ConvPlaySound(CONV_SOUND_LINE);
    // 7: the title names the conversation.
    TextParam name;
    if (titleWanted && !Child(CONVERSATION_CHILD_TITLE) && ConvServerParam(13, c->GetTitle(), &name)) {
        const uint32_t title = FrameCreate(m_frameId, 0x10, CONVERSATION_CHILD_TITLE, CtlTextProc, nullptr);
        CtlTextSetCodedText(title, TextEncodeStrWithParams(CONVERSATION_TEXT_TITLE, {name}).words);
        // The title takes the list's current visibility, so it does not flash up before the
        // answers; Update then moves both together.
        ConvSetOpacity(title, std::min(m_listIn.current, 1 - m_listOut.current));
        FrameSetDepth(title, 3);
        CtlTextSetFont(title, 4);
        FrameSetMouseInput(title, 0);
    }
    // 8: the line panel.
    const uint32_t line = FrameCreate(m_frameId, 0x10, CONVERSATION_CHILD_LINE, ConvLineProc, nullptr);
    FrameSetDepth(line, 1);
    const ConvClient::ConvTexts* texts = c->GetTexts();
    if (!view.noText && texts) {
        // An empty text is passed as null instead of a pointer into an empty array.
        const ConvLineText value{texts->text.Count() ? texts->text.Data() : nullptr, c->GetText3(), view.speaker};
        ConvSend(line, CONV_LINE_MSG_SET, const_cast<ConvLineText*>(&value), nullptr);
    }
    // The new panel starts from the current wipe values. When m_lineIn already stands at 1 from an
    // earlier line and m_lineOut at 0, the new line is fully visible at once and does not wipe in
    // again.
    float wipe[2] = {m_lineIn.current, m_lineOut.current};
    ConvSend(line, CONV_LINE_MSG_WIPE, wipe, nullptr);
    m_lineIn.target = 1;
    m_lineOut.target = 0;
    if (previous && previous->value5 != CONV_KIND_NONE) {
        m_tint.target = 1;
        m_overlayKind = previous->value5;
    } else {
        // Only the tint's target changes. m_overlayKind keeps its old value, so the overlay fades
        // out in the kind it had.
        m_tint.target = 0;
    }
    m_tint.smooth = TINT_SMOOTH;
    ConvLineOverlay overlay{m_overlayKind, m_tint.current};
    ConvSend(line, CONV_LINE_MSG_OVERLAY, &overlay, nullptr);
    // 9: the name plate.
    const uint32_t speaker = FrameCreate(m_frameId, 0x10, CONVERSATION_CHILD_SPEAKER, ConvSpeakerNameProc, nullptr);
    FrameSetDepth(speaker, 7);
    ConvSetOpacity(speaker, Visible(m_lineIn, m_lineOut));
    if (texts && texts->text2.Count() > 1)
        ConvSend(speaker, CONV_SPEAKER_MSG_SET, const_cast<char16_t*>(texts->text2.Data()), nullptr);
    // 10: the answer that led here.
    if (previousShows) {
        const uint32_t shown =
            FrameCreate(m_frameId, 0x10, CONVERSATION_CHILD_PREVIOUS, ConvPrevResponseProc, nullptr);
        FrameSetDepth(shown, 6);
        const ConvPrevValue value{previous->GetText(), previous->value9};
        ConvSend(shown, CONV_PREV_MSG_SET, const_cast<ConvPrevValue*>(&value), nullptr);
        // Makes the next OnArrange set up the slide; until then the panel's place is not known.
        m_placeAnswer = true;
    }
    // 11: the answers and the timer.
    if (first) {
        // On the first line nothing has to leave, so answers and timer are started directly, 0.2
        // and 0.5 seconds from now.
        BuildResponses(LIST_FIRST_DELAY);
        StartTimer(TIMER_FIRST_DELAY);
    } else {
        // A line after one without answers builds its list too.
        if (!list)
            BuildResponses(LIST_AGAIN_DELAY);
        // If a bar was there, Update starts the next one with TIMER_AGAIN_DELAY after the old one
        // has faded.
        if (!hadTimer)
            StartTimer(TIMER_LINE_DELAY);
    }
    // 12-13: karma, cost and the close button.
    ConvShow(Child(CONVERSATION_CHILD_KARMA), c->AnyOptionHasValue7());
    if (const uint32_t cost = Child(CONVERSATION_CHILD_COST)) {
        // A cost of 0 is not sent; the panel is just hidden and keeps its last value.
        if (view.cost) {
            ConvCostValue value{view.cost, view.costType};
            ConvSend(cost, CONV_COST_MSG_SET, &value, nullptr);
        }
        ConvShow(cost, view.cost != 0);
    }
    // Hiding the button for a watcher of a shared conversation also blocks the close key, because
    // End checks the button.
    const bool sharedWatch = view.shared == 1 && (view.role == 1 || view.role == 2);
    ConvShow(Child(CONVERSATION_CHILD_CLOSE), !sharedWatch && !view.noClose);
    // Both flags hold for one line only. Clearing m_fillStopped here lets Update start a new bar
    // even if a selection on the previous line stopped the old one.
    m_alreadyShown = false;
    m_fillStopped = false;
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Does nothing without a conversation or options, or while a list still exists. That guard lets
// OnLine and Update both call it without ending up with two lists.
void Conversation::BuildResponses(float delay) {
    CConversation* c = m_conversation;
    if (!c || !c->GetOptions().Count() || Child(CONVERSATION_CHILD_LIST))
        return;
    const uint32_t list = FrameCreate(m_frameId, 48, CONVERSATION_CHILD_LIST, ConvResponseListProc, nullptr);
    if (!list)
        return;
    FrameSetDepth(list, 2);
    // List states: 0 is no list at work, 1 is appearing or shown, 2 is leaving. A shown list stays
    // at 1; only Update's removal step returns it to 0.
    m_listState = 1;
    m_listDelay = delay;
    m_listIn = WidgetChannel{LIST_OUT, 0, 1, 0};
    m_listOut = WidgetChannel{LIST_OUT, 0, 0, 0};
    const ConvLineView view = ConvReadLine(*c);
    for (const ConvClient::ConvOption* option : c->GetOptions()) {
        ConvResponseInfo info = ConvInfoFromOption(*option);
        info.frameId = 0;
        ConvSend(list, CONV_LIST_MSG_ADD, &info, nullptr);
    }
    // Sends 0 and 0 so that the list starts hidden. Update sends no wipe until the delay has run
    // out, and without this one the list would not know its state in the meantime.
    float wipe[2] = {m_listIn.current, m_listOut.current};
    ConvSend(list, CONV_LIST_MSG_WIPE, wipe, nullptr);
    if (view.role == 1 && !view.currency)
        ConvSend(list, CONV_LIST_MSG_LOCK_ALL, nullptr, nullptr);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Does nothing if the conversation has no time limit, the line wants no timer or a bar already
// exists. The countdown does not depend on it: Update advances the conversation's time even when
// no bar is shown.
void Conversation::StartTimer(float delay) {
    CConversation* c = m_conversation;
    if (!c || c->GetTimerTotal() == 0 || ConvReadLine(*c).noTimer || Child(CONVERSATION_CHILD_TIMER))
        return;
    const uint32_t timer = FrameCreate(m_frameId, 0x10, CONVERSATION_CHILD_TIMER, ConvTimerProc, nullptr);
    FrameSetDepth(timer, 11);
    ConvSetOpacity(timer, 0);
    // Timer states: 1 is appearing, 2 is fading out, 0 is settled. Unlike the list, a fully shown
    // bar returns to 0.
    m_timer = WidgetChannel{TIMER_SMOOTH, 0, 1, 0};
    m_timerState = 1;
    m_timerDelay = delay;
    m_fillStopped = false;
    FrameInvalidateArrange(m_frameId);
}

// Only sets targets and states. Update plays the fades and destroys the window when ClosingSettled
// agrees.
void Conversation::OnClosing(CConversation* c) {
    if (c != m_conversation)
        return;
    m_ended = true;
    ConvPlaySound(CONV_SOUND_ENDED);
    m_lineIn.target = 1;
    m_lineOut.target = 1;
    m_portrait.target = 0;
    m_listOut.target = 1;
    m_timer.target = 0;
    // Set to 2 even when there is no list or bar: Update then runs its removal step, which copes
    // with a missing frame, and brings the state to the 0 that ClosingSettled waits for.
    m_listState = 2;
    m_timerState = 2;
    // Without this the portrait could not fade, since Update holds back a falling portrait while
    // the reveal runs.
    m_revealDelay = 0;
    FrameDestroyIfValid(Child(CONVERSATION_CHILD_PREVIOUS));
}

void Conversation::OnOptionUpdated(CConversation* c, uint32_t answer, uint32_t votes) {
    if (c != m_conversation)
        return;
    uint32_t value[2] = {answer, votes};
    ConvSend(Child(CONVERSATION_CHILD_LIST), CONV_LIST_MSG_VOTES, value, nullptr);
}

void Conversation::OnSelectionChanged(CConversation* c, int32_t answer) {
    if (c != m_conversation)
        return;
    // Negative answers keep their bit pattern, which the list's child codes expect: -1 becomes
    // 0xFFFFFFFF, and adding 20002 modulo 2^32 gives code 20001.
    uint32_t id = static_cast<uint32_t>(answer);
    ConvSend(Child(CONVERSATION_CHILD_LIST), CONV_LIST_MSG_SELECTED, &id, nullptr);
    // With more than 1000 ms left the bar stands still for a second and then fades. With 1000 or
    // less it simply runs on to its end.
    if (c->GetTimerLeft() > TIMER_FADE_MS) {
        m_timer.target = 0;
        m_timerDelay = TIMER_FADE_DELAY;
        m_timerState = 2;
        m_fillStopped = true;
    }
}

// The states are checked as well as the channels, because they reach 0 only after the list and
// timer steps in Update have run. The answer's slide and the overlay's tint are not waited for.
bool Conversation::ClosingSettled() const {
    return !Moving(m_lineIn) && !Moving(m_lineOut) && !Moving(m_portrait) && !Moving(m_listOut) && !Moving(m_timer) &&
           m_listState == 0 && m_timerState == 0;
}

void Conversation::Update(float dt) {
    // 1-2: the answer's slide and the reveal.
    if (AdvanceSlide(&m_slideX, &m_slideY, dt))
        FrameInvalidateArrange(m_frameId);
    const bool revealing = m_revealDelay > 0;
    if (revealing) {
        // In the frame where the delay runs out, revealing is still true, so the portrait gets its
        // new target now and starts to fade in the next frame.
        m_revealDelay -= dt;
        if (m_revealDelay <= 0)
            m_portrait.target = 0;
    }
    // 3: the overlay's tint.
    if (m_tint.Advance(dt)) {
        ConvLineOverlay overlay{m_overlayKind, m_tint.current};
        ConvSend(Child(CONVERSATION_CHILD_LINE), CONV_LINE_MSG_OVERLAY, &overlay, nullptr);
    }
    // 4: the responder's portrait rises at once, fades once the reveal is over.
    if (!revealing || m_portrait.target > m_portrait.current)
        m_portrait.Advance(dt);
    ConvSetOpacity(Child(CONVERSATION_CHILD_RESPONDER), m_portrait.current);
    // The given answer does not fade in with the portrait: it is fully opaque during the reveal
    // and shares the portrait's opacity afterwards.
    ConvSetOpacity(Child(CONVERSATION_CHILD_PREVIOUS), m_revealDelay > 0 ? 1.0f : m_portrait.current);
    // 5: the line's wipes.
    const bool in = m_lineIn.Advance(dt);
    // Both channels are advanced before the test. Written inside the || the second would stand
    // still whenever the first had moved.
    const bool out = m_lineOut.Advance(dt);
    if (in || out) {
        float wipe[2] = {m_lineIn.current, m_lineOut.current};
        ConvSend(Child(CONVERSATION_CHILD_LINE), CONV_LINE_MSG_WIPE, wipe, nullptr);
    }
    const float visible = Visible(m_lineIn, m_lineOut);
    for (uint32_t code : {CONVERSATION_CHILD_SPEAKER, CONVERSATION_CHILD_CLOSE, CONVERSATION_CHILD_KARMA,
                          CONVERSATION_CHILD_COST})
        ConvSetOpacity(Child(code), visible);
    // 6: the answer list; a leaving one makes room for the next line's.
    if (m_listState != 0) {
        // The delay also holds back a list that was told to leave before it had appeared.
        if (m_listDelay > 0) {
            m_listDelay -= dt;
        } else {
            m_listIn.Advance(dt);
            m_listOut.Advance(dt);
            float wipe[2] = {m_listIn.current, m_listOut.current};
            ConvSend(Child(CONVERSATION_CHILD_LIST), CONV_LIST_MSG_WIPE, wipe, nullptr);
            ConvSetOpacity(Child(CONVERSATION_CHILD_TITLE), std::min(m_listIn.current, 1 - m_listOut.current));
            if (m_listState == 2 && !Moving(m_listOut)) {
                FrameDestroyIfValid(Child(CONVERSATION_CHILD_LIST));
                m_listState = 0;
                m_listOut.smooth = LIST_OUT;
                // This is where a later line gets its answers when an older list had to leave
                // first. After the end no new list may appear, or m_listState would never settle.
                if (!m_ended)
                    BuildResponses(LIST_AGAIN_DELAY);
            }
        }
    }
    // 7: the timer bar: full once it has appeared, restarted once it has
    // faded (unless the line's choice stopped it).
    if (m_timerState != 0) {
        if (m_timerDelay > 0) {
            m_timerDelay -= dt;
        } else {
            m_timer.Advance(dt);
            ConvSetOpacity(Child(CONVERSATION_CHILD_TIMER), m_timer.current);
            if (!Moving(m_timer)) {
                // The state is copied and cleared first because StartTimer below sets it to 1;
                // clearing it afterwards would leave the new bar stuck at opacity 0.
                const uint32_t state = m_timerState;
                m_timerState = 0;
                if (state == 1) {
                    // The time left when the bar is fully visible becomes its full length, so it
                    // starts full however long the delay and fade took. With a reference of 8000
                    // ms, 6000 ms left give a fill of 0.75.
                    m_timerReference = m_conversation ? m_conversation->GetTimerLeft() : 0;
                } else {
                    FrameDestroyIfValid(Child(CONVERSATION_CHILD_TIMER));
                    if (!m_ended && !m_fillStopped)
                        StartTimer(TIMER_AGAIN_DELAY);
                }
            }
        }
    }
    // 8: the countdown.
    if (m_conversation && m_conversation->GetTimerTotal()) {
        // Whole milliseconds per frame; what a frame's truncation leaves is
        // kept for the next, so the countdown keeps the clock's pace.
        m_timerCarryMs += dt * 1000.0f;
        // With frames of 16.7 ms the first passes on 16 and keeps 0.7; the second has 17.4, passes
        // on 17 and keeps 0.4. The test for a positive value matters because converting a negative
        // float to unsigned is undefined.
        const uint32_t elapsedMs = m_timerCarryMs > 0 ? static_cast<uint32_t>(m_timerCarryMs) : 0;
        m_timerCarryMs -= static_cast<float>(elapsedMs);
        m_conversation->AdvanceTimer(elapsedMs);
        // The reference is 0 while a bar is still appearing and after a new line has begun, so
        // this test also prevents a division by zero.
        if (Child(CONVERSATION_CHILD_TIMER) && !m_fillStopped && m_timerReference > 0) {
            float fill = static_cast<float>(m_conversation->GetTimerLeft()) / static_cast<float>(m_timerReference);
            ConvSend(Child(CONVERSATION_CHILD_TIMER), CONV_TIMER_MSG_FILL, &fill, nullptr);
        }
    }
    // The end: the window goes once every closing fade has settled.
    if (m_ended && ClosingSettled()) {
        uint32_t shown = 1;
        FrameBroadcastMsg(GP_MSG_CONVERSATION_NAMES, &shown, nullptr);
        ConvClient::CContext* context = ConvCliContextGet();
        // The frame id and the context are taken into locals because destroying the frame ends
        // this object. No member may be touched after FrameDestroy.
        const uint32_t frame = m_frameId;
        Unbind();
        FrameDestroy(frame);
        // The window is gone: the next conversation may open its own.
        if (context)
            context->ActivatePending();
    }
}

void Conversation::OnChildNotify(const FrameNotifyRecord& notice) {
    // The child is checked before the id because the close button and the list both use
    // notification 3.
    if (notice.childCode == CONVERSATION_CHILD_CLOSE && notice.notifyId == 3) {
        End();
        return;
    }
    if (notice.childCode != CONVERSATION_CHILD_LIST)
        return;
    // Only the chosen and place notifications carry this record; the end notification must not
    // read it.
    const auto* info = static_cast<const ConvResponseInfo*>(notice.data);
    switch (notice.notifyId) {
    case CONV_NOTIFY_END:
        if (m_conversation)
            if (ConvClient::CContext* context = ConvCliContextGet())
                context->EndConversation(m_conversation->GetId());
        break;
    case CONV_NOTIFY_CHOSEN:
        ASSERTMSG(info && info->frameId != 0u, "info.frameId != 0u");
        if (!info || !info->frameId || !m_conversation)
            break;
        m_conversation->SelectOption(info->id);
        // Once the player has chosen, the portrait shows the player's own character.
        ConvSend(Child(CONVERSATION_CHILD_RESPONDER), CONV_PORTRAIT_MSG_SET, ConvValue(ConvControlledAgentId()),
                     nullptr);
        break;
    case CONV_NOTIFY_PLACE:
        ASSERTMSG(info && info->frameId != 0u, "info.frameId != 0u");
        // Stored in screen coordinates, so the point stays usable after the answer's frame is
        // gone. OnArrange consumes it, and (0, 0) stands for no known place.
        if (info && info->frameId && FrameIsValid(info->frameId))
            m_clickedAnswer = FrameLocalToScreen(info->frameId, Coord2f{0, 0});
        break;
    default:
        break;
    }
}

// Centres the answer vertically on the portrait: in a window 400 high, an answer 40 high gets y =
// 329 and its middle lies at 349, which is 51 below the top.
Coord2f ConvPrevResponsePlace(Coord2f size, float windowHeight) {
    // The portrait's top is 19 below the window's top; its middle 51.
    return Coord2f{CONV_RESPONDER_SIZE + 6, windowHeight - 51 - size.y / 2};
}

void Conversation::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f line = FrameGetNativeSizeOrZero(Child(CONVERSATION_CHILD_LINE));
    const Coord2f list = FrameGetNativeSizeOrZero(Child(CONVERSATION_CHILD_LIST));
    *record->nativeSize = Coord2f{CONVERSATION_WIDTH, line.y + 50 + list.y};
}

void Conversation::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    const Rect2f all = record->content;
    // The responder's portrait, 19 below the top.
    PlaceAt(Child(CONVERSATION_CHILD_RESPONDER), 0, 19, h);
    // The answer given slides from the clicked answer to its place beside
    // the responder's portrait, above the timer and the line (lower, it
    // would cover both).
    if (const uint32_t shown = Child(CONVERSATION_CHILD_PREVIOUS)) {
        const Coord2f size = FrameMeasure(shown, Coord2f{w, h});
        if (m_placeAnswer) {
            // The slide runs in screen coordinates because its start comes from a frame inside the
            // list. The result is converted back to window coordinates at each arrange.
            const Coord2f target = FrameLocalToScreen(m_frameId, ConvPrevResponsePlace(size, h));
            // Without a clicked place the start equals the target, and the answer appears in its
            // place without sliding.
            const bool clicked = m_clickedAnswer.x != 0 || m_clickedAnswer.y != 0;
            const Coord2f start = clicked ? m_clickedAnswer : target;
            m_slideX = WidgetChannel{m_slideX.smooth, start.x, target.x, 0};
            m_slideY = WidgetChannel{m_slideY.smooth, start.y, target.y, 0};
            // Must be cleared here: the slide itself causes an arrange on each moving frame, and
            // each would otherwise set it up again.
            m_placeAnswer = false;
            m_clickedAnswer = Coord2f{0, 0};
        }
        FrameSetPosSize(shown, FrameScreenToLocal(m_frameId, Coord2f{m_slideX.current, m_slideY.current}), size);
    }
    Rect2f speaker = all;
    speaker.x1 += 30;
    // Lowering the area's upper edge moves the child down, here to 177 below the window's top. The
    // close button, line and list are placed in the same way.
    speaker.y1 -= 177;
    Place(Child(CONVERSATION_CHILD_SPEAKER), 0x18, speaker);
    PlaceAt(Child(CONVERSATION_CHILD_TIMER), 50, 90, h);
    PlaceAt(Child(CONVERSATION_CHILD_KARMA), 33, 210, h);
    PlaceAt(Child(CONVERSATION_CHILD_COST), 65, 200, h);
    Rect2f close = all;
    close.y1 -= 200;
    close.x1 += 30;
    Place(Child(CONVERSATION_CHILD_CLOSE), 0x18, close);
    Rect2f line = all;
    line.y1 -= 15;
    Place(Child(CONVERSATION_CHILD_LINE), 0x12, line);
    Rect2f list = all;
    list.y1 -= 190;
    list.x0 += 50;
    // Title and list share one area; the same condition that shows the title locks the list.
    Place(Child(CONVERSATION_CHILD_TITLE), 0x114, list);
    Place(Child(CONVERSATION_CHILD_LIST), 0x114, list);
}

void Conversation::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONVERSATION_MSG_SET:
        SetConversation(static_cast<CConversation*>(in));
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void Conversation::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_KEYCODE_DOWN:
        if (in && static_cast<const FrameKeyRecord*>(in)->code == CONVERSATION_KEY_CLOSE)
            End();
        break;
    case FRAME_MSG_NOTIFY:
        if (in)
            OnChildNotify(*static_cast<const FrameNotifyRecord*>(in));
        break;
    case FRAME_MSG_UPDATE:
        // Update may destroy the window, so nothing after this call may use the object.
        if (in)
            Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        break;
    default:
        break;
    }
}

void ConversationProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<Conversation>::Proc(hdr, in, out); }

// ---- close button ----

void ConvCloseButton::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 257);
}

void ConvCloseButton::OnDestroy() { CtlArtForget(m_frameId); }

// Must match the 32 by 32 size given to the art in OnFrameMsg.
void ConvCloseButton::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{32, 32}; }

void ConvCloseButton::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        CtlArtBeginContent(m_frameId);
        CtlArtAddFiles(m_frameId, 0, static_cast<const FrameContentRecord*>(in)->rect, 0xFFFFFFFF, 2,
                       {CONVERSATION_CLOSE_ART}, Coord2f{32, 32});
        break;
    case FRAME_MSG_MOUSE_DOWN:
        // A click needs the press and the release on the button. Moving off it in between clears
        // the flag, so a release after coming back does nothing.
        m_pressed = true;
        break;
    case FRAME_MSG_MOUSE_OVER:
        if (!CtlMsgUnsigned(in))
            m_pressed = false;
        break;
    case FRAME_MSG_MOUSE_UP:
        if (m_pressed) {
            m_pressed = false;
            // The 3 is the id that Conversation::OnChildNotify expects from this child before it
            // calls End.
            FrameNotify(m_frameId, 3, 0, nullptr);
        }
        break;
    default:
        break;
    }
}

void ConvCloseButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvCloseButton>::Proc(hdr, in, out);
}

}  // namespace Ui
