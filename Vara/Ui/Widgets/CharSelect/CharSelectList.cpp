/*
 * Shows the account's characters as a row of grid cells and keeps one of them selected. OnCreate
 * fixes the slot count and makes an empty grid; the cells appear at the first Rebuild, which reads
 * the owner's list, pads it with empty cells and selects the first character. Clicks, keys and
 * lookups by name go through Select, which points m_selected at a cell and tells the owner. The
 * cells belong to the grid and are found by index through the frame tree, so m_selected is a
 * borrowed pointer and must be dropped whenever the grid is cleared.
 */
#include "Vara/Ui/Widgets/CharSelect/CharSelectList.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Ui/Controls/CtlSelectionGrid.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"

namespace {

constexpr uint32_t LIST_GRID_STYLES = 0x30;
constexpr uint32_t LIST_ITEM_STYLES = 0x10;
constexpr uint32_t LIST_MARGINS_FILL = 0x60;

// Rebuild, CountCharacters and SelectByName share this filter. They must agree on it, because a
// character's cell is its position among the listed entries, not its index in the owner's list.
bool ListListed(const CharListEntry& entry) { return entry.state == 0; }

void (*s_listPlaySound)(uint64_t group, uint64_t event) = nullptr;

void ListPlay(uint64_t event) {
    if (s_listPlaySound)
        s_listPlaySound(CHAR_SELECT_LIST_SOUND_GROUP, event);
}

}  // namespace

void CharSelectListSetSoundHook(void (*play)(uint64_t group, uint64_t event)) { s_listPlaySound = play; }

void CharSelectList::OnScrolled(uint32_t) { ListPlay(CHAR_SELECT_LIST_SOUND_SCROLL); }

void CharSelectListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CharSelectList>::Proc(hdr, in, out);
}

// The grid is made with this list as its notify target. Without an owner the list still works,
// with the base slots alone and all of them empty.
void CharSelectList::OnCreate(void* createParam) {
    // The create parameter is the owner.
    m_notify = static_cast<ICharSelectListNotify*>(createParam);
    // The sum is taken in 64 bits so that two large server values cannot wrap to a small count
    // before the clamp. With 2 additional and 1 reserved slot it gives 2 + 4 + 1 = 7.
    const uint64_t slots = m_notify ? uint64_t{m_notify->AccountValue(CHAR_SELECT_LIST_VALUE_SLOTS)} +
                                          CHAR_SELECT_LIST_BASE_SLOTS +
                                          m_notify->AccountValue(CHAR_SELECT_LIST_VALUE_RESERVED)
                                    : CHAR_SELECT_LIST_BASE_SLOTS;
    // Two server values: each cell costs a frame tree and its art, so the
    // row is held to a size a screen can show.
    m_slotCount = static_cast<uint32_t>(std::min<uint64_t>(slots, CHAR_SELECT_LIST_MAX_SLOTS));
    if (slots > CHAR_SELECT_LIST_MAX_SLOTS)
        LogPrintfA(LOG_ERROR, "character select: the account's %llu character slots are held to %u",
                   static_cast<unsigned long long>(slots), CHAR_SELECT_LIST_MAX_SLOTS);
    if (CtlSelectionGrid* g = CharAppearanceCreateSelectionGrid(m_frameId, CHAR_SELECT_LIST_GRID, LIST_GRID_STYLES,
                                                                static_cast<ICtlSelectionGridNotify*>(this))) {
        g->SetCellSize(Coord2f{CHAR_SELECT_LIST_CELL, CHAR_SELECT_LIST_CELL});
        // A short row makes the grid narrower: 5 slots give 5 columns, while 12 give 7 and the
        // rest are reached by scrolling.
        g->SetGridSize(std::min(m_slotCount, CHAR_SELECT_LIST_MAX_COLUMNS), 1);
    }
    FrameRegisterKeyCode(m_frameId, CHAR_SELECT_LIST_KEY_NEXT, 0);
    FrameRegisterKeyCode(m_frameId, CHAR_SELECT_LIST_KEY_PREVIOUS, 0);
}

void CharSelectList::OnDestroy() {
    FrameUnregisterAllKeyCodes(m_frameId);
    m_selected = nullptr;
}

CtlSelectionGrid* CharSelectList::Grid() const {
    const uint32_t grid = FrameGetChild(m_frameId, CHAR_SELECT_LIST_GRID);
    return grid ? static_cast<CtlSelectionGrid*>(FrameGetInstance(grid)) : nullptr;
}

// Null for an index past the cells made so far, so callers can loop up to m_slotCount before
// Rebuild has run or after a cell failed to be made.
CharSelectItem* CharSelectList::Item(uint32_t index) const {
    const CtlSelectionGrid* grid = Grid();
    if (!grid || index >= grid->GetItemCount())
        return nullptr;
    const uint32_t frame = FrameGetChild(grid->m_frameId, CTL_SELECTION_GRID_FIRST_ITEM + index);
    return frame ? static_cast<CharSelectItem*>(FrameGetInstance(frame)) : nullptr;
}

