// A row of skill bar slots.

#include "Vara/Ui/Widgets/Skillbar/SbRoot.h"

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/Skillbar/Skillbar.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Skillbar/SbGuardianSmite.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"

namespace Ui {

namespace {

using namespace SbRootMetrics;

// Lays out a row of skill bar slots and paints a coloured plate behind each group of them. The
// styles fix the range of positions at creation, and every slot is a child frame addressed by its
// position. Setting a character passes it on to the children and registers for inventory and skill
// bar changes. Weapon changes invalidate both layout and drawing, which each work out the grouping
// again from the equipped items and step through x in the same way, so they must change together.
// The special slot follows bar slot 18 and zooms through a tweened scale.
constexpr SbGroup SB_ROOT_GROUP_TWO_HANDED{0, 5, 0xFFA50A0A};
// The ranges are half-open and join without holes from 0 to 10, so each position falls in exactly
// one group. Their sizes are 3, 2, 1, 3 and 1, and a new size would also need a plate in
// SbRootPlate.
constexpr SbGroup SB_ROOT_GROUPS[] = {
    {0, 3, 0xFFA50A0A},  // main hand
    {3, 5, 0xFFA77A22},  // off hand
    {5, 6, 0xFF398E17},  // heal
    {6, 9, 0xFFC0C0C0},  // utilities
    {9, 10, 0xFFD0AB00}, // elite
};
constexpr uint32_t SB_ROOT_PLATE_KIND = 2;
const char16_t SB_ROOT_INVENTORY_NAME[] = u"..\\..\\..\\Vara\\Ui\\Widgets\\Skillbar\\SbRoot.cpp";

uint32_t SB_ROOT_PositionSlot(uint32_t position) { return SkillbarKeyIndexToSlot(position); }

}  // namespace

// Two hands merge the first two groups: position 3 gives {3, 5} with one-handed weapons and {0, 5}
// with a two-handed one. Positions from 5 up give the same group either way.
const SbGroup* SbRootGroup(uint32_t position, bool twoHanded) {
    ASSERTMSG(position < 10, "slotIndex");
    if (position >= 10)
        return nullptr;
    if (twoHanded && position < 5)
        return &SB_ROOT_GROUP_TWO_HANDED;
    for (const SbGroup& group : SB_ROOT_GROUPS)
        if (position >= group.first && position < group.end)
            return &group;
    return nullptr;
}

// One-handed, [0, 5) is 5 * 52 plus the gap before position 3, so 271; two-handed it is 260. [5,
// 10) is 260 plus the gaps before 6 and 9, so 282.
float SbRootWidth(uint32_t first, uint32_t end, bool twoHanded) {
    float width = 0;
    for (uint32_t p = first; p < end; ++p) {
        const SbGroup* group = SbRootGroup(p, twoHanded);
        // A group that starts the range gets no gap, so the row has no leading space.
        if (p != first && group && group->first == p)
            width += GROUP_GAP;
        width += SLOT_WIDTH;
    }
    return width;
}

// The inner rectangles are 52 high, the same as HEIGHT less PLATE_BOTTOM (74 - 22). An unlisted
// size leaves *out untouched.
bool SbRootPlate(uint32_t size, SbPlate* out) {
    switch (size) {
    case 1: *out = {0x3071E, {128, 64}, {8, 14, 60, 66}}; return true;
    case 2: *out = {0x30720, {128, 64}, {8, 14, 114, 66}}; return true;
    case 3: *out = {0x3071F, {256, 64}, {8, 14, 166, 66}}; return true;
    case 5: *out = {0x3071D, {512, 64}, {8, 14, 272, 66}}; return true;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'size'");
        return false;
    }
}

// The weapons count as two-handed when both hands report the same item pointer, which also holds
// when both report null. Without a character or an inventory the row is grouped as one-handed.
bool CSkillbarRoot::IsTwoHanded() const {
    CharClient::CInventory* inventory = m_character ? m_character->GetInventory() : nullptr;
    if (!inventory)
        return false;
    const uint32_t locale = m_character->GetLocale();
    return inventory->GetSelectedOffHandItem(locale) == inventory->GetSelectedMainHandItem(locale);
}

void CSkillbarRoot::OnCreate(void* createParam) {
    (void)createParam;
    ASSERTMSG(!FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET), "0");
    const bool weapons = FrameTestStyles(m_frameId, SKILLBAR_ROOT_STYLE_WEAPONS);
    const bool utilities = FrameTestStyles(m_frameId, SKILLBAR_ROOT_STYLE_UTILITIES);
    // Weapons alone gives [0, 5) and utilities alone gives [5, 10). With both or neither, the
    // first test picks 0 and the second picks 10.
    m_first = weapons || !utilities ? 0 : 5;
    m_end = utilities || !weapons ? 10 : 5;
    FrameSetMouseInput(m_frameId, 0x11F);
    if (weapons && !utilities) {
        const uint32_t smite = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                           SKILLBAR_ROOT_CHILD_SMITE, SbGuardianSmiteProc, nullptr);
        FrameSetDepth(smite, 0);
    }
    for (uint32_t p = m_first; p < m_end; ++p) {
        // The selection hint raised when a slot's choice opens.
        static const uint32_t HINT_UTILITY = 7, HINT_NONE = 10;
        // The slot reads the hint through this pointer in its OnCreate, as the preset style is not
        // passed here.
        const uint32_t* hint = p >= 5 ? &HINT_UTILITY : &HINT_NONE;
        const uint32_t slot = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, SKILLBAR_ROOT_FIRST_SLOT_CHILD + p,
                                          SkillbarSlotProc, const_cast<uint32_t*>(hint));
        FrameSetDepth(slot, 2);
        const uint32_t barSlot = SB_ROOT_PositionSlot(p);
        // The child code holds the row position while the message carries the bar slot. The
        // pointer is to a local, so this relies on the slot copying the number before the loop
        // moves on.
        FrameSendMsg(slot, SKILLBAR_SLOT_MSG_SET_SLOT, const_cast<uint32_t*>(&barSlot), nullptr);
    }
    if (weapons && !utilities) {
        const uint32_t special = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                             SKILLBAR_ROOT_CHILD_SPECIAL, SkillbarSlotProc, nullptr);
        FrameSetDepth(special, 1);
        const uint32_t barSlot = 18;
        FrameSendMsg(special, SKILLBAR_SLOT_MSG_SET_SLOT, const_cast<uint32_t*>(&barSlot), nullptr);
        // It starts hidden, which makes ShowSpecial(false) do nothing until a skill has been
        // shown.
        FrameSetOpacity(special, 0);
        FrameEnable(special, false);
        FrameShow(special, false);
    }
}

