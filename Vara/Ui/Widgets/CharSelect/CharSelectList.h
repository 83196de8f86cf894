#pragma once
// The character list of the character-select screen: one square cell a
// character slot of the account (CharSelectItem) in a selection grid of at
// most seven columns. The account's characters (entries whose state is 0)
// fill the first cells; the rest are empty slots, the last of them the
// free reserved ones. The list keeps one selection and tells its owner of
// every change; the keys step through the characters (30 on, 29 back); a
// double click activates a cell, which the owner answers by playing the
// character or creating one. A confirmed deletion (game broadcast
// 0x10000006) rebuilds the list from no selection.
//
// The slot count is the account's additional slots (server value 1), four
// base slots and its reserved slots (server value 49), fixed when the list
// is made and held at 64 cells (each has its own art and children).
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Services/Token/Token.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectItem.h"

#include "Vara/Ui/Controls/CtlSelectionGrid.h"

// What the list tells its owner and asks of it.
class ICharSelectListNotify {
public:
    // A copy of the selected character's entry, or null.
    virtual void OnSelectionChanged(const CharListEntry* entry) = 0;
    virtual void OnItemActivated(bool isSelected, CharSelectItem* item) = 0;
    // The account's list in order (false past its end) and its server
    // values.
    virtual bool GetListEntry(unsigned index, CharListEntry* out) = 0;
    virtual uint32_t AccountValue(uint32_t id) = 0;
    virtual bool ReservedSlotsOpen() { return false; }

protected:
    ~ICharSelectListNotify() = default;
};

constexpr uint32_t CHAR_SELECT_LIST_GRID = 0;
constexpr uint32_t CHAR_SELECT_LIST_BROADCAST_DELETED = 0x10000006;
constexpr uint32_t CHAR_SELECT_LIST_KEY_NEXT = 30, CHAR_SELECT_LIST_KEY_PREVIOUS = 29;
constexpr uint32_t CHAR_SELECT_LIST_VALUE_SLOTS = 1, CHAR_SELECT_LIST_VALUE_RESERVED = 49;
constexpr uint32_t CHAR_SELECT_LIST_BASE_SLOTS = 4;
constexpr uint32_t CHAR_SELECT_LIST_MAX_SLOTS = 64;
constexpr uint32_t CHAR_SELECT_LIST_MAX_COLUMNS = 7;
constexpr float CHAR_SELECT_LIST_CELL = 105;

class CharSelectList final : public CCtlController, private ICharSelectItemNotify, private ICtlSelectionGridNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {CHAR_SELECT_LIST_BROADCAST_DELETED};

    void CountCharacters(uint32_t* normal, uint32_t* reserved) const;
    void GetSelectedName(TArray<char16_t>* name) const;
    bool SelectByName(const char16_t* name);
    void Rebuild();

    uint32_t SlotCount() const { return m_slotCount; }
    // The item of cell i, or null.
    CharSelectItem* Item(uint32_t index) const;
    CharSelectItem* Selected() const { return m_selected; }
    // The cell of the selected item, or -1.
    int32_t SelectedIndex() const;
    // The characters the cells show, in order (state-0 entries).
    unsigned CharacterCount() const;
    // Whether every cell shows all it will of its character
    // (CharSelectItem::PortraitDrawn).
    bool PortraitsDrawn() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    bool Select(CharSelectItem* item);
    CharSelectItem* ItemOrNew(uint32_t index);
    CtlSelectionGrid* Grid() const;
    void Step(bool forward);
    void OnItemClicked(CharSelectItem* item, bool doubleClick) override;
    bool ReservedSlotsOpen() override { return m_notify && m_notify->ReservedSlotsOpen(); }
    void OnScrolled(uint32_t childCode) override;

    ICharSelectListNotify* m_notify = nullptr;
    CharSelectItem* m_selected = nullptr;
    uint32_t m_slotCount = 0;
};

void CharSelectListProc(const FrameMsgHeader* hdr, void* in, void* out);

// The list's sounds: a character selected by a single click, and the grid
// paged. They go to the audio's script events (null: none).
constexpr uint64_t CHAR_SELECT_LIST_SOUND_GROUP = Token64("CharList").Bits();
constexpr uint64_t CHAR_SELECT_LIST_SOUND_SELECT = Token64("Select").Bits();
constexpr uint64_t CHAR_SELECT_LIST_SOUND_SCROLL = Token64("Scroll").Bits();
void CharSelectListSetSoundHook(void (*play)(uint64_t group, uint64_t event));
