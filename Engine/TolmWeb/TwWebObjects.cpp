// Script values: kinds, pools, reference counting and the containers.

#include "Engine/TolmWeb/TwWebObjects.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "Core/Basics/Assert.h"
#include "Core/Collections/SpareList.h"
#include "Core/Platform/Common/Mem.h"
#include "Services/Crypt/CptCbc.h"

namespace {

class TwWebNull final : public TwWebValue {
public:
    void Release() override { Drop(); }
    int GetType() const override { return TW_WEB_NULL; }
};

class TwWebBool final : public TwWebValue {
public:
    explicit constexpr TwWebBool(uint32_t flag) : m_flag(flag) {}
    void Release() override { Drop(); }
    int GetType() const override { return TW_WEB_BOOL; }
    bool GetBool() const override { return m_flag != 0; }

private:
    uint32_t m_flag;
};

class TwWebNumber;
class TwWebString;

// The pools, in the order of their kinds' creation.
constinit TSpareList<TwWebArray> s_arrays{"TwWebArray"};
constinit TSpareList<TwWebObject> s_objects{"TwWebObject"};

// A number truncated toward zero and saturated to 32 bits.
int32_t NumberToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

class TwWebNumber final : public TwWebValue {
public:
    explicit TwWebNumber(double value) : m_value(value) {}
    void Release() override;
    int GetType() const override { return TW_WEB_NUMBER; }
    double GetDouble() const override { return m_value; }
    int32_t GetInt() const override { return NumberToInt(m_value); }

private:
    double m_value;
};

class TwWebString final : public TwWebValue {
public:
    explicit TwWebString(const char16_t* text) : m_text(text) {}
    TwWebString(const char16_t* text, unsigned length) { m_text.AppendCount(text, length); }
    // Page calls carry passwords and codes: no text outlives its value.
    ~TwWebString() override {
        if (m_text.Data() && m_text.Count())
            CryptWipe(m_text.Data(), m_text.Count() * sizeof(char16_t));
    }
    void Release() override;
    int GetType() const override { return TW_WEB_STRING; }
    void GetString(TString<char16_t>* out) const override { *out = m_text; }
    const char16_t* GetStringPtr() const override { return m_text.Count() ? m_text.Str() : u""; }

private:
    TString<char16_t> m_text;
};

constinit TSpareList<TwWebNumber> s_numbers{"TwWebNumber"};
constinit TSpareList<TwWebString> s_strings{"TwWebString"};

void TwWebNumber::Release() {
    if (Drop())
        s_numbers.Delete(this);
}
void TwWebString::Release() {
    if (Drop())
        s_strings.Delete(this);
}

// The shared instances live for the whole program and are never freed.
TwWebNull& SharedNull() {
    static TwWebNull s_null;
    return s_null;
}
TwWebBool& SharedBool(bool flag) {
    static TwWebBool s_true(1);
    static TwWebBool s_false(0);
    return flag ? s_true : s_false;
}

void InvalidType() { ASSERTMSG(false, "Invalid type"); }

}  // namespace

// ---- Leaf values ----

bool TwWebValue::IsInt() const {
    if (!IsNumber())
        return false;
    const double value = GetDouble();
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits == 0x8000000000000000ull)
        return false;
    return value >= -2147483648.0 && value <= 2147483647.0 && value == static_cast<double>(static_cast<int32_t>(value));
}

void TwWebValue::GetString(TString<char16_t>*) const { InvalidType(); }
const char16_t* TwWebValue::GetStringPtr() const {
    InvalidType();
    return nullptr;
}
int32_t TwWebValue::GetInt() const {
    InvalidType();
    return 0;
}
double TwWebValue::GetDouble() const {
    InvalidType();
    return 0.0;
}
bool TwWebValue::GetBool() const {
    InvalidType();
    return false;
}
TRef<TwWebArray> TwWebValue::GetArray() const {
    InvalidType();
    return {};
}
TRef<TwWebObject> TwWebValue::GetObject() const {
    InvalidType();
    return {};
}

// ---- Factories ----

