#pragma once
// One cell of the character list: a live portrait of a character of the
// account over the art of the map it stands on, with its level, its
// specialization's (or profession's) icon and the
// icons of its active crafting disciplines, a selection and a hover
// highlight that wipe in and out, and a tooltip naming the character and
// what it crafts; or an empty slot (a reserved one carries a badge).
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"

class CharSelectItem;

// What an item tells the list.
class ICharSelectItemNotify {
public:
    virtual void OnItemClicked(CharSelectItem* item, bool doubleClick) = 0;
    // Whether the account's reserved slots are open (the empty reserved
    // slot's tooltip says so).
    virtual bool ReservedSlotsOpen() { return false; }

protected:
    ~ICharSelectItemNotify() = default;
};

enum CharSelectItemChild : uint32_t {
    CHAR_SELECT_ITEM_LEVEL = 0,
    CHAR_SELECT_ITEM_ICON = 1,
    CHAR_SELECT_ITEM_TOOLTIP = 2,
    CHAR_SELECT_ITEM_DISCIPLINES = 4,
};

// Art of the cell.
constexpr uint32_t CHAR_SELECT_ITEM_MAP_ART = 197127;  // a map without art of its own
constexpr uint32_t CHAR_SELECT_ITEM_STRIP_ART = 197936;
constexpr uint32_t CHAR_SELECT_ITEM_RESERVED_ART = 589698;
constexpr uint32_t CHAR_SELECT_ITEM_SELECT_ART[2] = {196450, 196451};
constexpr uint32_t CHAR_SELECT_ITEM_HOVER_ART[2] = {196448, 196449};
// The art a cell of that summary stands on: the loading art of its map,
// or CHAR_SELECT_ITEM_MAP_ART when the content has no such map or the map
// names no art.
uint32_t CharSelectItemMapArt(const CharSelectSummary& summary);
// The background's margin past the cell on every side.
constexpr float CHAR_SELECT_ITEM_MARGIN = 6;
// The portrait's texture, and its inset in the cell.
constexpr uint32_t CHAR_SELECT_ITEM_PORTRAIT_SIZE = 128;
constexpr float CHAR_SELECT_ITEM_PORTRAIT_INSET = 8;
// The icon a cell of that summary shows: its specialization's own icon
// when the content's specialization record (type 307) of the summary's
// specialization is elite and names one, else the profession's; null for
// an unknown profession.
const char16_t* CharSelectItemIcon(const CharSelectSummary& summary);

class CharSelectItem final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    bool IsReserved() const { return (CharListEntryFlags(m_entry) & CHAR_LIST_FLAG_RESERVED) != 0; }
    // An empty slot: its icon child exists and is hidden.
    bool IsEmpty() const;
    void GetEntry(CharListEntry* out) const;
    const CharListEntry& Entry() const { return m_entry; }
    bool HasSummary() const { return m_valid; }
    void SetCharacter(const CharListEntry& entry);
    void SetSelected(bool selected);
    void MarkReserved() { m_entry.reserved |= CHAR_LIST_FLAG_RESERVED; }
    void SetEmpty();
    void SetNotify(ICharSelectItemNotify* notify) { m_notify = notify; }

    // What the cell shows (tests and tools): its tooltip text.
    void BuildTooltip(TArray<char16_t>* out) const;
    uint32_t SelectWipeState() const { return m_selectWipe.GetWipeState(); }
    // The portrait: the character's composite (null for an empty slot or a
    // summary that does not decode), the renders made and the picture.
    const CompositePlayer* Composite() const { return m_composite; }
    uint32_t PortraitRenders() const { return m_renders; }
    bool HasPortrait() const { return m_stage.picture != nullptr; }
    // Whether the cell shows all it will of its character: it has none
    // (an empty slot), it is hidden (it draws no portrait), or its portrait
    // is rendered from the character as it now stands.
    bool PortraitDrawn() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& r);
    void OpenTooltip();
    void ReleaseComposite();
    void UpdatePortrait();

    ICharSelectItemNotify* m_notify = nullptr;
    CharListEntry m_entry{};
    CharSelectSummary m_summary{};
    bool m_valid = false;
    char16_t m_name[NET_CHARACTER_NAME_CHARS] = {};
    Ui::CWipeTransition m_hoverWipe;
    Ui::CWipeTransition m_selectWipe;
    CompositePlayer* m_composite = nullptr;
    CharAppearanceDollStage m_stage;
    bool m_dirty = false, m_cleared = false;
    uint32_t m_renders = 0;
};

void CharSelectItemProc(const FrameMsgHeader* hdr, void* in, void* out);

// The icons of the active crafting disciplines, two to a row.
class CharSelectDisciplineRow final : public CCtlController {
public:
    void Clear();
    void AddDiscipline(uint32_t discipline);
    void Finish();
    uint32_t Count() const { return m_count; }

    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    uint32_t m_count = 0;
};
