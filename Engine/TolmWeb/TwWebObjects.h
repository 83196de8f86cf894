#pragma once
// Script values passed between game code and script pages: null, boolean,
// number, string, array and object, as trees of small reference-counted
// objects. Pooled kinds are recycled through per-kind spare lists; null and
// the two booleans are shared instances that are never destroyed. Arrays and
// objects are values themselves: putting one in a container adds a
// reference to it, nothing is wrapped.
//
// One thread (the web layer's) creates, passes and releases values: counts
// are plain.

#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrHashInline.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Handle.h"

class TwWebArray;
class TwWebObject;
template <class T>
class TSpareList;

enum TwWebType : int {
    TW_WEB_NULL = 0,
    TW_WEB_NUMBER = 1,
    TW_WEB_STRING = 2,
    TW_WEB_ARRAY = 3,
    TW_WEB_OBJECT = 4,
    TW_WEB_BOOL = 5,
};

// "At the end" for the insert operations.
constexpr unsigned TW_WEB_END = static_cast<unsigned>(-1);
constexpr unsigned TW_WEB_ARRAY_CHUNK = 64;

class TwWebRefCounted {
public:
    // The last release of a pooled object destroys it and returns it to its pool.
    virtual void Release() = 0;
    void AddRef() { ++m_refCount; }
    uint32_t GetRefCount() const { return m_refCount; }

protected:
    TwWebRefCounted() = default;
    virtual ~TwWebRefCounted() = default;
    // Drops one reference ("m_refCount.count" when there is none); true at 0.
    // Inline: every release of every value comes through here.
    bool Drop() {
        ASSERTMSG(m_refCount, "m_refCount.count");
        if (!m_refCount)
            return false;
        return --m_refCount == 0;
    }

    uint32_t m_refCount = 0;
};

class TwWebValue : public TwWebRefCounted {
public:
    virtual int GetType() const = 0;
    bool IsBool() const { return GetType() == TW_WEB_BOOL; }
    // A number that is a 32-bit integer exactly (not -0.0, NaN or a fraction).
    bool IsInt() const;
    bool IsNumber() const { return GetType() == TW_WEB_NUMBER; }
    bool IsString() const { return GetType() == TW_WEB_STRING; }
    bool IsArray() const { return GetType() == TW_WEB_ARRAY; }
    bool IsObject() const { return GetType() == TW_WEB_OBJECT; }
    bool IsNull() const { return GetType() == TW_WEB_NULL; }

    // Payload getters: on another kind the assertion "Invalid type", then 0,
    // 0.0, null or nothing.
    virtual void GetString(TString<char16_t>* out) const;
    virtual const char16_t* GetStringPtr() const;
    // The number truncated toward zero and saturated to 32 bits.
    virtual int32_t GetInt() const;
    virtual double GetDouble() const;
    virtual bool GetBool() const;
    // The container with a new reference.
    virtual TRef<TwWebArray> GetArray() const;
    virtual TRef<TwWebObject> GetObject() const;
};

// ---- Factories ----

// The shared instances, with a reference added.
TRef<TwWebValue> TwWebNewNull();
TRef<TwWebValue> TwWebNewBool(bool flag);
// Pooled values (null when the pool has nothing left).
TRef<TwWebValue> TwWebNewNumber(double value);
TRef<TwWebValue> TwWebNewString(const char16_t* text);
// The first length units of text (none of them a terminator).
TRef<TwWebValue> TwWebNewString(const char16_t* text, unsigned length);
// The container as a value (a new reference to it); null for none.
TRef<TwWebValue> TwWebNewArrayValue(TwWebArray* array);
TRef<TwWebValue> TwWebNewObjectValue(TwWebObject* object);
TRef<TwWebArray> TwWebNewArray();
TRef<TwWebObject> TwWebNewObject();
// Pooled objects in use (tests and leak reports).
unsigned TwWebGetLiveCount();

class TwWebArray final : public TwWebValue {
public:
    void Release() override;
    int GetType() const override { return TW_WEB_ARRAY; }
    TRef<TwWebArray> GetArray() const override { return TRef<TwWebArray>(const_cast<TwWebArray*>(this)); }
    // The value getters stay reachable beside the element getters.
    using TwWebValue::GetArray, TwWebValue::GetBool, TwWebValue::GetDouble, TwWebValue::GetInt,
        TwWebValue::GetObject, TwWebValue::GetString;

