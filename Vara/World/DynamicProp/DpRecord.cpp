// Dynamic prop records and their pool.

#include "Vara/World/DynamicProp/DpRecord.h"

#include <bit>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/World/Frame/WldContext.h"

namespace DynamicProp {

namespace {

// The highlight colours of state bits 0, 1 and 2, and the intensities on and off.
constexpr float HIGHLIGHT_COLOURS[3][4] = {{0.76f, 0, 0, 0.378f}, {1, 1, 0, 0.378f}, {1, 0, 0, 0.378f}};
constexpr float INTENSITY_ON[4] = {1.55f, 1.55f, 1.55f, 1.0f};
constexpr float INTENSITY_OFF[4] = {1, 1, 1, 1};

}  // namespace

// Leaves the state bits alone; they are already zero, because Clear resets them before a record is
// reused.
void CRecord::Set(const PropDesc& desc) {
    ASSERTMSG(IsInitialized(), "IsInitialized()");
    ASSERTMSG(IsCleared(), "IsCleared()");
    m_flags |= FLAG_SET;
    m_desc = desc;
}

Quaternion CRecord::Orientation() const {
    const Coord3f& r = m_desc.rotation;
    // An exact comparison, so only a rotation of zero on all three axes takes the shortcut; the
    // last component of the result is w.
    if (r.x == 0 && r.y == 0 && r.z == 0)
        return {0, 0, 0, 1};
    return MathQuaternionFromEuler(r);
}

void CRecord::AddToWorld(IWorld* world) {
    if (AddedToWorld())
        return;
    // Set even without a world, so the prop counts as added with both handles null. A later call
    // returns at once and does not bring it into a world installed since.
    m_flags |= FLAG_IN_WORLD;
    if (!world)
        return;
    // Null is a valid answer here, for a file without collision, so unlike the model it is not
    // checked.
    m_collider = world->CreateCollider(*this, Orientation());
    m_model = world->CreateModel(*this);
    // A model that does not load leaves the prop with its collider only.
    DATA_CHECK_OK(m_model, "m_model: dynamic prop %u, model file %u", m_desc.propId, m_desc.modelFileId);
}

// Pass the world that made the handles. With null they are only forgotten, and nothing is
// destroyed.
void CRecord::RemoveFromWorld(IWorld* world) {
    if (AddedToWorld()) {
        m_flags &= static_cast<uint8_t>(~FLAG_IN_WORLD);
        if (world && m_collider)
            world->DestroyCollider(m_collider);
        if (world && m_model)
            world->ReleaseModel(m_model);
        m_collider = nullptr;
        m_model = nullptr;
    }
    ASSERTMSG(!m_model, "!m_model");
    ASSERTMSG(!m_collider, "!m_collider");
}

void CRecord::Clear(IWorld* world) {
    // Lets CPool::Destroy call this on every slot of a page, used or not.
    if (IsCleared())
        return;
    m_flags &= static_cast<uint8_t>(~FLAG_SET);
    RemoveFromWorld(world);
    // The id returns to PROP_ID_NONE, while m_poolIndex and FLAG_INITIALIZED stay: they belong to
    // the slot, not to the prop.
    m_desc = {PROP_ID_NONE, 0, 0, 0, 1.0f, 0, 0, {0, 0, 0}, {0, 0, 0}};
    // A reused record starts without its former prop's highlight.
    m_stateBits = 0;
    // Only the flag needs resetting, since the highlighted model was released above.
    m_flags &= static_cast<uint8_t>(~FLAG_HIGHLIGHT);
}

void CRecord::UpdateHighlight(IWorld* world) {
    ASSERTMSG(m_model, "m_model");
    if (!m_model || !world)
        return;
    const float* colour = nullptr;
    // The lowest set bit wins. State bits 1 | 4 = 5 give the colour of bit 0, and 6 gives that of
    // bit 1; bits above 2 have no colour.
    for (unsigned bit = 0; bit < 3 && !colour; ++bit)
        if (m_stateBits & (1u << bit))
            colour = HIGHLIGHT_COLOURS[bit];
    if (colour) {
        // The model's render flag is switched only on a change, whereas the colour is sent again
        // on each call while a bit is set.
        if (!IsHighlighted()) {
            world->SetModelHighlight(m_model, true);
            m_flags |= FLAG_HIGHLIGHT;
        }
        world->SetHighlightParams(colour, INTENSITY_ON);
    } else if (IsHighlighted()) {
        world->SetModelHighlight(m_model, false);
        m_flags &= static_cast<uint8_t>(~FLAG_HIGHLIGHT);
        const float none[4] = {0, 0, 0, 0};
        world->SetHighlightParams(none, INTENSITY_OFF);
    }
}

// With no world to call, this frees memory only; an owner with props in the world calls Destroy
// with that world first, as CContext does through Reset.
CPool::~CPool() { Destroy(nullptr); }

CRecord* CPool::Allocate() {
    for (Page* page : m_pages) {
        // A full page must be skipped: its mask plus one wraps to 0, which would leave no bit to
        // pick.
        if (page->usedMask == 0xFFFFFFFFu)
            continue;
        // Isolates the lowest zero bit. With slots 0, 1 and 3 in use the mask is 1011; plus one is
        // 1100, and with the inverted mask that leaves 0100, slot 2.
        const uint32_t free = (page->usedMask + 1) & ~page->usedMask;
        const unsigned index = static_cast<unsigned>(std::countr_zero(free));
        page->usedMask |= free;
        CRecord* record = &page->props[index];
        ASSERTMSG(record->IsCleared(), "page->props[index].IsCleared()");
        ASSERTMSG(record->IsInitialized(), "page->props[index].IsInitialized()");
        return record;
    }
    Page* page = MemNew<Page>(WldMemCategory());
    const uint32_t pageIndex = m_pages.Count();
    for (unsigned i = 0; i < PAGE_RECORDS; ++i) {
        page->props[i].m_flags = CRecord::FLAG_INITIALIZED;
        // The place in the pool as one number, which Release takes apart again: page 2, slot 5 is
        // 69, and 69 / 32 = 2, 69 % 32 = 5.
        page->props[i].m_poolIndex = pageIndex * PAGE_RECORDS + i;
    }
    // The array holds pointers to pages, so records keep their addresses when it grows.
    m_pages.Add(page);
    // Slot 0 is handed out at once.
    page->usedMask = 1;
    return &page->props[0];
}

void CPool::Release(CRecord* record, IWorld* world) {
    ASSERTMSG(record, "record");
    ASSERTMSG(record && record->IsInitialized(), "record->IsInitialized()");
    ASSERTMSG(record && !record->IsCleared(), "!record->IsCleared()");
    if (!record)
        return;
    const unsigned pageIndex = record->m_poolIndex / PAGE_RECORDS;
    const unsigned recordIndex = record->m_poolIndex % PAGE_RECORDS;
    ASSERTMSG(pageIndex < m_pages.Count(), "pageIndex < m_propPool.Count()");
    if (pageIndex >= m_pages.Count())
        return;
    Page* page = m_pages[pageIndex];
    ASSERTMSG(&page->props[recordIndex] == record, "&(m_propPool[pageIndex]->props[recordIndex]) == record");
    ASSERTMSG(page->usedMask & (1u << recordIndex), "m_propPool[pageIndex]->usedMask & (1 << recordIndex)");
    // Frees the slot for reuse; the page itself stays allocated until Destroy.
    page->usedMask &= ~(1u << recordIndex);
    record->Clear(world);
}

void CPool::Destroy(IWorld* world) {
    for (unsigned p = m_pages.Count(); p-- > 0;) {
        Page* page = m_pages[p];
        for (CRecord& record : page->props)
            record.Clear(world);
        MemDelete(page);
    }
    // The next page starts again at index 0, which keeps pool indices in step with m_pages.
    m_pages.Free();
}

}  // namespace DynamicProp
