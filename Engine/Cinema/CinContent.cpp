/*
 * Keeps an element's properties in an array searched by id. Reading an absent id returns a default
 * and adds nothing, while the setters create the entry first.
 */
#include "Engine/Cinema/CinContent.h"

CinContent::Property* CinContent::Find(uint32_t id) {
    for (Property& property : m_properties)
        if (property.id == id)
            return &property;
    return nullptr;
}

const CinContent::Property* CinContent::Find(uint32_t id) const {
    return const_cast<CinContent*>(this)->Find(id);
}

CinContent::Property& CinContent::FindOrAdd(uint32_t id) {
    if (Property* property = Find(id))
        return *property;
    // Both values get a default, since one id carries a token and a number and a setter fills only
    // one of them.
    return m_properties[m_properties.Add(Property{id, TOKEN64_INVALID.Bits(), 0.0f})];
}

uint64_t CinContent::GetPropertyToken(uint32_t id) const {
    const Property* property = Find(id);
    return property ? property->token : TOKEN64_INVALID.Bits();
}

float CinContent::GetPropertyFloat(uint32_t id) const {
    const Property* property = Find(id);
    return property ? property->value : 0.0f;
}

void CinContent::SetPropertyToken(uint32_t id, uint64_t value) {
    FindOrAdd(id).token = value;
}

void CinContent::SetPropertyFloat(uint32_t id, float value) {
    FindOrAdd(id).value = value;
}