    // index TW_WEB_END or >= Count() appends; otherwise the elements from
    // index on move up one. A null value is stored as a null element.
    void Insert(TRef<TwWebValue> value, unsigned index);
    void InsertBool(bool flag, unsigned index);
    void InsertInt(int32_t value, unsigned index);
    void InsertDouble(double value, unsigned index);
    void InsertString(const char16_t* text, unsigned index);
    void InsertArray(TwWebArray* array, unsigned index);
    void InsertObject(TwWebObject* object, unsigned index);
    void InsertNull(unsigned index);

    // False (out unchanged) for an index past the end or another kind.
    TRef<TwWebValue> Get(unsigned index) const;
    bool GetBool(unsigned index, bool* out) const;
    bool GetInt(unsigned index, int32_t* out) const;
    bool GetDouble(unsigned index, double* out) const;
    bool GetString(unsigned index, TString<char16_t>* out) const;
    bool GetArray(unsigned index, TRef<TwWebArray>* out) const;
    bool GetObject(unsigned index, TRef<TwWebObject>* out) const;
    void RemoveAt(unsigned index);

    void Clear();
    // Room for count elements in one block, for a writer that knows how many
    // it appends; the elements stay.
    void Reserve(unsigned count) {
        if (count > m_values.Alloc())
            m_values.SetAlloc(count);
    }
    unsigned Count() const { return m_values.Count(); }
    TwWebValue* const* Data() const { return m_values.Data(); }
    TwWebValue* const* begin() const { return m_values.Data(); }
    TwWebValue* const* end() const { return m_values.Data() + m_values.Count(); }

private:
    friend struct MemAccess;
    friend class TSpareList<TwWebArray>;
    TwWebArray() : m_values(TW_WEB_ARRAY_CHUNK) {}
    ~TwWebArray() override;
    void Put(TwWebValue* value, unsigned index);

    TArray<TwWebValue*> m_values;
};

// Object tables hash and compare names as text; their slot arrays come from
// recycled blocks of a few sizes (objects are made and dropped by the
// hundred for one page call), larger ones from the memory API.
// A stored key may carry the mark of a name the object does not own (bit 0,
// free in any char16_t pointer); lookups pass plain text.
struct TwWebKeyTraits : THashKey<const char16_t*> {
    static const char16_t* Text(const char16_t* stored) {
        return reinterpret_cast<const char16_t*>(reinterpret_cast<uintptr_t>(stored) & ~uintptr_t{1});
    }
    static bool Equal(const char16_t* stored, const char16_t* key) {
        return THashKey<const char16_t*>::Equal(Text(stored), key);
    }
    static void* AllocSlots(size_t bytes);
    static void FreeSlots(void* slots);
};

// A name written in the program, measured and hashed as it is built:
// `object->SetDouble(TwWebKey(u"count"), 3)`. It names the same entry as
// the plain text; the call only skips hashing and measuring it each time.
// Its text lives as long as the program (only constant text makes one), so
// an object keeps the name itself rather than a copy.
struct TwWebKey {
    template <unsigned N>
    consteval TwWebKey(const char16_t (&name)[N])  // NOLINT: made from literals in place
        : text(name), length(Length(name)), hash(StrHashDetail::Hash<false>(name, static_cast<unsigned>(-1))) {}
    const char16_t* text;
    unsigned length;  // characters before the terminator
    uint32_t hash;    // as StrHash gives it

private:
    template <unsigned N>
    static consteval unsigned Length(const char16_t (&name)[N]) {
        unsigned n = 0;
        while (n < N && name[n])
            ++n;
        return n;
    }
};

class TwWebObject final : public TwWebValue {
public:
    // Keys are copies the object owns (short ones in its own key store, the
    // rest on the heap), or built names; lookups hash the caller's text as it
    // is. The first sixteen slots are the object's own: a record of a few
    // names takes no slot array.
    static constexpr unsigned OWN_SLOTS = 16;
    // An entry's value: a value with the object's reference (0 for a null
    // pointer), or a number kept in the entry itself, its bits raised by
    // NUMBER_BIAS above any address. A held number becomes a value of its own
    // only when a caller asks for one.
    static constexpr uint64_t NUMBER_BIAS = uint64_t{1} << 56;
    using Table = THashTableBase<TDictionaryEntry<const char16_t*, uintptr_t>, TwWebKeyTraits,
                                 MemCategoryGetDictionary, OWN_SLOTS>;

    void Release() override;
    int GetType() const override { return TW_WEB_OBJECT; }
    TRef<TwWebObject> GetObject() const override { return TRef<TwWebObject>(const_cast<TwWebObject*>(this)); }
    // The value getters stay reachable beside the keyed getters.
    using TwWebValue::GetArray, TwWebValue::GetBool, TwWebValue::GetDouble, TwWebValue::GetInt,
        TwWebValue::GetObject, TwWebValue::GetString, TwWebValue::GetStringPtr;