// Makes the cells up to and including the index when they are missing: index 2 on an empty grid
// adds three. Null when there is no grid or a cell could not be added.
CharSelectItem* CharSelectList::ItemOrNew(uint32_t index) {
    if (CharSelectItem* item = Item(index))
        return item;
    CtlSelectionGrid* grid = Grid();
    if (!grid)
        return nullptr;
    // The grid numbers its cells in the order they are made.
    while (grid->GetItemCount() <= index) {
        auto* item = static_cast<CharSelectItem*>(
            CharAppearanceAddGridCell(grid, static_cast<ICharSelectItemNotify*>(this), CharSelectItemProc,
                                      LIST_ITEM_STYLES));
        // A failed add ends the loop, which might otherwise never reach the index; the lookup
        // below then finds whether the cell exists.
        if (!item)
            break;
        item->SetNotify(this);
    }
    return Item(index);
}

int32_t CharSelectList::SelectedIndex() const {
    // The test of m_selected stops a missing cell, which is also null, from matching an empty
    // selection.
    for (uint32_t i = 0; m_selected && i < m_slotCount; ++i)
        if (Item(i) == m_selected)
            return static_cast<int32_t>(i);
    return -1;
}

unsigned CharSelectList::CharacterCount() const {
    unsigned n = 0;
    for (uint32_t i = 0; i < m_slotCount; ++i)
        if (const CharSelectItem* item = Item(i); item && !item->IsEmpty())
            ++n;
    return n;
}

// Cells that do not exist are passed over, so a list that has not been rebuilt yet answers true.
bool CharSelectList::PortraitsDrawn() const {
    for (uint32_t i = 0; i < m_slotCount; ++i)
        if (const CharSelectItem* item = Item(i); item && !item->PortraitDrawn())
            return false;
    return true;
}

// Counts from the owner's list and not from the cells, so the totals can be higher than the number
// of slots. Either pointer may be null; without an owner both counts are 0.
void CharSelectList::CountCharacters(uint32_t* normal, uint32_t* reserved) const {
    uint32_t n = 0, r = 0;
    CharListEntry entry;
    for (unsigned i = 0; m_notify && m_notify->GetListEntry(i, &entry); ++i) {
        if (!ListListed(entry))
            continue;
        ++((CharListEntryFlags(entry) & CHAR_LIST_FLAG_RESERVED) ? r : n);
    }
    if (normal)
        *normal = n;
    if (reserved)
        *reserved = r;
}

// Appends the name and a closing zero to the array without clearing it first. With no selection
// nothing is added, not even the zero.
void CharSelectList::GetSelectedName(TArray<char16_t>* name) const {
    ASSERTMSG(name, "charName");
    if (!name || !m_selected)
        return;
    const char16_t* text = m_selected->Entry().name;
    unsigned length = 0;
    // The length limit comes first because the name may fill its array with no terminator.
    while (length < NET_CHARACTER_NAME_CHARS && text[length])
        ++length;
    for (unsigned i = 0; i < length; ++i)
        name->Add(text[i]);
    name->Add(0);
}