TRef<TwWebValue> TwWebNewNull() { return TRef<TwWebValue>(&SharedNull()); }
TRef<TwWebValue> TwWebNewBool(bool flag) { return TRef<TwWebValue>(&SharedBool(flag)); }
TRef<TwWebValue> TwWebNewNumber(double value) { return TRef<TwWebValue>(s_numbers.New(value)); }
TRef<TwWebValue> TwWebNewString(const char16_t* text) { return TRef<TwWebValue>(s_strings.New(text)); }
TRef<TwWebValue> TwWebNewString(const char16_t* text, unsigned length) {
    return TRef<TwWebValue>(s_strings.New(text, length));
}
// A missing container is written as null: there is nothing to read from it.
TRef<TwWebValue> TwWebNewArrayValue(TwWebArray* array) {
    return array ? TRef<TwWebValue>(array) : TwWebNewNull();
}
TRef<TwWebValue> TwWebNewObjectValue(TwWebObject* object) {
    return object ? TRef<TwWebValue>(object) : TwWebNewNull();
}
TRef<TwWebArray> TwWebNewArray() { return TRef<TwWebArray>(s_arrays.New()); }
TRef<TwWebObject> TwWebNewObject() { return TRef<TwWebObject>(s_objects.New()); }

unsigned TwWebGetLiveCount() {
    return s_arrays.LiveCount() + s_objects.LiveCount() + s_numbers.LiveCount() + s_strings.LiveCount();
}

// ---- Arrays ----

void TwWebArray::Release() {
    if (Drop())
        s_arrays.Delete(this);
}

TwWebArray::~TwWebArray() { Clear(); }

// The slot takes over the caller's reference.
void TwWebArray::Put(TwWebValue* value, unsigned index) {
    TwWebValue*& slot = index == TW_WEB_END ? m_values.New() : m_values.InsertAt(index);
    slot = value;
}

// The argument's reference becomes the element's: the same count as adding
// one for the element and dropping the argument's, without the two calls.
void TwWebArray::Insert(TRef<TwWebValue> value, unsigned index) { Put(value.Detach(), index); }
void TwWebArray::InsertBool(bool flag, unsigned index) { Insert(TwWebNewBool(flag), index); }
void TwWebArray::InsertInt(int32_t value, unsigned index) { Insert(TwWebNewNumber(value), index); }
void TwWebArray::InsertDouble(double value, unsigned index) { Insert(TwWebNewNumber(value), index); }
void TwWebArray::InsertString(const char16_t* text, unsigned index) { Insert(TwWebNewString(text), index); }
void TwWebArray::InsertArray(TwWebArray* array, unsigned index) { Insert(TwWebNewArrayValue(array), index); }
void TwWebArray::InsertObject(TwWebObject* object, unsigned index) { Insert(TwWebNewObjectValue(object), index); }
void TwWebArray::InsertNull(unsigned index) { Insert(TwWebNewNull(), index); }

TRef<TwWebValue> TwWebArray::Get(unsigned index) const {
    return index < m_values.Count() ? TRef<TwWebValue>(m_values[index]) : TRef<TwWebValue>();
}

bool TwWebArray::GetBool(unsigned index, bool* out) const {
    if (index >= Count() || !m_values[index] || !m_values[index]->IsBool())
        return false;
    *out = m_values[index]->GetBool();
    return true;
}

bool TwWebArray::GetInt(unsigned index, int32_t* out) const {
    if (index >= Count() || !m_values[index] || !m_values[index]->IsNumber())
        return false;
    *out = m_values[index]->GetInt();
    return true;
}

bool TwWebArray::GetDouble(unsigned index, double* out) const {
    if (index >= Count() || !m_values[index] || !m_values[index]->IsNumber())
        return false;
    *out = m_values[index]->GetDouble();
    return true;
}

bool TwWebArray::GetString(unsigned index, TString<char16_t>* out) const {
    if (index >= Count() || !m_values[index] || !m_values[index]->IsString())
        return false;
    m_values[index]->GetString(out);
    return true;
}

