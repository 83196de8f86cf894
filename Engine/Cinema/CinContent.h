#pragma once
// The cinematic content base: an element of a sequence with its properties
// by id, which the sequence starts, updates every frame and stops. Only the
// operations the elements here replace are virtual.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Token/Token.h"

class CinContent {
public:
    virtual ~CinContent() = default;
    virtual bool Start() { return true; }
    virtual void Stop() {}
    virtual void Update(float time, float delta) {
        (void)time;
        (void)delta;
    }
    virtual bool IsFinished() const { return true; }

    // 0 when the element has no such property.
    uint64_t GetPropertyToken(uint32_t id) const;
    // 0 when the element has no such property.
    float GetPropertyFloat(uint32_t id) const;
    void SetPropertyToken(uint32_t id, uint64_t value);
    void SetPropertyFloat(uint32_t id, float value);

private:
    struct Property {
        uint32_t id;
        uint64_t token;
        float value;
    };
    Property* Find(uint32_t id);
    const Property* Find(uint32_t id) const;
    Property& FindOrAdd(uint32_t id);

    TArray<Property> m_properties;
};
