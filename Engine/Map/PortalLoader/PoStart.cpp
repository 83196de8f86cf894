// Start points of the portal manifest.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/PortalLoader/PoInt.h"
#include "Services/StringTable/StringTable.h"

namespace {

// Pack strings may sit at odd addresses: copied to aligned storage first.
void CopyAligned(const char16_t* from, TArray<char16_t>* to) {
    to->Clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(from);
    // The terminating zero is copied too, so a two-character name gives three units.
    for (size_t i = 0;; ++i) {
        char16_t unit;
        std::memcpy(&unit, bytes + 2 * i, sizeof(unit));
        to->Add(unit);
        if (!unit)
            return;
    }
}

}  // namespace

CPoStart::CPoStart(CStringTable* strings) : m_strings(strings) { m_strings->AddRef(); }

CPoStart::~CPoStart() {
    Clear();
    m_strings->Release();
}

// Appends to m_models without emptying it, so a caller that fills twice calls Clear in between, as
// TakeManifest does.
void CPoStart::Fill(const ContentMapStart& start) {
    m_position = {start.position[0], start.position[1], start.position[2]};
    // A NaN radius fails the comparison and so also ends up as the maximum.
    m_radius = start.radius < PO_START_RADIUS_MAX ? start.radius : PO_START_RADIUS_MAX;
    m_token = start.token;
    TArray<char16_t> name;
    for (uint32_t i = 0; i < start.modelCount; ++i) {
        ContentMapModel model;
        std::memcpy(&model, &start.modelArray[i], sizeof(model));
        if (!model.filename || !DATA_CHECK_OK(model.type == 0, "portal manifest: model of kind %u left out", model.type))
            continue;
        CopyAligned(model.filename, &name);
        m_models.Add({m_strings->Add(name.Data(), __FILE__, __LINE__), model.permutation, (model.flags & 1) != 0,
                      false, model.type});
    }
}

void CPoStart::Clear() {
    // Each entry holds one string reference taken in Fill; it goes back before the list that names
    // it is freed.
    for (const Model& model : m_models)
        m_strings->ReleaseString(model.name);
    m_models.Free();
}

// Height is ignored and the edge is outside: with radius 10 and margin 5, a point 9 and 12 away
// gives 225 > 225, which is false.
bool CPoStart::Contains(float x, float y, float margin) const {
    const float reach = m_radius + margin;
    const float dx = x - m_position.x, dy = y - m_position.y;
    return reach * reach > dx * dx + dy * dy;
}
