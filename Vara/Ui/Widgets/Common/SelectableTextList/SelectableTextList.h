#pragma once
// A vertical list of titled entries of which exactly one is selected. Each
// entry is a SelectableTextListButton: its title over a striped row, a
// highlight that sweeps in while the row is hovered or selected, and drop
// lists (per-entry filters) shown below the title only while it is
// selected. The first entry added is selected; a click on another entry
// selects it and tells the owner.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"

namespace Ui {

class ISelectableTextListNotify {
public:
    virtual void OnSelected(uint32_t code) { (void)code; }
    virtual void OnDropListSelected(uint32_t dropListIndex, int32_t value) { (void)dropListIndex, (void)value; }

protected:
    ~ISelectableTextListNotify() = default;
};

class ISelectableTextListButtonNotify {
public:
    virtual void OnClicked(uint32_t value) = 0;
    virtual void OnDropListSelected(uint32_t dropListIndex, int32_t value) = 0;

protected:
    ~ISelectableTextListButtonNotify() = default;
};

constexpr uint32_t SELECTABLE_LIST_STRIPE_FILE = 197370;
constexpr uint32_t SELECTABLE_LIST_DISABLED_COLOR = 0xFF959595;
// A button's drop list n is its child n + 2.
constexpr uint32_t SELECTABLE_LIST_DROP_LIST_FIRST = 2;

void SelectableTextListButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

class SelectableTextListButton final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SelectableTextListButtonProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void SetTitle(const char16_t* title, uint32_t value);
    void SetSelected(bool selected);
    void AddDropListText(TextCoded text, uint32_t dropListIndex, int32_t value);
    void SetDropListHoverColor(uint32_t dropListIndex, uint32_t color);
    bool IsSelected() const { return (m_flags & SELECTED) != 0; }
    bool IsHighlighted() const { return (m_flags & HIGHLIGHTED) != 0; }
    const WidgetChannel& GetSweep() const { return m_sweep; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    static constexpr uint32_t HIGHLIGHTED = 0x1, SELECTED = 0x2;
    void Rebuild();
    void EvaluateHighlight();

    WidgetChannel m_sweep;
    WidgetChannel m_fade;
    uint32_t m_flags = 0;
    uint32_t m_value = 0;
    TArray<uint32_t> m_dropListCodes;
};

void SelectableTextListProc(const FrameMsgHeader* hdr, void* in, void* out);

class SelectableTextList final : public CtlInstanceBase, private ISelectableTextListButtonNotify {
public:
    static constexpr FrameProc FRAME_PROC = SelectableTextListProc;

    // Nothing for an entry that does not exist or a null text.
    void AddDropListText(TextCoded text, uint32_t entryCode, uint32_t dropListIndex, int32_t value);
    void AddDropListText(TextCoded text, uint32_t entryCode, int32_t value) {
        AddDropListText(text, entryCode, 0, value);
    }
    // The entry must exist.
    void SetDropListHoverColor(uint32_t entryCode, uint32_t dropListIndex, uint32_t color);
    void SetDropListHoverColor(uint32_t entryCode, uint32_t color) { SetDropListHoverColor(entryCode, 0, color); }
    // The title is coded and stays the caller's.
    void AddEntry(const char16_t* title, uint32_t code);
    // Selects without telling the owner.
    void SetSelected(uint32_t code);
    uint32_t GetSelected() const { return m_selectedCode; }
    SelectableTextListButton* GetButton(uint32_t code) const;

    void BuildLayout(CtlWidgetLayout* layout) override;

private:
    struct Entry {
        const char16_t* title;
        uint32_t code;
    };
    void OnClicked(uint32_t value) override;
    void OnDropListSelected(uint32_t dropListIndex, int32_t value) override;
    void RefreshSelection();

    uint32_t m_selectedCode = 0;
    TArray<Entry> m_entries;
};

}  // namespace Ui