    bool Contains(const char16_t* key) const;
    // False (out unchanged) for a missing key or a value of another kind.
    bool Get(const char16_t* key, TRef<TwWebValue>* out) const;
    bool GetBool(const char16_t* key, bool* out) const;
    bool GetInt(const char16_t* key, int32_t* out) const;
    bool GetDouble(const char16_t* key, double* out) const;
    bool GetString(const char16_t* key, TString<char16_t>* out) const;
    bool GetStringPtr(const char16_t* key, const char16_t** out) const;
    bool GetArray(const char16_t* key, TRef<TwWebArray>* out) const;
    bool GetObject(const char16_t* key, TRef<TwWebObject>* out) const;
    // The keys in table order, as a new array of strings.
    bool GetKeys(TRef<TwWebArray>* out) const;

    // Setters replace (and release) a value already under the key.
    void Set(const char16_t* key, TRef<TwWebValue> value);
    // The same for a key whose length the caller knows (no terminator inside).
    void Set(const char16_t* key, unsigned length, TRef<TwWebValue> value);
    void SetBool(const char16_t* key, bool flag) { Set(key, TwWebNewBool(flag)); }
    void SetInt(const char16_t* key, int32_t value) { SetDouble(key, value); }
    // A number made in place: the object takes the only reference.
    void SetDouble(const char16_t* key, double value);
    void SetString(const char16_t* key, const char16_t* text) { Set(key, TwWebNewString(text)); }
    void SetArray(const char16_t* key, TwWebArray* array) { Set(key, TwWebNewArrayValue(array)); }
    void SetObject(const char16_t* key, TwWebObject* object) { Set(key, TwWebNewObjectValue(object)); }
    void SetArray(const TwWebKey& key, TwWebArray* array) { Set(key, TwWebNewArrayValue(array)); }
    void SetNull(const char16_t* key) { Set(key, TwWebNewNull()); }
    void Set(const TwWebKey& key, TRef<TwWebValue> value);
    void SetDouble(const TwWebKey& key, double value);
    void SetObject(const TwWebKey& key, TwWebObject* object) { Set(key, TwWebNewObjectValue(object)); }
    bool Remove(const char16_t* key);
    unsigned Count() const { return m_table.Count(); }
    // Room for count keys without the table growing on the way.
    void Reserve(unsigned count) { m_table.Reserve(count); }
    // Empties the table; the slot array stays.
    void Clear();

    // Iteration over the used slots: {key characters, value with a new reference}.
    class CIterator {
    public:
        struct Item {
            const char16_t* key;
            TRef<TwWebValue> value;
        };
        bool operator!=(const CIterator& other) const { return m_index != other.m_index; }
        CIterator& operator++();
        Item operator*() const;
        // The entry's key, and its number without making a value of it
        // (false for another kind).
        const char16_t* Key() const;
        bool GetNumber(double* out) const;

    private:
        friend class TwWebObject;
        CIterator(const TwWebObject* object, unsigned index) : m_object(object), m_index(index) {}
        const TwWebObject* m_object;
        unsigned m_index;
    };
    CIterator begin() const;
    CIterator end() const;

private:
    friend struct MemAccess;
    friend class TSpareList<TwWebObject>;
    TwWebObject() : m_table(OBJECT_CAPACITY) {}
    ~TwWebObject() override;

    static constexpr unsigned OBJECT_CAPACITY = 8;
    static constexpr unsigned KEY_STORE_CHARS = 96;

    const char16_t* CopyKey(const char16_t* key) { return CopyKey(key, StrLen(key)); }
    const char16_t* CopyKey(const char16_t* key, size_t length);
    void Put(unsigned index, bool existed, const char16_t* key, size_t length, uintptr_t value);
    void PutBuilt(unsigned index, bool existed, const TwWebKey& key, uintptr_t value);
    void FreeKey(const char16_t* key);
    // Each value released and each key given back; the slots are left as
    // they are, for Clear to empty or the table to free.
    void ReleaseEntries();

    Table m_table;
    // Key copies laid end to end; a removed key's room comes back on Clear.
    unsigned m_keyStoreUsed = 0;
    // Whether an entry may hold something to give back (a value or a key
    // copy); an object of held numbers under built names has none.
    bool m_holdsRefs = false;
    char16_t m_keyStore[KEY_STORE_CHARS];
};