bool TwWebArray::GetArray(unsigned index, TRef<TwWebArray>* out) const {
    if (index >= Count() || !m_values[index] || !m_values[index]->IsArray())
        return false;
    *out = m_values[index]->GetArray();
    return true;
}

bool TwWebArray::GetObject(unsigned index, TRef<TwWebObject>* out) const {
    if (index >= Count() || !m_values[index] || !m_values[index]->IsObject())
        return false;
    *out = m_values[index]->GetObject();
    return true;
}

void TwWebArray::RemoveAt(unsigned index) {
    if (index >= Count())
        return;
    TwWebValue* value = m_values[index];
    m_values.RemoveAt(index);
    if (value)
        value->Release();
}

void TwWebArray::Clear() {
    // Last to first, as the elements were built.
    for (unsigned i = m_values.Count(); i-- > 0;) {
        if (TwWebValue* value = m_values[i])
            value->Release();
    }
    m_values.Free();
}

// ---- Objects ----

namespace {

// Slot blocks by size class, each with a header naming its class (or
// SLOTS_FROM_HEAP); the header keeps the slots 16-byte aligned.
constexpr size_t SLOT_HEADER = 16;
constexpr uint32_t SLOTS_FROM_HEAP = 0xFFFFFFFFu;
// The larger classes (an object of a few hundred names, as a page's list
// sends) are carved a few at a time: taking one from the heap each time
// made the C library sweep its freed small blocks first.
constexpr size_t SLOT_CLASS_BYTES[] = {256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
constinit CSpareList s_slotBlocks[] = {
    {"TwWebObjectSlots", SLOT_HEADER + 256},
    {"TwWebObjectSlots", SLOT_HEADER + 512},
    {"TwWebObjectSlots", SLOT_HEADER + 1024},
    {"TwWebObjectSlots", SLOT_HEADER + 2048},
    {"TwWebObjectSlots", SLOT_HEADER + 4096, 8},
    {"TwWebObjectSlots", SLOT_HEADER + 8192, 4},
    {"TwWebObjectSlots", SLOT_HEADER + 16384, 2},
    {"TwWebObjectSlots", SLOT_HEADER + 32768, 1},
};

}  // namespace

void* TwWebKeyTraits::AllocSlots(size_t bytes) {
    uint32_t sizeClass = SLOTS_FROM_HEAP;
    for (uint32_t i = 0; i < std::size(SLOT_CLASS_BYTES); ++i) {
        if (bytes <= SLOT_CLASS_BYTES[i]) {
            sizeClass = i;
            break;
        }
    }
    void* block = sizeClass == SLOTS_FROM_HEAP ? MemAlloc(1, SLOT_HEADER + bytes, 0, false, __FILE__, __LINE__, MemCategoryGetDictionary())
                                               : s_slotBlocks[sizeClass].Alloc();
    *static_cast<uint32_t*>(block) = sizeClass;
    return static_cast<uint8_t*>(block) + SLOT_HEADER;
}

void TwWebKeyTraits::FreeSlots(void* slots) {
    if (!slots)
        return;
    void* block = static_cast<uint8_t*>(slots) - SLOT_HEADER;
    const uint32_t sizeClass = *static_cast<uint32_t*>(block);
    if (sizeClass == SLOTS_FROM_HEAP)
        MemFree(block, __FILE__, __LINE__);
    else
        s_slotBlocks[sizeClass].Free(block);
}

void TwWebObject::Release() {
    if (Drop())
        s_objects.Delete(this);
}

// The table frees its slots as they are: nothing in them is read again.
TwWebObject::~TwWebObject() { ReleaseEntries(); }

void TwWebObject::Clear() {
    if (!m_table.Count())
        return;
    ReleaseEntries();
    m_table.Clear();
    m_keyStoreUsed = 0;
    m_holdsRefs = false;
}

namespace {

// Keys past an object's own room (a list of a few hundred names): the short
// ones, most names, in recycled blocks, the rest on the heap. One unit before
// each such key says where it came from.
constexpr char16_t KEY_FROM_BLOCKS = 0, KEY_FROM_HEAP = 1;
constexpr size_t SHORT_KEY_CHARS = 19;  // with the terminator: 40-byte blocks with the mark
constinit CSpareList s_shortKeys{"TwWebObjectKeys", (SHORT_KEY_CHARS + 1) * sizeof(char16_t)};

// A key the object's own room cannot take (length with the terminator).
[[gnu::noinline]] const char16_t* CopyKeyAway(const char16_t* key, size_t length) {
    char16_t* copy;
    if (length <= SHORT_KEY_CHARS) {
        copy = static_cast<char16_t*>(s_shortKeys.Alloc());
        *copy++ = KEY_FROM_BLOCKS;
    } else {
        copy = static_cast<char16_t*>(MemAlloc(1, (length + 1) * sizeof(char16_t), 0, false, __FILE__, __LINE__,
                                               MemCategoryGetDictionary()));
        *copy++ = KEY_FROM_HEAP;
    }
    std::memcpy(copy, key, (length - 1) * sizeof(char16_t));
    copy[length - 1] = 0;
    return copy;
}

}  // namespace

// Inline: every new entry of every object comes through here.
[[gnu::always_inline]] inline const char16_t* TwWebObject::CopyKey(const char16_t* key, size_t length) {
    ++length;  // with the terminator
    if (length > KEY_STORE_CHARS - m_keyStoreUsed) [[unlikely]]
        return CopyKeyAway(key, length);
    char16_t* copy = m_keyStore + m_keyStoreUsed;
    std::memcpy(copy, key, length * sizeof(char16_t));
    m_keyStoreUsed += static_cast<unsigned>(length);
    return copy;
}

[[gnu::always_inline]] inline void TwWebObject::FreeKey(const char16_t* key) {
    if (reinterpret_cast<uintptr_t>(key) & 1)
        return;  // a built name
    if (key >= m_keyStore && key < m_keyStore + KEY_STORE_CHARS)
        return;
    char16_t* block = const_cast<char16_t*>(key) - 1;
    if (*block == KEY_FROM_BLOCKS)
        s_shortKeys.Free(block);
    else
        MemFree(block, __FILE__, __LINE__);
}

namespace {

static_assert(sizeof(uintptr_t) == sizeof(double), "a held number takes an entry's value");

// Entry values (TwWebObject::Table): held numbers and values.
bool IsHeldNumber(uintptr_t entry) { return entry >= TwWebObject::NUMBER_BIAS; }
double HeldNumber(uintptr_t entry) {
    const uint64_t bits = entry - TwWebObject::NUMBER_BIAS;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
TwWebValue* EntryValue(uintptr_t entry) { return reinterpret_cast<TwWebValue*>(entry); }
uintptr_t ValueEntry(TwWebValue* value) { return reinterpret_cast<uintptr_t>(value); }
void ReleaseEntry(uintptr_t entry) {
    if (entry && !IsHeldNumber(entry))
        EntryValue(entry)->Release();
}
// The entry as a value with a new reference: a held number as a number of its own.
TRef<TwWebValue> EntryAsValue(uintptr_t entry) {
    if (IsHeldNumber(entry))
        return TwWebNewNumber(HeldNumber(entry));
    return TRef<TwWebValue>(EntryValue(entry));
}

TwWebValue* NewNumberRef(double value) {
    TwWebNumber* number = s_numbers.New(value);
    number->AddRef();
    return number;
}

// A number held in the entry, or (the few bit patterns whose top byte is
// 0xFF: negative values past 2^1009 in size, -inf, some NaNs) a value of its own.
uintptr_t NumberEntry(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits >> 56) != 0xFF) [[likely]]
        return static_cast<uintptr_t>(bits + TwWebObject::NUMBER_BIAS);
    return ValueEntry(NewNumberRef(value));
}

}  // namespace