void CSkillbarRoot::OnDestroy() {
    // The tween writes into a member of this object, so it has to stop before the object goes
    // away.
    FrameTweenStop(&m_specialScale);
    Unregister();
    CtlArtForget(m_frameId);
}

void CSkillbarRoot::Unregister() {
    if (!m_character)
        return;
    if (m_inventoryRegd)
        if (CharClient::CInventory* inventory = m_character->GetInventory())
            inventory->UnregisterNotify(this, SB_ROOT_INVENTORY_NAME);
    if (m_skillbarRegd)
        if (CharClient::CSkillbar* bar = m_character->GetSkillbar())
            bar->RemoveNotify(this);
    m_inventoryRegd = m_skillbarRegd = false;
}

void CSkillbarRoot::SetCharacter(CharClient::CCharacter* character) {
    if (character != m_character) {
        // Unregister reaches the old listeners through m_character, so it must run before the
        // pointer is replaced.
        Unregister();
        m_character = character;
        if (m_character) {
            if (CharClient::CInventory* inventory = m_character->GetInventory()) {
                inventory->RegisterNotify(this, SB_ROOT_INVENTORY_NAME);
                m_inventoryRegd = true;
            }
            if (CharClient::CSkillbar* bar = m_character->GetSkillbar())
                m_skillbarRegd = bar->AddNotify(this);
        }
    }
    for (uint32_t p = m_first; p < m_end; ++p)
        FrameSendMsg(FrameGetChild(m_frameId, SKILLBAR_ROOT_FIRST_SLOT_CHILD + p), SKILLBAR_SLOT_MSG_SET_CHARACTER,
                     m_character, nullptr);
    if (const uint32_t smite = FrameGetChild(m_frameId, SKILLBAR_ROOT_CHILD_SMITE))
        static_cast<CSmiteMeter*>(FrameGetInstance(smite))->SetCharacter(m_character);
    if (const uint32_t special = FrameGetChild(m_frameId, SKILLBAR_ROOT_CHILD_SPECIAL)) {
        FrameSendMsg(special, SKILLBAR_SLOT_MSG_SET_CHARACTER, m_character, nullptr);
        const CharClient::CSkillbar* bar = m_character ? m_character->GetSkillbar() : nullptr;
        // The slot 18 callbacks report changes, so a skill already there must be looked up here.
        ShowSpecial(bar && bar->GetSlotSkillDef(18));
    }
    Regroup();
    FrameInvalidateMeasure(m_frameId);
}

