#pragma once
// The right-click menus of the game interface: the generic entry list a
// panel creates under one of its frames, fills and places at the click
// point; the entry (bullet icon, text, hover highlight, optional tooltip);
// the drawing, arranging and measuring every menu frame shares; and the
// placement helpers other popups use too.
//
//   const uint32_t menu = ContextMenuCreate(panel, 4);
//   ContextMenuAddEntry(menu, 0, TextEncodeStr(19097), 0);
//   ContextMenuAddEntry(menu, 1, TextEncodeStr(19110), CM_ENTRY_FLAG_DISABLED);
//   ContextMenuPlaceAt(menu, click);
//   // the panel hears notification 3 from child 4 with the chosen entry id
//
// Menus with logic of their own (the user, commander, item, crafting and
// subgroup menus) have their own frame procedure, create their entries with
// ContextMenuEntryProc and their own IContextMenuEntryNotify, and answer
// messages 8, 55 and 56 with the three shared handlers below.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/Frame.h"

namespace Ui {

// ---- constants ----

constexpr float CONTEXT_MENU_MIN_WIDTH = 125;
constexpr float CONTEXT_MENU_ENTRY_GAP = 5;
constexpr float CM_ENTRY_MIN_WIDTH = 75, CM_ENTRY_MIN_HEIGHT = 20;
constexpr float CM_ENTRY_MARGIN = 5;  // left, between icon and text, right
constexpr float CM_ICON_SIZE = 16;
constexpr uint32_t CM_TEXT_COLOR_ENABLED = 0xFFFFFFFF, CM_TEXT_COLOR_DISABLED = 0xFFAAAAAA;
constexpr uint32_t CM_TEXT_DRAW_FLAGS = 16;
constexpr uint32_t CM_FILL_COLOR = 0xFF202020;
constexpr uint32_t CM_BORDER_ART = 0x0103062E, CM_BORDER_SHADER = 6;
constexpr Coord2f CM_BORDER_DIMS{512, 16};
// The default bullet.
constexpr uint32_t CM_BULLET_NORMAL = 0x010302CE, CM_BULLET_HOVERED = 0x010302CF;
// The tooltip's text, with the entry's text as its parameter.
constexpr uint32_t CM_TOOLTIP_TEXT = 46378;
constexpr uint32_t CONTEXT_MENU_STYLE = 0x15;           // ephemeral, popup, arranged by the parent
constexpr uint32_t CONTEXT_MENU_STYLE_EMBEDDED = 0x30;  // inside a menu widget of its own
constexpr uint32_t CM_ENTRY_STYLE = 0x130;              // with its notify target in the create parameter
constexpr uint32_t CM_MENU_MOUSE_INPUT = 0x11F;
constexpr uint32_t CM_ENTRY_FLAG_DISABLED = 0x1;

enum ContextMenuMsg : uint32_t {
    CONTEXT_MENU_MSG_ADD_ENTRY = 77,  // in: const ContextMenuEntryDesc*
};
enum CmEntryMsg : uint32_t {
    CM_ENTRY_MSG_HIGHLIGHT_OFF = 77,
    CM_ENTRY_MSG_HIGHLIGHT_ON = 78,
    CM_ENTRY_MSG_SET_TOOLTIP_TEXT = 80,  // in: const CmEntryTooltipText* or null
    CM_ENTRY_MSG_SET_TOOLTIP_PROC = 81,  // in: the FrameProc or null
};
// From the entry list (as message 49 at its parent, with its child code).
enum ContextMenuNotify : uint32_t {
    CONTEXT_MENU_NOTIFY_CHOSEN = 3,  // value: the entry id (only without owner)
    CONTEXT_MENU_NOTIFY_HOVER = 4,   // value: the entry id, on entering (only without owner)
    CONTEXT_MENU_NOTIFY_CLOSED = 5,  // always, while the list is destroyed
};
// From an entry without notify target, and the tooltip it opened.
enum CmEntryNotify : uint32_t {
    CM_ENTRY_NOTIFY_UNHOVER = 3,
    CM_ENTRY_NOTIFY_HOVER = 5,
    CM_ENTRY_NOTIFY_TOOLTIP = 6,  // value: the tooltip's frame
    CM_ENTRY_NOTIFY_CLICK = 7,
};
enum CmEntryChild : uint32_t {
    CM_ENTRY_CHILD_HIGHLIGHT = 0,
    CM_ENTRY_CHILD_ICON = 1,
    CM_ENTRY_CHILD_TEXT = 2,
    CM_ENTRY_CHILD_TOOLTIP = 3,
};

// An art reference: the archive file id, and a second word always 0.
struct CmArtRef {
    uint32_t fileId;
    uint32_t reserved;
};
constexpr CmArtRef CM_BULLET_NORMAL_REF{CM_BULLET_NORMAL, 0};
constexpr CmArtRef CM_BULLET_HOVERED_REF{CM_BULLET_HOVERED, 0};

// The tail of an entry's description: what an entry made without a notify
// target takes as its create parameter.
struct CmEntryContent {
    const char16_t* text;  // coded; the entry copies it
    uint32_t flags;        // CM_ENTRY_FLAG_DISABLED; no other bit is read
    const CmArtRef* hovered;
    const CmArtRef* normal;
};
// Message 77's in-data at the entry list.
struct ContextMenuEntryDesc {
    uint32_t entryId;  // the entry frame's child code, what the menu reports
    CmEntryContent content;
};
struct CmEntryTooltipText {
    const char16_t* text;    // coded, or null
    const char16_t* second;  // coded, or null: with it the tooltip is a titled one
};

// ---- interfaces ----

// What an entry calls: the list, or a menu with logic of its own.
class IContextMenuEntryNotify {
public:
    virtual void OnEntryHover(uint32_t entryId, bool hovered) = 0;
    virtual void OnEntryClick(uint32_t entryId) = 0;

protected:
    ~IContextMenuEntryNotify() = default;
};

// The list's optional owner, set with FrameSetNotifyTarget.
class IContextMenuNotify {
public:
    virtual void OnEntryChosen(uint32_t entryId) = 0;
    virtual void OnEntryHover(uint32_t entryId) = 0;

protected:
    ~IContextMenuNotify() = default;
};

class IContextMenuEntry {
public:
    virtual void SetContent(const char16_t* text, const CmArtRef* hovered, const CmArtRef* normal) = 0;
    // SetContent with the default bullet.
    virtual void SetText(const char16_t* text) = 0;
    // New coded text for the existing text child.
    virtual void ChangeText(const char16_t* text) = 0;

protected:
    ~IContextMenuEntry() = default;
};

// ---- frame procedures ----

void ContextMenuEntryListProc(const FrameMsgHeader* hdr, void* in, void* out);
void ContextMenuEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void ContextMenuEntryIconProc(const FrameMsgHeader* hdr, void* in, void* out);

// ---- functions ----

// Destroys the parent's child of that code, then creates the entry list as
// that child (CONTEXT_MENU_STYLE). The caller fills and places it.
uint32_t ContextMenuCreate(uint32_t parentId, uint32_t childCode);
// The same with CONTEXT_MENU_STYLE_EMBEDDED, for a list inside a menu widget.
uint32_t ContextMenuCreateEmbedded(uint32_t parentId, uint32_t childCode);
// Adds an entry with the default bullet (flags: CM_ENTRY_FLAG_DISABLED).
void ContextMenuAddEntry(uint32_t menuId, uint32_t entryId, const char16_t* text, uint32_t flags);
// Places the menu at its native size with its top-left corner on the point
// (parent coordinates, y upward): it hangs below the point.
void ContextMenuPlaceAt(uint32_t menuFrameId, Coord2f point);
// ContextMenuPlaceAt on the parent's child; 0 (and nothing done) without one.
uint32_t ContextMenuPlaceChildAt(uint32_t parentFrameId, uint32_t childCode, Coord2f point);
// Sets the child's size to its native size, keeping its corner; 0 without one.
uint32_t ContextMenuFitChild(uint32_t parentFrameId, uint32_t childCode);
// Creates an entry under a menu of its own making (CM_ENTRY_STYLE) that
// reports to notify; the text with the default bullet, greyed when disabled.
uint32_t ContextMenuCreateEntry(uint32_t menuId, uint32_t entryId, IContextMenuEntryNotify* notify,
                                const char16_t* text, bool disabled);
// A placed popup menu (ephemeral style) whose entries changed their size
// (their texts decode after the menu was placed) takes its native size
// again, keeping its top-left corner; menus call it once a frame.
void ContextMenuRefit(uint32_t frameId);
// Message 8, 55 and 56 handlers of every menu frame.
void ContextMenuDrawBackground(uint32_t frameId, const void* contentRecord);
void ContextMenuArrangeEntries(uint32_t frameId, const FrameArrangeRecord* record);
void ContextMenuMeasureEntries(uint32_t frameId, FrameMeasureRecord* record);
// A tooltip with one text (message 80 with {text, null}).
void ContextMenuEntrySetToolTip(uint32_t entryFrameId, const char16_t* text);
IContextMenuEntry* ContextMenuEntryGet(uint32_t entryFrameId);

// ---- controllers ----

class ContextMenuEntryList final : public IContextMenuEntryNotify, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = ContextMenuEntryListProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnEntryHover(uint32_t entryId, bool hovered) override;
    void OnEntryClick(uint32_t entryId) override;

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override { ContextMenuMeasureEntries(m_frameId, record); }
    void OnArrange(FrameArrangeRecord* record) override { ContextMenuArrangeEntries(m_frameId, record); }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    IContextMenuNotify* Owner() const { return static_cast<IContextMenuNotify*>(m_notifyTarget); }
};

