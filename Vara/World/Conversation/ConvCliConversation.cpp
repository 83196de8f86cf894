// The conversation record.

#include "Vara/World/Conversation/ConvCliConversation.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Vara/World/Conversation/ConvCliContext.h"
#include "Vara/World/Frame/WldContext.h"

namespace ConvClient {

namespace {

// The content of an option's id: the records of this build carry no
// global ids, so there is none until a lookup is installed.
const void* NoContent(uint32_t) { return nullptr; }
// Kept non-null, so AddOption can call it without a test.
constinit ConvContentLookup s_lookup = &NoContent;

// The result ends with a terminator even for null text, so an empty text has a count of 1. A title
// of 70 characters is cut to 64 and stored as 65 elements.
void CopyText(TArray<char16_t>* out, const char16_t* text, unsigned most) {
    out->Clear();
    const unsigned length = text ? StrLen(text) : 0;
    const unsigned kept = length < most ? length : most;
    for (unsigned i = 0; i < kept; ++i)
        out->Add(text[i]);
    out->Add(0);
}

template <class F>
void Tell(const TArray<IConversationNotify*>& listeners, F call) {
    // A listener may leave while it is told: a copy is walked.
    TArray<IConversationNotify*> copy = listeners;
    for (unsigned i = 0; i < copy.Count(); ++i)
        call(copy[i]);
}

}  // namespace

// Null restores the default. Options already added keep the content they were given.
void ConvSetContentLookup(ConvContentLookup lookup) { s_lookup = lookup ? lookup : &NoContent; }

// The page number is set at once, so messages for the first page pass their page check before
// SetPage is called. The count starts at 0: the creator must add a reference.
CConversation::CConversation(uint32_t speaker, uint32_t page, uint32_t id, uint32_t kind, const char16_t* title)
    : m_speaker(speaker), m_id(id), m_kind(kind) {
    m_page.page = page;
    CopyText(&m_title, title, CONV_TITLE_CHARS);
}

CConversation::~CConversation() {
    FreeOptions();
    MemDelete(m_texts);
    MemDelete(m_speech);
}

// After the last reference the object is gone, so the caller must not touch it again.
void CConversation::Release() {
    ASSERTMSG(m_refs, "m_refCount.count");
    if (!m_refs)
        return;
    if (--m_refs == 0)
        MemDelete(this);
}

// A count of 1 is the terminator alone.
const char16_t* CConversation::GetTitle() const { return m_title.Count() > 1 ? m_title.Data() : nullptr; }

const char16_t* CConversation::GetText3() const {
    return m_texts && m_texts->text3.Count() > 1 ? m_texts->text3.Data() : nullptr;
}

// The list owns its options, so pointers taken from GetOptions are invalid after this.
void CConversation::FreeOptions() {
    for (unsigned i = 0; i < m_options.Count(); ++i)
        MemDelete(m_options[i]);
    m_options.Clear();
}

void CConversation::SetPage(const ConvPage& page) {
    const uint32_t keep = page.flags & CONV_PAGE_KEEP;
    m_page = page;
    // These pointers belong to the caller's page and may not outlive the call; the characters are
    // copied below.
    m_page.text = m_page.text2 = m_page.text3 = nullptr;
    m_selected = -1;
    m_pageFinished = false;
    m_timerTotal = page.timer;
    // A time of 5000 leaves 4750 of a total of 5000, so the countdown starts at 0.95. A time of
    // 250 or less gives 0 instead of wrapping around.
    m_timerLeft = page.timer > CONV_TIMER_LEAD_MS ? page.timer - CONV_TIMER_LEAD_MS : 0;
    // Selection, finished mark and countdown are already reset here; only the texts and options
    // carry over.
    if (keep)
        return;
    MemDelete(m_texts);
    m_texts = MemNew<ConvTexts>(WldMemCategory());
    CopyText(&m_texts->text, page.text, CONV_TEXT_CHARS);
    CopyText(&m_texts->text2, page.text2, CONV_TEXT2_CHARS);
    CopyText(&m_texts->text3, page.text3, CONV_TEXT3_CHARS);
    FreeOptions();
}

void CConversation::AddOption(const ConvOptionValues& values) {
    auto* option = MemNew<ConvOption>(WldMemCategory());
    option->optionId = values.optionId;
    option->content = values.contentId ? s_lookup(values.contentId) : nullptr;
    option->value7 = values.value7;
    option->value5 = values.value5;
    option->value8 = values.value8;
    option->value1 = values.value1;
    option->value2 = values.value2;
    option->value9 = values.value9;
    // Three values come from the page as it is now, so SetPage must run before the page's options
    // are added. Options kept across a page change hold on to the earlier page's values.
    option->value3 = m_page.value2;
    option->value4 = m_page.value1;
    option->value6 = m_page.value3;
    CopyText(&option->text, values.text, CONV_TEXT_CHARS);
    m_options.Add(option);
}

// A finish for another page is ignored. The mark is stored so that AnnounceFinishedPage can repeat
// the notice later.
void CConversation::FinishPage(uint32_t page) {
    if (page != m_page.page)
        return;
    m_pageFinished = true;
    Tell(m_listeners, [&](IConversationNotify* n) { n->OnPageFinished(this); });
}

void CConversation::AnnounceFinishedPage() {
    if (m_pageFinished)
        Tell(m_listeners, [&](IConversationNotify* n) { n->OnPageFinished(this); });
}

void CConversation::SetSpeech(uint32_t value, uint32_t speechValue, uint32_t b, uint32_t c, const char16_t* text) {
    m_selected = static_cast<int32_t>(speechValue);
    // On a keeping page the previous line stays, but the selection still changes and the listeners
    // are still told.
    if (!(m_page.flags & CONV_PAGE_KEEP)) {
        MemDelete(m_speech);
        m_speech = MemNew<ConvOption>(WldMemCategory());
        m_speech->optionId = speechValue;
        m_speech->value5 = b;
        m_speech->value8 = 10;
        m_speech->value9 = c;
        m_speech->value2 = 2;
        m_speech->value4 = 4;
        CopyText(&m_speech->text, text, CONV_TEXT_CHARS);
    }
    Tell(m_listeners, [&](IConversationNotify* n) { n->OnSpeechChanged(this, value); });
}

void CConversation::SetSelected(int32_t value) {
    m_selected = value;
    Tell(m_listeners, [&](IConversationNotify* n) { n->OnSelectionChanged(this, value); });
}

// Listeners are not told of the player's own choice. The selection stays even when sending returns
// false.
bool CConversation::SelectOption(uint32_t value) {
    m_selected = static_cast<int32_t>(value);
    return ConvSendSelect(m_id, value);
}

// Only the first option with the id changes, but the listeners are told even if none matches.
void CConversation::UpdateOption(uint32_t optionId, uint32_t value) {
    for (unsigned i = 0; i < m_options.Count(); ++i)
        if (m_options[i]->optionId == optionId) {
            m_options[i]->updateValue = value;
            break;
        }
    Tell(m_listeners, [&](IConversationNotify* n) { n->OnOptionUpdated(this, optionId, value); });
}

float CConversation::AdvanceTimer(uint32_t elapsedMs) {
    // Subtracts no more than what is left, so the unsigned value stops at 0. From 4750 of 5000,
    // 1000 ms leave 3750, and the result is 0.75.
    m_timerLeft -= elapsedMs < m_timerLeft ? elapsedMs : m_timerLeft;
    return m_timerTotal ? static_cast<float>(m_timerLeft) / static_cast<float>(m_timerTotal) : 0.0f;
}

void CConversation::NotifyClosing() {
    Tell(m_listeners, [&](IConversationNotify* n) { n->OnClosing(this); });
}

bool CConversation::AnyOptionHasValue7() const {
    for (unsigned i = 0; i < m_options.Count(); ++i)
        if (m_options[i]->value7)
            return true;
    return false;
}

void CConversation::AddListener(IConversationNotify* notify) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        ASSERTMSG(m_listeners[i] != notify, "m_notifyArray[index] != notify");
    // Where the assertion lets the program go on, a second entry is still refused, so a listener
    // is told once per notice.
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i] == notify)
            return;
    m_listeners.Add(notify);
}

void CConversation::RemoveListener(IConversationNotify* notify) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i] == notify) {
            // Filling the gap with the last listener avoids shifting the rest, but changes the
            // order in which they are told.
            m_listeners[i] = m_listeners[m_listeners.Count() - 1];
            m_listeners.SetCount(m_listeners.Count() - 1);
            return;
        }
}

}  // namespace ConvClient