void CSkillbarRoot::ShowSpecial(bool show) {
    const uint32_t special = FrameGetChild(m_frameId, SKILLBAR_ROOT_CHILD_SPECIAL);
    if (!special)
        return;
    if (show) {
        // It zooms in from three times its size while it fades in.
        m_specialScale = 3.0f;
        FrameTweenStart(m_frameId, &m_specialScale, 0.25f, SPECIAL_REST_SCALE, 1, FRAME_TWEEN_FLAG_ARRANGE, nullptr,
                        nullptr);
        // Makes the update message ask for a new arrange until the zoom has reached its rest
        // scale.
        m_settled = false;
        FrameShow(special, true);
        FrameTweenOpacity(special, 0, 1, 0.08f, 0);
        FrameEnable(special, true);
    } else if (FrameIsShown(special)) {
        FrameTweenOpacity(special, 1, 0, 0.08f, 0);
        FrameEnable(special, false);
    }
}

void CSkillbarRoot::Regroup() {
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

// For the weapon half this is 271 - 260 = 11 when two-handed and 0 otherwise.
float CSkillbarRoot::LeftShift() const {
    // A two-handed row (one gap fewer) ends where a one-handed row ends.
    if (m_first != 0)
        return 0;
    return SbRootWidth(m_first, m_end, false) - SbRootWidth(m_first, m_end, IsTwoHanded());
}

// Measured as one-handed whatever is equipped, so the row keeps its size when weapons change and
// LeftShift takes up the difference.
void CSkillbarRoot::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{SbRootWidth(m_first, m_end, false), HEIGHT};
}

// With the content at 0, one-handed weapon slots start at x 0, 52, 104, 167 and 219. Two-handed
// ones start at 11, 63, 115, 167 and 219, so the last two stay where they are.
void CSkillbarRoot::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const bool twoHanded = IsTwoHanded();
    float x = R.x0 + LeftShift();
    const float y = R.y0 + PLATE_BOTTOM, h = R.y1 - y;
    for (uint32_t p = m_first; p < m_end; ++p) {
        FrameSetPosSize(FrameGetChild(m_frameId, SKILLBAR_ROOT_FIRST_SLOT_CHILD + p), Coord2f{x, y},
                        Coord2f{SLOT_WIDTH, h});
        x += SLOT_WIDTH;
        const SbGroup* group = SbRootGroup(p, twoHanded);
        if (group && group->end == p + 1)
            x += GROUP_GAP;
    }
    if (const uint32_t smite = FrameGetChild(m_frameId, SKILLBAR_ROOT_CHILD_SMITE))
        FrameSetPosSize(smite, Coord2f{R.x0, R.y0}, Coord2f{R.x1 - R.x0, R.y1 - R.y0});
    const uint32_t special = FrameGetChild(m_frameId, SKILLBAR_ROOT_CHILD_SPECIAL);
    const uint32_t fifth = FrameGetChild(m_frameId, SKILLBAR_ROOT_FIRST_SLOT_CHILD + 4);
    if (special && fifth) {
        // Above the fifth weapon slot, shrinking about its bottom centre.
        const Coord2f at = FrameGetPos(fifth);
        // At the start s is 3 * 52 = 156 and x moves left by 52; at rest s is 45.5 and x moves
        // right by 3.25. The fifth slot's position is read after the loop above has set it.
        const float s = m_specialScale * SLOT_WIDTH;
        FrameSetPosSize(special, Coord2f{at.x + (SLOT_WIDTH - s) / 2, at.y + SPECIAL_RISE}, Coord2f{s, s});
    }
}

