#pragma once
// The hints dialog (dialog 31, the page of a CtlDialog of style 0x1204
// that the dialog manager's slot 47 opens: the tray's hints button): every
// hint the game can show, browsed by category. On the left a search box over
// the list of categories (with a "new hints" row while the hint context
// lists hints the player has not looked at), each with a check once all
// its hints were seen or the share seen so far; on the right the hints of
// the selected category, each with its title, text, picture, a "new" mark
// and a check once seen. The selected category and the search text live in
// the hint context and outlive the dialog; closing it clears the new hints.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/World/Hint/HintContext.h"

namespace Ui {

constexpr uint32_t HINTS_DIALOG_ID = 31;
constexpr uint32_t HINTS_DIALOG_SLOT = 47;
constexpr uint32_t HINT_CATEGORIES = 11;  // 0 to 10
constexpr uint32_t HINT_CATEGORY_ANY = 11;
constexpr uint32_t HINT_CATEGORY_NEW = 12;
constexpr uint32_t HINT_CATEGORY_SEARCH = 13;
constexpr uint32_t HINT_CATEGORY_DEFAULT = 1;
constexpr uint32_t HINT_SEARCH_CHARS = 14;

enum HintsDialogChild : uint32_t {
    HINTS_DIALOG_CHILD_SUMMARY = 0,
    HINTS_DIALOG_CHILD_CATEGORIES = 1,
    HINTS_DIALOG_CHILD_SEARCH = 2,
};
enum HintCategoryChild : uint32_t {
    HINT_CATEGORY_CHILD_CHECK = 0,
    HINT_CATEGORY_CHILD_PERCENT = 1,
    HINT_CATEGORY_CHILD_HIGHLIGHT = 2,
    HINT_CATEGORY_CHILD_NAME = 3,
};
// The search box's edit box, and the text it shows while empty.
constexpr uint32_t HINT_SEARCH_BOX_CHILD_EDIT = 0;
constexpr uint32_t HINT_SEARCH_BOX_TEXT_HINT = 59788;
enum HintEntryChild : uint32_t {
    HINT_ENTRY_CHILD_CHECK = 0,
    HINT_ENTRY_CHILD_TITLE = 1,
    HINT_ENTRY_CHILD_NEW = 2,
    HINT_ENTRY_CHILD_BODY = 3,
    HINT_ENTRY_CHILD_PICTURE = 4,
};

constexpr uint32_t HINTS_DIALOG_TEXT_TITLE = 312220;
constexpr uint32_t HINTS_DIALOG_TEXT_PERCENT = 48610;
constexpr uint32_t HINTS_DIALOG_TEXT_NEW_MARK = 48821;
constexpr uint32_t HINTS_DIALOG_TEXT_NEW_ROW = 337275;
// The name text of a category 0 to 10, or of the new hints (12); 0 for
// any other value.
uint32_t HintCategoryNameText(uint32_t category);

void HintsDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
void HintCategoryProc(const FrameMsgHeader* hdr, void* in, void* out);
void HintSummaryProc(const FrameMsgHeader* hdr, void* in, void* out);
void HintEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void HintSearchBoxProc(const FrameMsgHeader* hdr, void* in, void* out);

// What a category row shows: how many of its hints the player has seen.
struct HintCategoryLook {
    uint32_t total = 0, seen = 0;
    bool complete = false;  // every hint seen (also with none)
    bool check = false;     // the check image shows
    bool percent = false;   // the percentage shows
    uint32_t percentValue = 0;
};
HintCategoryLook HintCategoryDecide(HintClient::CContext* context, uint32_t category);

class CHintsDialog final : public CtlInstanceBase, private HintClient::IHintContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = HintsDialogProc;
    // Puts the text in the search box and searches for it.
    void Search(const char16_t* text);
    uint32_t GetCategoryList() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void OnContextDestroyed() override {
        if (m_context)
            m_context->RemoveNotify(this);
        m_context = nullptr;
    }
    HintClient::CContext* m_context = nullptr;
};

// The search box above the category list: what is typed (its first 14
// characters) becomes the hint context's search text.
class CHintSearchBox final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = HintSearchBoxProc;
    uint32_t GetEdit() const { return FrameGetChild(m_frameId, HINT_SEARCH_BOX_CHILD_EDIT); }
    // Puts the text in the box and searches for it.
    void Search(const char16_t* text);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    TArray<char16_t> m_hint;  // the empty box's text, kept while the box lives
};

class CHintCategory final : public CtlInstanceBase, private HintClient::IHintContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = HintCategoryProc;
    uint32_t GetCategory() const { return m_category; }
    void SetCategory(uint32_t category);
    bool IsComplete() const { return m_complete; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnModeChanged(uint32_t previousMode) override;
    void OnHintQueued(const HintClient::HintDef* hint) override;
    void OnContextDestroyed() override {
        if (m_context)
            m_context->RemoveNotify(this);
        m_context = nullptr;
    }
    void Refresh();
    void TellSelected();

    HintClient::CContext* m_context = nullptr;
    uint32_t m_category = HINT_CATEGORY_ANY;
    bool m_complete = false;
};

class CHintSummary final : public CtlInstanceBase, private HintClient::IHintContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = HintSummaryProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    // The list of entries (the scrolling view's page).
    uint32_t GetEntryList() const;
    bool IsScrollPending() const { return m_scrollPending; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnModeChanged(uint32_t previousMode) override;
    void OnContextDestroyed() override {
        if (m_context)
            m_context->RemoveNotify(this);
        m_context = nullptr;
    }
    void Rebuild();
    void Add(const HintClient::HintDef* hint);
    void ScrollToCurrent();

    HintClient::CContext* m_context = nullptr;
    bool m_scrollPending = false;
};

class CHintEntry final : public CtlInstanceBase, private HintClient::IHintContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = HintEntryProc;
    void SetHint(const HintClient::HintDef* hint);
    const HintClient::HintDef* GetHint() const { return m_hint; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void OnHintQueued(const HintClient::HintDef* hint) override;
    void OnContextDestroyed() override {
        if (m_context)
            m_context->RemoveNotify(this);
        m_context = nullptr;
    }
    void Refresh();

    HintClient::CContext* m_context = nullptr;
    const HintClient::HintDef* m_hint = nullptr;
    // The hint and picture whose picture was checked last, and the answer.
    const HintClient::HintDef* m_checkedHint = nullptr;
    uint32_t m_checkedImage = 0;
    bool m_pictureUsable = false;
};

}  // namespace Ui
