#pragma once
// Values of audio script handlers: numbers, Token64 names and two container
// kinds, arrays and tables. Containers belong to a scope (the global one or
// one per script instance) that frees them with itself.
//
// On the script machine and inside values a container is a 32-bit handle,
// never a pointer: a slot index in the low 16 bits (plus one) and the slot's
// generation in the high 16. Bytecode can push any number, so every handle is
// checked: a handle that is forged, or whose container is gone, finds no
// container. Handle 0 is no container.
//
// Audio thread only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/Token/Token.h"

enum AuScriptValueKind : uint32_t {
    AU_VALUE_NUMBER = 0,
    AU_VALUE_TOKEN = 1,
    AU_VALUE_CONTAINER = 2,
};

struct AuScriptValue {
    uint32_t kind = AU_VALUE_NUMBER;
    float number = 0.0f;
    Token64 token;
    uint32_t container = 0;  // a handle

    static AuScriptValue Number(float value) { return {AU_VALUE_NUMBER, value, TOKEN64_INVALID, 0}; }
    static AuScriptValue Name(Token64 value) { return {AU_VALUE_TOKEN, 0.0f, value, 0}; }
    static AuScriptValue Container(uint32_t handle) { return {AU_VALUE_CONTAINER, 0.0f, TOKEN64_INVALID, handle}; }
};

enum AuContainerKind : uint32_t { AU_CONTAINER_ARRAY = 0, AU_CONTAINER_TABLE = 1 };

// Nesting levels a dump writes before it prints "…" for a deeper container
// (a table stored in itself would never end).
constexpr unsigned AU_SCRIPT_DUMP_DEPTH = 8;
// Containers alive at once across every scope.
constexpr unsigned AU_SCRIPT_CONTAINER_MAX = 0xFFFF;

class CScriptContainer {
public:
    virtual ~CScriptContainer() = default;
    uint32_t GetScope() const { return m_scope; }
    uint32_t GetHandle() const { return m_handle; }
    virtual uint32_t GetKind() const = 0;
    virtual unsigned GetCount() const = 0;
    virtual void Clear() = 0;
    // Appends the text at a nesting level (4 spaces of prefix per level).
    void Dump(TString<char16_t>* out, unsigned level) const;

protected:
    friend class CScriptScope;
    virtual void DumpBody(TString<char16_t>* out, unsigned level) const = 0;
    uint32_t m_scope = 0;
    uint32_t m_handle = 0;
};

class CScriptArray final : public CScriptContainer {
public:
    uint32_t GetKind() const override { return AU_CONTAINER_ARRAY; }
    unsigned GetCount() const override { return m_values.Count(); }
    void Clear() override { m_values.Clear(); }
    // A container of another scope is not added.
    void Add(const AuScriptValue& value);
    const AuScriptValue* Get(int index) const;
    void Set(int index, const AuScriptValue& value);
    // False (and nothing taken) when empty.
    bool Pop(AuScriptValue* out);

private:
    void DumpBody(TString<char16_t>* out, unsigned level) const override;
    TArray<AuScriptValue> m_values{16};
};

class CScriptTable final : public CScriptContainer {
public:
    uint32_t GetKind() const override { return AU_CONTAINER_TABLE; }
    unsigned GetCount() const override { return m_table.Count(); }
    void Clear() override { m_table.Clear(); }
    const AuScriptValue* Get(Token64 key) const { return m_table.Get(key.Bits()); }
    // A container of another scope is not stored.
    void Set(Token64 key, const AuScriptValue& value);
    bool Exists(Token64 key) const { return m_table.Get(key.Bits()) != nullptr; }
    bool Remove(Token64 key) { return m_table.Remove(key.Bits()); }
    // Only from a table of the same scope; copying a table into itself keeps it.
    void Copy(const CScriptTable& from);
    // The key or value of the index-th occupied slot; a zero token or null
    // when the index is not below the count.
    Token64 KeyAt(unsigned index) const;
    const AuScriptValue* ValueAt(unsigned index) const;

private:
    void DumpBody(TString<char16_t>* out, unsigned level) const override;
    int SlotOf(unsigned index) const;
    TDictionary<uint64_t, AuScriptValue> m_table{8};
};

// The container of a handle, or null for 0, a forged or a stale handle.
CScriptContainer* AuScriptContainerFind(uint32_t handle);
CScriptArray* AuScriptArrayFind(uint32_t handle);
CScriptTable* AuScriptTableFind(uint32_t handle);
unsigned AuScriptContainerLiveCount();

// The text of a value as a dump writes it (a container dumps itself).
void AuScriptValueText(const AuScriptValue& value, TString<char16_t>* out, unsigned level);

// The owner of containers: creates them, names them and frees them all when
// it goes. The script table is created on first use.
class CScriptScope {
public:
    CScriptScope();
    ~CScriptScope();
    CScriptScope(const CScriptScope&) = delete;
    CScriptScope& operator=(const CScriptScope&) = delete;

    uint32_t GetId() const { return m_id; }
    // Null when every handle is in use.
    CScriptArray* CreateArray();
    CScriptTable* CreateTable();
    CScriptTable* GetScriptTable();
    // The script table when it was made already (null otherwise).
    CScriptTable* FindScriptTable() const { return AuScriptTableFind(m_scriptTable); }
    // The container stored under a property name, of either kind (null when none).
    CScriptContainer* FindNamed(Token64 name) const {
        const uint32_t* handle = m_named.Get(name.Bits());
        return handle ? AuScriptContainerFind(*handle) : nullptr;
    }
    // Containers stored under a property name.
    void SetNamed(Token64 name, uint32_t handle);
    CScriptArray* GetArrayProperty(Token64 name);
    // TOKEN64_INVALID: the script table.
    CScriptTable* GetTableProperty(Token64 name);
    unsigned GetOwnedCount() const { return m_owned.Count(); }

private:
    template <class T>
    T* Create();

    uint32_t m_id;
    uint32_t m_scriptTable = 0;
    TArray<uint32_t> m_owned{16};
    TDictionary<uint64_t, uint32_t> m_named{8};
};

// The one global scope (made on first use, emptied by AuScriptGlobalScopeReset).
CScriptScope& AuScriptGlobalScope();
void AuScriptGlobalScopeReset();