void CSkillbarRoot::Draw() {
    CtlArtBeginContent(m_frameId);
    const bool twoHanded = IsTwoHanded();
    float x = LeftShift();
    for (uint32_t p = m_first; p < m_end; ++p) {
        const SbGroup* group = SbRootGroup(p, twoHanded);
        if (!group)
            continue;
        SbPlate plate{};
        // The first position of a group draws the plate for the whole group; the others just
        // advance x.
        if (group->first == p && SbRootPlate(group->end - group->first, &plate)) {
            const float width = SLOT_WIDTH * static_cast<float>(group->end - group->first);
            Rect2f model;
            // Finds the rectangle for the whole texture that puts its inner part over the slots.
            // For one slot both are 52 by 52, so the art keeps its own size.
            UiMathRectMapSize(&model, Rect2f{x, PLATE_BOTTOM, x + width, HEIGHT}, plate.artSize, plate.inner);
            CtlArtAddFiles(m_frameId, 0, model, group->color, SB_ROOT_PLATE_KIND, {plate.fileId}, plate.artSize);
        }
        x += SLOT_WIDTH;
        if (group->end == p + 1)
            x += GROUP_GAP;
    }
}

void CSkillbarRoot::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    if (hdr->msgId == SKILLBAR_ROOT_MSG_SET_CHARACTER)
        SetCharacter(static_cast<CharClient::CCharacter*>(in));
}

void CSkillbarRoot::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Draw();
        break;
    case FRAME_MSG_UPDATE:
        // The comparison with the rest scale is exact, so arranging goes on until the tween has
        // written that very value. The update that finds it arranges once more and then stops.
        if (m_specialScale >= SPECIAL_REST_SCALE && !m_settled) {
            m_settled = m_specialScale == SPECIAL_REST_SCALE;
            FrameInvalidateArrange(m_frameId);
        }
        break;
    default:
        break;
    }
}

// Clearing the flag keeps a later Unregister from removing this listener a second time.
void CSkillbarRoot::OnInventoryDestroyed(CharClient::CCharacter*) {
    if (m_character && m_inventoryRegd)
        if (CharClient::CInventory* inventory = m_character->GetInventory())
            inventory->UnregisterNotify(this, SB_ROOT_INVENTORY_NAME);
    m_inventoryRegd = false;
}

void CSkillbarRoot::OnSlot18SkillSet(CharClient::CCharacter* character, const void* skill) {
    if (character == m_character)
        ShowSpecial(skill != nullptr);
}

void CSkillbarRoot::OnSlot18SkillCleared(CharClient::CCharacter* character, const void* oldSkill) {
    (void)oldSkill;
    if (character == m_character)
        ShowSpecial(false);
}

void CSkillbarRoot::OnSkillbarDestroyed(CharClient::CCharacter*) {
    if (m_character && m_skillbarRegd)
        if (CharClient::CSkillbar* bar = m_character->GetSkillbar())
            bar->RemoveNotify(this);
    m_skillbarRegd = false;
}

void SkillbarRootProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSkillbarRoot>::Proc(hdr, in, out);
}

}  // namespace Ui