class ContextMenuEntry final : public IContextMenuEntry, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = ContextMenuEntryProc;

    void SetContent(const char16_t* text, const CmArtRef* hovered, const CmArtRef* normal) override;
    void SetText(const char16_t* text) override { SetContent(text, &CM_BULLET_HOVERED_REF, &CM_BULLET_NORMAL_REF); }
    void ChangeText(const char16_t* text) override;

    IContextMenuEntryNotify* Notify() const { return static_cast<IContextMenuEntryNotify*>(m_notifyTarget); }
    bool HasToolTipText() const { return m_toolTipText.Count() != 0; }
    FrameProc GetToolTipProc() const { return m_toolTipProc; }
    uint32_t GetTextColor() const { return m_textColor; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void SetHighlight(bool on);
    void RefreshToolTip();
    void SetTextColor(bool enabled);

    TArray<char16_t> m_toolTipText;
    TArray<char16_t> m_toolTipSecond;
    FrameProc m_toolTipProc = nullptr;
    uint32_t m_textColor = CM_TEXT_COLOR_ENABLED;
};

class ContextMenuEntryIcon final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = ContextMenuEntryIconProc;

    void SetArt(const CmArtRef* hovered, const CmArtRef* normal);
    void SetHovered(bool hovered);
    bool IsHovered() const { return m_hovered; }
    // The art drawn now (0: none).
    uint32_t GetShownArt() const { return m_hovered ? m_hoveredArt : m_normalArt; }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{CM_ICON_SIZE, CM_ICON_SIZE}; }
    void OnArrange(FrameArrangeRecord* record) override { (void)record; }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_hoveredArt = 0, m_normalArt = 0;
    bool m_hovered = false;
};

}  // namespace Ui