void TwWebObject::ReleaseEntries() {
    if (!m_holdsRefs)
        return;
    // The used slots only: the walk ends at the last entry.
    for (unsigned i = 0, left = m_table.Count(); left; ++i) {
        if (!m_table.HashAt(i))
            continue;
        --left;
        const auto& entry = m_table.At(i);
        ReleaseEntry(entry.value);
        FreeKey(entry.key);
    }
}

bool TwWebObject::Contains(const char16_t* key) const { return key && m_table.Lookup(key) != nullptr; }

bool TwWebObject::Get(const char16_t* key, TRef<TwWebValue>* out) const {
    const auto* entry = key ? m_table.Lookup(key) : nullptr;
    if (!entry)
        return false;
    *out = EntryAsValue(entry->value);
    return true;
}

namespace {

template <class Test, class Store>
bool GetTyped(const TwWebObject& object, const char16_t* key, Test test, Store store) {
    TRef<TwWebValue> value;
    if (!object.Get(key, &value) || !value || !(value.Get()->*test)())
        return false;
    store(*value);
    return true;
}

}  // namespace

bool TwWebObject::GetBool(const char16_t* key, bool* out) const {
    return GetTyped(*this, key, &TwWebValue::IsBool, [out](const TwWebValue& v) { *out = v.GetBool(); });
}
// Numbers are read where they are held.
bool TwWebObject::GetInt(const char16_t* key, int32_t* out) const {
    double value;
    if (!GetDouble(key, &value))
        return false;
    *out = NumberToInt(value);
    return true;
}
bool TwWebObject::GetDouble(const char16_t* key, double* out) const {
    const auto* entry = key ? m_table.Lookup(key) : nullptr;
    if (!entry)
        return false;
    if (IsHeldNumber(entry->value)) {
        *out = HeldNumber(entry->value);
        return true;
    }
    const TwWebValue* value = EntryValue(entry->value);
    if (!value || !value->IsNumber())
        return false;
    *out = value->GetDouble();
    return true;
}
bool TwWebObject::GetString(const char16_t* key, TString<char16_t>* out) const {
    return GetTyped(*this, key, &TwWebValue::IsString, [out](const TwWebValue& v) { v.GetString(out); });
}
bool TwWebObject::GetStringPtr(const char16_t* key, const char16_t** out) const {
    return GetTyped(*this, key, &TwWebValue::IsString, [out](const TwWebValue& v) { *out = v.GetStringPtr(); });
}
bool TwWebObject::GetArray(const char16_t* key, TRef<TwWebArray>* out) const {
    return GetTyped(*this, key, &TwWebValue::IsArray, [out](const TwWebValue& v) { *out = v.GetArray(); });
}
bool TwWebObject::GetObject(const char16_t* key, TRef<TwWebObject>* out) const {
    return GetTyped(*this, key, &TwWebValue::IsObject, [out](const TwWebValue& v) { *out = v.GetObject(); });
}

