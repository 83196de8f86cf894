#pragma once
// One NPC conversation the game server holds with the player: who speaks,
// its title, the page shown now (texts, a countdown, page values), the
// options the player may choose on it, the NPC's current line and the value
// last selected. The conversation window reads it and listens to it; the
// context (ConvCliContext.h) feeds it the server's messages.
//
// Reference-counted: the context holds one reference while the
// conversation is current or pending; FindConversation hands out another.

#include <cstdint>

#include "Core/Collections/Array.h"

namespace ConvClient {

class CConversation;

constexpr unsigned CONV_TEXT_CHARS = 512;
constexpr unsigned CONV_TEXT2_CHARS = 64;
constexpr unsigned CONV_TEXT3_CHARS = 128;
constexpr unsigned CONV_TITLE_CHARS = 64;
// Page flags.
constexpr uint32_t CONV_PAGE_KEEP = 1u << 0;  // texts and options stay when the page changes
constexpr uint32_t CONV_PAGE_FLAG_1 = 1u << 1;
constexpr uint32_t CONV_PAGE_FLAG_2 = 1u << 2;
constexpr uint32_t CONV_PAGE_FLAG_3 = 1u << 3;
// The countdown starts this much short of the server's time.
constexpr uint32_t CONV_TIMER_LEAD_MS = 250;

// An option of a page, or the NPC's line; values by their order in the
// option interface.
struct ConvOption {
    TArray<char16_t> text;  // with its terminator
    uint32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0;
    uint32_t optionId = 0;
    uint32_t value5 = 0, value6 = 0, value7 = 0, value8 = 0, value9 = 0;
    const void* content = nullptr;
    uint32_t updateValue = 0;
    uint32_t kind = 3;
    const char16_t* GetText() const { return text.Count() ? text.Data() : u""; }
    // Coded text begins with a character above 0x100.
    bool IsCodedText() const { return text.Count() && text[0] > 0x100; }
};

struct ConvTexts {
    TArray<char16_t> text, text2, text3;
};

class IConversationNotify {
public:
    virtual void OnSpeechChanged(CConversation*, uint32_t value) { (void)value; }
    virtual void OnPageFinished(CConversation*) {}
    virtual void OnClosing(CConversation*) {}
    virtual void OnOptionUpdated(CConversation*, uint32_t optionId, uint32_t value) { (void)optionId, (void)value; }
    virtual void OnSelectionChanged(CConversation*, int32_t value) { (void)value; }

protected:
    ~IConversationNotify() = default;
};

// The values of a page (message 552).
struct ConvPage {
    uint32_t page = 0;
    uint32_t timer = 0;
    uint32_t value1 = 0;
    uint32_t flags = 0;
    uint32_t value2 = 0, value3 = 0, value4 = 0;
    uint32_t value5 = 2;
    uint32_t value6 = 0;
    const char16_t* text = nullptr;
    const char16_t* text2 = nullptr;
    const char16_t* text3 = nullptr;
};

// An option's values as the server gives them (messages 548 and 549).
struct ConvOptionValues {
    uint32_t optionId = 0, contentId = 0;
    uint32_t value7 = 0, value5 = 0, value8 = 0, value1 = 0, value2 = 0, value9 = 0;
    const char16_t* text = nullptr;
};

// Finds an option's content record by its id (0: none); the default asks
// the content database. Tools and tests install their own.
using ConvContentLookup = const void* (*)(uint32_t contentId);
void ConvSetContentLookup(ConvContentLookup lookup);

class CConversation {
public:
    CConversation(uint32_t speaker, uint32_t page, uint32_t id, uint32_t kind, const char16_t* title);
    CConversation(const CConversation&) = delete;
    CConversation& operator=(const CConversation&) = delete;

    void AddRef() { ++m_refs; }
    // At 0 the conversation frees itself; releasing one without references
    // is the caller's mistake (an assertion).
    void Release();
    uint32_t GetRefCount() const { return m_refs; }

    uint32_t GetSpeaker() const { return m_speaker; }
    uint32_t GetId() const { return m_id; }
    uint32_t GetPage() const { return m_page.page; }
    uint32_t GetKind() const { return m_kind; }
    // Null when the title is empty.
    const char16_t* GetTitle() const;

    void SetPage(const ConvPage& page);
    void AddOption(const ConvOptionValues& values);
    void FinishPage(uint32_t page);
    void SetSpeech(uint32_t value, uint32_t speechValue, uint32_t b, uint32_t c, const char16_t* text);
    void SetSelected(int32_t value);
    // The player's choice: kept and sent to the game server (177).
    bool SelectOption(uint32_t value);
    void UpdateOption(uint32_t optionId, uint32_t value);
    // Counts the countdown down; the part of it left (0 without one).
    float AdvanceTimer(uint32_t elapsedMs);
    void NotifyClosing();
    void AnnounceFinishedPage();

    uint32_t GetPageValue1() const { return m_page.value1; }
    uint32_t GetPageValue2() const { return m_page.value2; }
    uint32_t GetPageValue4() const { return m_page.value4; }
    uint32_t GetPageValue5() const { return m_page.value5; }
    uint32_t GetPageValue6() const { return m_page.value6; }
    uint32_t GetTimerTotal() const { return m_timerTotal; }
    uint32_t GetTimerLeft() const { return m_timerLeft; }
    bool GetFlag1() const { return (m_page.flags & CONV_PAGE_FLAG_1) != 0; }
    bool GetFlag2() const { return (m_page.flags & CONV_PAGE_FLAG_2) != 0; }
    bool GetFlag3() const { return (m_page.flags & CONV_PAGE_FLAG_3) != 0; }
    const ConvTexts* GetTexts() const { return m_texts; }
    // The third text, or null when it is empty.
    const char16_t* GetText3() const;
    const ConvOption* GetSpeech() const { return m_speech; }
    const TArray<ConvOption*>& GetOptions() const { return m_options; }
    int32_t GetSelected() const { return m_selected; }
    bool AnyOptionHasValue7() const;
    bool IsPageFinished() const { return m_pageFinished; }

    void AddListener(IConversationNotify* notify);
    void RemoveListener(IConversationNotify* notify);

    // Release frees the conversation; nothing else does.
    ~CConversation();

private:
    void FreeOptions();

    uint32_t m_speaker;
    uint32_t m_id;
    uint32_t m_kind;
    TArray<char16_t> m_title{128};
    ConvPage m_page;
    uint32_t m_timerTotal = 0;
    uint32_t m_timerLeft = 0;
    ConvTexts* m_texts = nullptr;
    ConvOption* m_speech = nullptr;
    TArray<ConvOption*> m_options{64};
    int32_t m_selected = -1;
    bool m_pageFinished = false;
    TArray<IConversationNotify*> m_listeners{64};
    uint32_t m_refs = 0;
};

}  // namespace ConvClient
