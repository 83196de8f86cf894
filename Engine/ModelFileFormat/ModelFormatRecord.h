#pragma once
// A record of any chunk layout, read and written by member name: the old
// model data layouts are tables only (one per version, each the next one
// with the members that changed), so the steps that bring them forward and
// the tools that write them address members the way the tables name them.
//
// The record is in the 64-bit layout with raw pointers (what a locked chunk
// or an upgrade step holds). Members are packed and may sit at any byte, so
// every value is copied in and out. A name the layout lacks, or a value
// type whose size is not the member's, is a program fault (an assertion):
// the layouts are the program's own.

#include <cstdint>
#include <cstring>

#include "Services/Packfile/PfSchema.h"

class CTempHeap;

class CModelRecord {
public:
    CModelRecord() = default;
    CModelRecord(const PackFieldDef* schema, void* data) : m_schema(schema), m_data(static_cast<uint8_t*>(data)) {}

    // count zeroed records of the layout, aligned to 8; an empty view for 0.
    static CModelRecord New(CTempHeap* heap, const PackFieldDef* schema, uint32_t count = 1);

    explicit operator bool() const { return m_data != nullptr; }
    const PackFieldDef* Schema() const { return m_schema; }
    uint8_t* Data() const { return m_data; }
    uint32_t Size() const;

    bool Has(const char* name) const;

    template <class T>
    T Get(const char* name) const {
        T value;
        std::memcpy(&value, At(name, sizeof(T)), sizeof(T));
        return value;
    }
    // By value: the value may be a member of another packed record.
    template <class T>
    void Set(const char* name, T value) const {
        std::memcpy(At(name, sizeof(T)), &value, sizeof(T));
    }

    // Copies the member of that name from a record of another layout that
    // has it at the same size (pointers are copied, not their targets).
    void CopyMember(const CModelRecord& from, const char* name) const;

    // Arrays (plain and of pointers): the count and the element pointer.
    uint32_t Count(const char* name) const;
    void* Pointer(const char* name) const;
    void SetArray(const char* name, uint32_t count, const void* elements) const;
    // Element i of an array (a pointer array's i-th target, possibly empty),
    // the target of a pointer member, or an inline member.
    CModelRecord Element(const char* name, uint32_t index) const;
    CModelRecord Child(const char* name) const;
    // The layout of a member's elements or target.
    const PackFieldDef* ChildSchema(const char* name) const;
    // Makes count zeroed elements (a pointer array gets one record per
    // slot) or one pointed record, stores them in the member and returns the
    // first.
    CModelRecord Make(CTempHeap* heap, const char* name, uint32_t count = 1) const;

    // Calls f(element) for each element of an array member.
    template <class F>
    void ForEach(const char* name, F&& f) const {
        if (!m_data)
            return;
        const uint32_t count = Count(name);
        for (uint32_t i = 0; i < count; ++i)
            if (const CModelRecord element = Element(name, i))
                f(element, i);
    }

private:
    const PackFieldDef* Find(const char* name, uint32_t* offset) const;
    uint8_t* At(const char* name, uint32_t size) const;

    const PackFieldDef* m_schema = nullptr;
    uint8_t* m_data = nullptr;
};
