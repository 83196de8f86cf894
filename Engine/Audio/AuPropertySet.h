#pragma once
// Property sets: small tables of named values (a number or a token) of the
// audio engine. The audio thread keeps one global set and each script
// instance its own; the game side keeps a copy of what it writes.
//
// Writers learn whether a write changed the value: numbers compare with a
// tolerance of 0.001, tokens exactly, and a switch of kind always changes.
// While the audio engine is not running, writes do nothing and return false,
// reads return their defaults and the count is 0 (the find-or-add and
// contains operations work in every state).

#include <atomic>
#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/RefCount.h"
#include "Services/Token/Token.h"

struct PropertyEntry {
    Token64 name;
    float floatValue = 0.0f;
    Token64 tokenValue;  // TOKEN64_INVALID while the property holds a number
};

class PropertySet {
public:
    virtual unsigned Release();
    virtual unsigned AddRef();
    virtual unsigned GetRefCount() const { return m_refCount.Count(); }

protected:
    virtual ~PropertySet();

private:
    friend struct MemAccess;
    friend PropertySet* PropertySetCreate();
    friend bool PropertySetSetFloat(PropertySet*, Token64, float);
    friend bool PropertySetSetToken(PropertySet*, Token64, Token64);
    friend bool PropertySetGetFloat(PropertySet*, Token64, float*);
    friend bool PropertySetGetToken(PropertySet*, Token64, Token64*);
    friend Token64 PropertySetGetNameAt(PropertySet*, unsigned);
    friend PropertyEntry* PropertySetFindOrAdd(PropertySet*, Token64);
    friend bool PropertySetContains(PropertySet*, Token64);
    friend unsigned PropertySetCount(PropertySet*);
    PropertySet() = default;
    PropertyEntry* Find(Token64 name);
    PropertyEntry* Add(Token64 name);

    CRefCount m_refCount{0};
    TDictionary<uint64_t, PropertyEntry*> m_properties{8};
    unsigned m_count = 0;
};

// Sets the pool may hand out at once.
constexpr unsigned AU_PROPERTY_SET_POOL = 8192;
// A new set with no reference, or null when the pool is exhausted.
PropertySet* PropertySetCreate();
bool PropertySetSetFloat(PropertySet* set, Token64 name, float value);
bool PropertySetSetToken(PropertySet* set, Token64 name, Token64 token);
// False and 0 / TOKEN64_INVALID when absent.
bool PropertySetGetFloat(PropertySet* set, Token64 name, float* out);
bool PropertySetGetToken(PropertySet* set, Token64 name, Token64* out);
// In the table's slot order; TOKEN64_INVALID past the count.
Token64 PropertySetGetNameAt(PropertySet* set, unsigned index);
PropertyEntry* PropertySetFindOrAdd(PropertySet* set, Token64 name);
bool PropertySetContains(PropertySet* set, Token64 name);
unsigned PropertySetCount(PropertySet* set);

// The audio engine's running flag, which the sets consult.
bool AudioIsRunning();
