#pragma once
// The five cells of a contact-list row, one per column: status, name (with
// the editing of the client's note on the contact), group finding, location
// and a numeric value. Each cell is bound to one portal contact by target
// id (it never keeps the contact alive), redraws itself from the portal's
// notifications and asks its row to re-sort after every visible change.
// The compare functions sort the grid's columns (true: the first cell's row
// belongs after the second's).
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlObject.h"

namespace Ui {

enum CntColumn : uint32_t {
    CNT_COLUMN_STATUS = 0,
    CNT_COLUMN_NAME = 1,
    CNT_COLUMN_LFG = 2,
    CNT_COLUMN_LOCATION = 3,
    CNT_COLUMN_NUMBER = 4,
    CNT_COLUMNS = 5,
};

constexpr uint32_t CNT_NAME_COLOR_PARTY = 0xFF2099F2;
constexpr uint32_t CNT_NAME_COLOR_DIM = 0xFF808080;
constexpr uint32_t CNT_NAME_COLOR_NONE = 0;  // the text's own colour
constexpr uint32_t CNT_NOTE_CHARS = 72;
constexpr float CNT_NAME_MIN_HEIGHT = 25.0f;
constexpr float CNT_LFG_SIZE = 16.0f;
constexpr float CNT_STATUS_WIDTH = 130.0f;
constexpr uint32_t CNT_LFG_COLOR = 0xFF40C0A0;

// The name cell's children.
constexpr uint32_t CNT_NAME_CHILD_TEXT = 0;
constexpr uint32_t CNT_NAME_CHILD_EDIT = 1;

// What every cell offers the list and the grid.
class ICntCell {
public:
    // Binds the cell to the contact of that target and refreshes it.
    virtual void SetContact(const Guid& targetId) = 0;
    // The sort value (status, group-finding flag, number) and text (name,
    // location) of what the cell shows now; the text is the cell's own
    // (never null), valid until the cell shows something else.
    virtual int64_t SortValue() const = 0;
    virtual const char16_t* SortText() const = 0;

protected:
    ~ICntCell() = default;
};

// The cell of a frame made by one of the cell procedures (null otherwise).
ICntCell* CntCellGet(uint32_t cellFrame);

void CntStatusGridCellProc(const FrameMsgHeader* hdr, void* in, void* out);
void CntNameGridCellProc(const FrameMsgHeader* hdr, void* in, void* out);
void CntLfgGridCellProc(const FrameMsgHeader* hdr, void* in, void* out);
void CntLocationGridCellProc(const FrameMsgHeader* hdr, void* in, void* out);
void CntNumberGridCellProc(const FrameMsgHeader* hdr, void* in, void* out);

// Starts editing the note in a name cell: an edit box over the name.
void CntNameGridCellBeginEditNote(uint32_t nameCell);

// The column compare functions.
bool CntCompareStatus(uint32_t first, uint32_t second);
bool CntCompareName(uint32_t first, uint32_t second);
bool CntCompareLfg(uint32_t first, uint32_t second);
bool CntCompareLocation(uint32_t first, uint32_t second);
bool CntCompareNumber(uint32_t first, uint32_t second);

// The comparisons on values, as the compare functions apply them.
bool CntStatusAfter(int64_t first, int64_t second);
// Walks both texts together: where both stand at a digit each reads a
// number (a leading 0x hexadecimal, a leading 0 octal, else decimal) and
// the larger number is the greater text; elsewhere code units compare.
// Negative, zero or positive as the first text is less, equal or greater.
int CntNaturalCompare(const char16_t* first, const char16_t* second);
// An empty first location sorts before a non-empty second one, a non-empty
// first never before an empty second.
bool CntLocationAfter(const char16_t* first, const char16_t* second);

// The name's colour for a contact (CNT_NAME_COLOR_NONE: no override).
uint32_t CntNameColor(const PortalClient::CContext& portal, const PortalClient::CContact& contact);
// The note's character filter (the character, the one before it; 0 refuses).
char16_t CntNoteFilter(char16_t ch, char16_t prev, char16_t next);
// The contact's status as the cells read it (offline without a user record).
uint32_t CntContactStatus(const PortalClient::CContact* contact);

}  // namespace Ui