bool TwWebObject::GetKeys(TRef<TwWebArray>* out) const {
    TRef<TwWebArray> keys = TwWebNewArray();
    for (unsigned i = 0; i < m_table.Capacity(); ++i) {
        if (m_table.IsUsed(i))
            keys->InsertString(TwWebKeyTraits::Text(m_table.At(i).key), TW_WEB_END);
    }
    *out = keys;
    return true;
}

// A new entry's key becomes the object's copy; the value takes the slot.
// The slot takes over the caller's reference (value may be null).
[[gnu::always_inline]] inline void TwWebObject::Put(unsigned index, bool existed, const char16_t* key, size_t length,
                                                    uintptr_t value) {
    if (!existed)
        m_table.At(index).key = CopyKey(key, length);
    uintptr_t& slot = m_table.At(index).value;
    const uintptr_t old = slot;
    slot = value;
    // A copy in the key store has nothing to give back, one past it has:
    // any copied key counts.
    m_holdsRefs |= !existed || !IsHeldNumber(value);
    ReleaseEntry(old);
}

[[gnu::flatten]] void TwWebObject::Set(const char16_t* key, TRef<TwWebValue> value) {
    ASSERT(key);
    if (!key)
        return;
    bool existed = false;
    const unsigned index = m_table.FindOrAdd(key, &existed);
    Put(index, existed, key, existed ? 0 : StrLen(key), ValueEntry(value.Detach()));
}

