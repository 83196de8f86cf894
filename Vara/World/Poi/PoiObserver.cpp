// The shrine observers and their markers.

#include "Vara/World/Poi/PoiObserver.h"

#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliMsg.h"
#include "Vara/World/Poi/PoiSchema.h"

namespace PointOfInterestClient {

namespace {

// Keeps one map marker per observer in step with the point-of-interest context. The constructor
// joins the context's listeners and the destructor leaves them; in between, events that concern
// the observer end in Update. Update asks the derived class for a state and, only when it changed,
// drops the old marker and adds the one MarkerDefFor describes. The marker context can be reset on
// its own, so the marker pointer is held together with the reset count it was made under.
constexpr uint32_t CONFIG_GOD_SHRINE_MARKER_0 = 342;
constexpr uint32_t CONFIG_GOD_SHRINE_MARKER_1 = 343;
constexpr uint32_t CONTENT_TYPE_MARKER = 241;

// A marker definition record's definition, through the markers' finder.
const MarkerClient::MarkerDef* DefOfRecord(const void* record) {
    return record ? MkrCliFindDef(CharClient::ProgressContentId(record)) : nullptr;
}

// Asks for the whole 12-byte record, since callers read slots at offsets 0, 4 and 8.
const void* UnlockRecord(const void* poiDef) {
    return CharClient::ProgressContentSlot(poiDef, PoiSchema::POI_UNLOCK, PoiSchema::UNLOCK_BYTES);
}

}  // namespace

CResShrineObserver::CResShrineObserver(CContext* context, const SectionPoint& position, const void* resShrinePoiDef)
    : m_context(context), m_position(position), m_resShrinePoiDef(resShrinePoiDef) {
    // No state is worked out here: ComputeState is pure virtual until the derived part is built.
    // Refresh or a later event does it.
    m_context->AddListener(this);
}

CResShrineObserver::~CResShrineObserver() {
    DropMarker();
    m_context->RemoveListener(this);
}

void CResShrineObserver::DropMarker() {
    MarkerClient::CContext* markers = MarkerClientContext();
    // The pointer is handed back only if the marker context has not been reset since. A marker
    // made at count 4 is merely forgotten at count 5, as its owner has already freed it.
    if (m_marker && markers && markers->GetResetCount() == m_markerResets && markers->HoldsPositionMarker(m_marker))
        markers->RemovePositionMarker(m_marker);
    m_marker = nullptr;
}

void CResShrineObserver::Reset() {
    m_shrine = nullptr;
    // ComputeState yields only 0, 1 or 2, so the next Update is sure to see a change and make a
    // marker again.
    m_state = STATE_UNKNOWN;
    m_marker = nullptr;
}

void CResShrineObserver::Refresh() {
    m_shrine = m_resShrinePoiDef ? m_context->FindPointOfInterest(PoiDefGetDataId(m_resShrinePoiDef)) : nullptr;
    Update();
}

// False also when no shrine is known, so each ComputeState tests Shrine() itself to choose what a
// missing one means.
bool CResShrineObserver::ShrineUsable() const { return m_shrine && m_shrine->GetResShrine()->IsUsable(); }

void CResShrineObserver::Update() {
    const uint32_t state = ComputeState();
    if (state == m_state)
        return;
    DropMarker();
    // Stored before the marker is made: if the marker context or definition is missing, later
    // events with the same state do not try again until Reset.
    m_state = state;
    if (state == STATE_LOCKED)
        return;
    MarkerClient::CContext* markers = MarkerClientContext();
    const char16_t* text = nullptr;
    const MarkerClient::MarkerDef* def = MarkerDefFor(state, &text);
    if (!markers || !def)
        return;
    MarkerClient::MarkerDesc desc;
    desc.def = def;
    desc.coordType = 0;
    desc.markerType = MarkerClient::MARKER_TYPE_GENERIC;
    desc.position = m_position;
    desc.text = text;
    m_marker = markers->AddPositionMarker(desc);
    // Taken together with the marker, so that DropMarker can tell whether the pointer still
    // counts.
    m_markerResets = markers->GetResetCount();
}

// A listener is gone before its context: being told here means the
// observer outlived the observers' owner.
void CResShrineObserver::OnContextDestroyed() {
    (void)DATA_CHECK_OK(false, "ResShrineObserver should have unregistered");
}

void CResShrineObserver::OnPointOfInterestAdded(const CPointOfInterest* poi) {
    // The null test keeps an observer without a governing shrine from matching anything.
    if (m_resShrinePoiDef && poi->GetDef() == m_resShrinePoiDef) {
        m_shrine = poi;
        Update();
    }
}

void CResShrineObserver::OnResShrineTeamChanged(const CPointOfInterest* poi, const void*) {
    if (poi == m_shrine)
        Update();
}

void CResShrineObserver::OnResShrineActiveChanged(const CPointOfInterest* poi) {
    if (poi == m_shrine)
        Update();
}

void CResShrineObserver::OnPointOfInterestUnlocked(const void* poiDef, uint8_t) {
    if (Follows(poiDef))
        Update();
}

uint32_t CGodShrine::ComputeState() const {
    if (!m_context->IsPointOfInterestUnlocked(GetResShrinePoiDef()))
        return STATE_LOCKED;
    // A shrine not registered counts as usable: unlocked with no shrine gives 1, with a usable one
    // 1, with an unusable one 0.
    return !Shrine() || ShrineUsable() ? 1 : 0;
}

const MarkerClient::MarkerDef* CGodShrine::MarkerDefFor(uint32_t state, const char16_t** text) const {
    const uint32_t config = state ? CONFIG_GOD_SHRINE_MARKER_1 : CONFIG_GOD_SHRINE_MARKER_0;
    const uint32_t textId = state ? m_text1 : m_text0;
    if (!CfgTableHasValue(config))
        return nullptr;
    bool isConfiguration = false;
    const void* record = CfgTableGetDef(config, CONTENT_TYPE_MARKER, &isConfiguration);
    // With the flag set, the record found is not the marker itself, so the marker is taken from
    // the table's value instead.
    if (record && isConfiguration)
        record = ContentValueGetRecord(*CfgTableGetValue(config, CONTENT_TYPE_MARKER), CONTENT_TYPE_MARKER);
    *text = textId ? TextEncodeStr(textId).words : nullptr;
    return DefOfRecord(record);
}

// The base follows the governing shrine named in the unlock record, while m_poiDef stays the
// unlock point, whose own unlock decides the locked state.
CUnlock::CUnlock(CContext* context, const SectionPoint& position, const void* poiDef)
    : CResShrineObserver(context, position,
                         CharClient::ProgressContentSlot(UnlockRecord(poiDef), PoiSchema::UNLOCK_SHRINE,
                                                         PoiSchema::POI_BYTES)),
      m_poiDef(poiDef) {}

uint32_t CUnlock::ComputeState() const {
    if (!m_context->IsPointOfInterestUnlocked(m_poiDef))
        return STATE_LOCKED;
    if (!GetResShrinePoiDef() || !Shrine())
        return 0;
    // The numbering runs opposite to CGodShrine: a usable or missing shrine gives 0, an unusable
    // one 1.
    return ShrineUsable() ? 0 : 1;
}

const MarkerClient::MarkerDef* CUnlock::MarkerDefFor(uint32_t state, const char16_t** text) const {
    *text = nullptr;
    const void* unlock = UnlockRecord(m_poiDef);
    return DefOfRecord(CharClient::ProgressContentSlot(
        unlock, state ? PoiSchema::UNLOCK_MARKER_1 : PoiSchema::UNLOCK_MARKER_0, ContentSchema::RECORD_HEADER_BYTES));
}

}  // namespace PointOfInterestClient
