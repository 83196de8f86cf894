/*
 * Keeps one record per attached renderer and passes the renderer's events on to the arrow in it.
 * OnRendererAdded must come before any show, hide or rotation call, since those look the record up
 * by renderer pointer and do nothing without one. A record's arrow may be null, because the
 * subclass decides through WantsArrow whether there is one.
 */
#include "Vara/WorldMapModel/WmmIconItem.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/WorldMapModel/WmmGame.h"

WmmIconItem::WmmIconItem(int32_t type, uint32_t flags, IWmmGame* game) : WmmModel(type, flags), m_game(game) {}

WmmIconItem::~WmmIconItem() {
    // Renderers detach first; records left over are released all the same.
    ASSERTMSG(!m_records.Count(), "!m_records.Count()");
    for (Record& record : m_records)
        MemDelete(record.arrow);
}

// The pointer points into m_records, so don't keep it across an add or a removal: removing a
// renderer moves the last record into the freed slot.
WmmIconItem::Record* WmmIconItem::FindRecord(const IWmmRenderer* renderer) const {
    for (const Record& record : m_records)
        if (record.renderer == renderer)
            return const_cast<Record*>(&record);
    return nullptr;
}

const WmmArrow* WmmIconItem::GetArrow(const IWmmRenderer* renderer) const {
    const Record* record = FindRecord(renderer);
    return record ? record->arrow : nullptr;
}

void WmmIconItem::OnRendererAdded(IWmmRenderer* renderer, uint32_t, float rotation) {
    ASSERTMSG(!FindRecord(renderer), "iter->renderer != renderer");
    // A repeated add keeps the first record, so a renderer never gets a second arrow.
    if (FindRecord(renderer))
        return;
    WmmArrow* arrow = nullptr;
    // WantsArrow is asked just once per attachment. Without an arrow the record is still made,
    // since it also holds the rotation offset.
    if (WantsArrow()) {
        arrow = MemNew<WmmArrow>(MemCategoryGetWorldMap(), static_cast<IWmmArrowOwner*>(this), renderer);
        arrow->SetFloorDelta(renderer->GetFloorState().current, m_game->GetCurrentFloor());
    }
    m_records.Add({renderer, arrow, RotationOffset(rotation)});
}

void WmmIconItem::OnRendererRemoved(IWmmRenderer* renderer) {
    Record* record = FindRecord(renderer);
    ASSERTMSG(record, "data != NULL");
    if (!record)
        return;
    if (record->arrow) {
        record->arrow->SetShown(false);
        MemDelete(record->arrow);
    }
    *record = m_records.Top();
    // The last record already fills the freed slot, so dropping the end shifts nothing: removing A
    // from A, B, C leaves C, B.
    m_records.SetCount(m_records.Count() - 1);
}

void WmmIconItem::OnShown(IWmmRenderer* renderer) {
    Record* record = FindRecord(renderer);
    ASSERTMSG(record, "iter != term");
    if (record && record->arrow)
        record->arrow->SetShown(ArrowShown());
}

void WmmIconItem::OnHidden(IWmmRenderer* renderer) {
    Record* record = FindRecord(renderer);
    ASSERTMSG(record, "iter != term");
    if (record && record->arrow)
        record->arrow->SetShown(false);
}

void WmmIconItem::SetRotation(IWmmRenderer* renderer, float rotation) {
    Record* record = FindRecord(renderer);
    ASSERTMSG(record, "data != NULL");
    if (record)
        record->rotation = RotationOffset(rotation);
}

void WmmIconItem::SetRendererSortKey(IWmmRenderer* renderer, uint32_t key) {
    WmmModel::SetRendererSortKey(renderer, key);
    // GetArrowSortKey answers with the model's key for the renderer, so the base call above comes
    // before the arrow sorts itself again.
    if (Record* record = FindRecord(renderer); record && record->arrow)
        record->arrow->Resort();
}

void WmmIconItem::RefreshRendererAlpha(IWmmRenderer* renderer) {
    WmmModel::RefreshRendererAlpha(renderer);
    if (Record* record = FindRecord(renderer); record && record->arrow)
        record->arrow->SetFloorDelta(renderer->GetFloorState().current, m_game->GetCurrentFloor());
}

void WmmIconItem::RefreshArrowFloors() {
    for (Record& record : m_records)
        if (record.arrow)
            record.arrow->SetFloorDelta(record.renderer->GetFloorState().current, m_game->GetCurrentFloor());
}

// Switching on reaches only renderers that show the item itself; switching off hides every arrow.
void WmmIconItem::ShowArrows(bool shown) {
    for (Record& record : m_records)
        if (record.arrow)
            record.arrow->SetShown(shown && IsShownOn(record.renderer));
}

void WmmIconItem::Advance(float) {
    for (Record& record : m_records)
        if (record.arrow)
            record.arrow->Update();
}