[[gnu::flatten]] void TwWebObject::Set(const char16_t* key, unsigned length, TRef<TwWebValue> value) {
    bool existed = false;
    // StrHash's value, its loop inlined for the length known.
    const uint32_t hash = StrHashDetail::Hash<false>(key, length);
    const unsigned index = m_table.FindOrAddHashed(key, hash, &existed);
    Put(index, existed, key, length, ValueEntry(value.Detach()));
}

// The setters take the table's probe and claim in line (flatten): every
// entry of every object comes through one of them. Its first allocation and
// growth stay calls.

// A built name is kept as it is, with its mark.
[[gnu::always_inline]] inline void TwWebObject::PutBuilt(unsigned index, bool existed, const TwWebKey& key,
                                                         uintptr_t value) {
    auto& entry = m_table.At(index);
    if (!existed)
        entry.key = reinterpret_cast<const char16_t*>(reinterpret_cast<uintptr_t>(key.text) | 1);
    const uintptr_t old = entry.value;
    entry.value = value;
    m_holdsRefs |= !IsHeldNumber(value);
    ReleaseEntry(old);
}

[[gnu::flatten]] void TwWebObject::Set(const TwWebKey& key, TRef<TwWebValue> value) {
    bool existed = false;
    const unsigned index = m_table.FindOrAddHashed(key.text, key.hash, &existed);
    PutBuilt(index, existed, key, ValueEntry(value.Detach()));
}

[[gnu::flatten]] void TwWebObject::SetDouble(const char16_t* key, double value) {
    ASSERT(key);
    if (!key)
        return;
    bool existed = false;
    const unsigned index = m_table.FindOrAdd(key, &existed);
    Put(index, existed, key, existed ? 0 : StrLen(key), NumberEntry(value));
}

[[gnu::flatten]] void TwWebObject::SetDouble(const TwWebKey& key, double value) {
    bool existed = false;
    const unsigned index = m_table.FindOrAddHashed(key.text, key.hash, &existed);
    PutBuilt(index, existed, key, NumberEntry(value));
}

bool TwWebObject::Remove(const char16_t* key) {
    const auto* entry = key ? m_table.Lookup(key) : nullptr;
    if (!entry)
        return false;
    const uintptr_t value = entry->value;
    const char16_t* owned = entry->key;
    m_table.Remove(key);
    FreeKey(owned);
    ReleaseEntry(value);
    return true;
}

TwWebObject::CIterator& TwWebObject::CIterator::operator++() {
    const unsigned capacity = m_object->m_table.Capacity();
    do
        ++m_index;
    while (m_index < capacity && !m_object->m_table.IsUsed(m_index));
    return *this;
}

TwWebObject::CIterator::Item TwWebObject::CIterator::operator*() const {
    const auto& entry = m_object->m_table.At(m_index);
    return {TwWebKeyTraits::Text(entry.key), EntryAsValue(entry.value)};
}

const char16_t* TwWebObject::CIterator::Key() const { return TwWebKeyTraits::Text(m_object->m_table.At(m_index).key); }

bool TwWebObject::CIterator::GetNumber(double* out) const {
    const uintptr_t entry = m_object->m_table.At(m_index).value;
    if (IsHeldNumber(entry)) {
        *out = HeldNumber(entry);
        return true;
    }
    const TwWebValue* value = EntryValue(entry);
    if (!value || !value->IsNumber())
        return false;
    *out = value->GetDouble();
    return true;
}

TwWebObject::CIterator TwWebObject::begin() const {
    unsigned index = 0;
    const unsigned capacity = m_table.Count() ? m_table.Capacity() : 0;
    while (index < capacity && !m_table.IsUsed(index))
        ++index;
    return CIterator(this, index < capacity ? index : end().m_index);
}

TwWebObject::CIterator TwWebObject::end() const { return CIterator(this, m_table.Count() ? m_table.Capacity() : 0); }