void CharSelectList::Rebuild() {
    if (CtlSelectionGrid* grid = Grid())
        grid->ClearItems();
    // The old selection pointed at a cell that has just been cleared. Being null here also keeps
    // Select from taking its early return, so the owner is told even if the same character comes
    // first again.
    m_selected = nullptr;
    uint32_t i = 0;
    CharListEntry entry;
    for (unsigned index = 0; i < m_slotCount && m_notify && m_notify->GetListEntry(index, &entry); ++index) {
        if (!ListListed(entry))
            continue;
        if (CharSelectItem* item = ItemOrNew(i))
            item->SetCharacter(entry);
        // Counts the position even when its cell could not be made, so later characters keep the
        // cell that SelectByName will look for.
        ++i;
    }
    const uint32_t reserved = m_notify ? m_notify->AccountValue(CHAR_SELECT_LIST_VALUE_RESERVED) : 0;
    uint32_t normal = 0, reservedUsed = 0;
    CountCharacters(&normal, &reservedUsed);
    for (; i < m_slotCount; ++i) {
        CharSelectItem* item = ItemOrNew(i);
        if (!item)
            continue;
        item->SetEmpty();
        // Marks a cell when the free reserved slots would fill the row from here to its end. With
        // 7 slots, 2 reserved and 1 of those used, one is free, so only i = 6 is marked (1 >= 7 -
        // 6). The first test keeps the unsigned subtraction from wrapping when more reserved
        // characters exist than slots.
        if (reservedUsed < reserved && reserved - reservedUsed >= m_slotCount - i)
            item->MarkReserved();
    }
    if (CharSelectItem* first = Item(0); first && !first->IsEmpty())
        Select(first);
    else if (m_notify)
        m_notify->OnSelectionChanged(nullptr);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Selecting the current item again does nothing and sends no notice. Null, or an item that is not
// among the cells, clears the selection and the owner gets null. The result is true in every case.
bool CharSelectList::Select(CharSelectItem* item) {
    if (item && item == m_selected)
        return true;
    m_selected = nullptr;
    CharListEntry copy;
    for (uint32_t i = 0; i < m_slotCount; ++i) {
        CharSelectItem* cell = Item(i);
        ASSERTMSG(cell, "frameId");
        if (!cell)
            continue;
        // Every cell is set, not just the old and the new one, so no earlier highlight can stay
        // behind.
        cell->SetSelected(cell == item);
        if (cell == item)
            m_selected = cell;
    }
    if (m_notify) {
        if (m_selected) {
            m_selected->GetEntry(&copy);
            m_notify->OnSelectionChanged(&copy);
        } else {
            m_notify->OnSelectionChanged(nullptr);
        }
    }
    return true;
}

// Compares without regard to case. The position counts listed entries alone: with states 0, 1, 0
// the third entry is cell 1. This holds while the owner's list is the one the last Rebuild read. A
// character beyond the last slot has no cell and gives false.
bool CharSelectList::SelectByName(const char16_t* name) {
    if (!name || !m_notify)
        return false;
    CharListEntry entry;
    uint32_t position = 0;
    for (unsigned index = 0; m_notify->GetListEntry(index, &entry); ++index) {
        if (!ListListed(entry))
            continue;
        if (!StrCmpI(entry.name, name)) {
            CharSelectItem* item = Item(position);
            ASSERTMSG(item, "frameId");
            return item && Select(item);
        }
        ++position;
    }
    return false;
}

void CharSelectList::OnItemClicked(CharSelectItem* item, bool doubleClick) {
    // An empty cell is not selected, so the current character stays; a double click on it still
    // reaches the owner, who learns from the first argument whether the item is the selected one.
    if (!item->IsEmpty() && !Select(item))
        return;
    if (doubleClick) {
        if (m_notify)
            m_notify->OnItemActivated(item == m_selected, item);
        return;
    }
    ListPlay(CHAR_SELECT_LIST_SOUND_SELECT);
}

// One pass finds the last character before the selection and the first after it, skipping empty
// cells. With no selection every character counts as previous, so stepping back picks the last one
// and stepping forward does nothing.
void CharSelectList::Step(bool forward) {
    CharSelectItem* previous = nullptr;
    CharSelectItem* next = nullptr;
    int32_t selectedIndex = -1;
    for (uint32_t i = 0; i < m_slotCount; ++i) {
        CharSelectItem* item = Item(i);
        ASSERTMSG(item, "frameId");
        if (!item || item->IsEmpty())
            continue;
        if (item == m_selected) {
            selectedIndex = static_cast<int32_t>(i);
        } else if (selectedIndex < 0) {
            previous = item;
        } else if (!next) {
            next = item;
        }
    }
    CtlSelectionGrid* grid = Grid();
    if (!forward) {
        // At the first character there is no previous one, and selecting the current item again
        // changes nothing.
        Select(previous ? previous : m_selected);
        // The index was taken before Select moved the selection. Characters fill the row from cell
        // 0 without gaps, so the neighbour is one column away.
        if (selectedIndex > 0 && grid)
            grid->ScrollToColumn(static_cast<uint32_t>(selectedIndex - 1));
    } else if (next) {
        Select(next);
        if (grid)
            grid->ScrollToColumn(static_cast<uint32_t>(selectedIndex + 1));
    }
}

void CharSelectList::OnMsgEx(const FrameMsgHeader* hdr, void*, void*) {
    if (hdr->msgId != CHAR_SELECT_LIST_BROADCAST_DELETED)
        return;
    // The owner hears null first, so it lets go of the deleted character before Rebuild reports
    // the new first one.
    m_selected = nullptr;
    if (m_notify)
        m_notify->OnSelectionChanged(nullptr);
    Rebuild();
}

void CharSelectList::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_KEYCODE_DOWN || !in)
        return;
    const uint32_t code = static_cast<const FrameKeyRecord*>(in)->code;
    if (code == CHAR_SELECT_LIST_KEY_NEXT)
        Step(true);
    else if (code == CHAR_SELECT_LIST_KEY_PREVIOUS)
        Step(false);
}

void CharSelectList::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t grid = FrameGetChild(m_frameId, CHAR_SELECT_LIST_GRID);
    *record->nativeSize = grid ? FrameGetNativeSize(grid) : Coord2f{0, 0};
}

// Zero offsets on all sides make the grid fill the list's frame.
void CharSelectList::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t grid = FrameGetChild(m_frameId, CHAR_SELECT_LIST_GRID)) {
        Rect2f r{0, 0, record->width, record->height};
        FrameSetMargins(grid, LIST_MARGINS_FILL, &r, nullptr);
    }
}
