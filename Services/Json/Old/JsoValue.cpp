/*
 * Holds the concrete value kinds behind JsoValue and the reference handling of the two containers.
 * The static Create functions build a value through JsoNew; callers then see it as a plain
 * JsoValue and reach the payload through virtual getters. Array and object values are thin
 * wrappers around a separate container. A container adds a reference when a member goes in and
 * releases it when the member leaves, and a release that brings a count to zero can carry on down
 * the tree.
 */
#include "Services/Json/Old/JsoValue.h"

#include "Core/Platform/Common/Mem.h"

#include <new>
#include <utility>

namespace {

// The block must come from MemAlloc, because Release gives it back with MemFree and not with
// delete.
template <class T, class... A>
T* JsoNew(A&&... args) {
    void* block = MemAlloc(1, sizeof(T), 0, false, __FILE__, __LINE__, MemCategoryGetUncategorized());
    return new (block) T(std::forward<A>(args)...);
}

class JsoBool final : public JsoValue {
public:
    explicit JsoBool(bool value) : m_value(value) {}
    bool IsBool() const override { return true; }
    bool GetBool() const override { return m_value; }

private:
    uint32_t m_value;
};

// Numbers are kept as a double, so IsDouble holds for whole ones too. 3.0 is int, unsigned and
// double; 3.5 is neither int nor unsigned; -1.0 is int but not unsigned.
class JsoNumber final : public JsoValue {
public:
    explicit JsoNumber(double value) : m_value(value) {}
    bool IsNumber() const override { return true; }
    bool IsDouble() const override { return true; }
    bool IsInt() const override { return InRange(-2147483648.0, 2147483647.0) && m_value == GetInt(); }
    bool IsUnsigned() const override { return InRange(0.0, 4294967295.0) && m_value == GetUnsigned(); }
    // Truncating; values outside the range wrap rather than trap.
    int32_t GetInt() const override {
        // In range the cast truncates: 3.9 gives 3 and -3.9 gives -3. Outside it the value goes
        // through 64 bits and keeps the low 32: 4294967301.0 gives 5.
        return InRange(-2147483648.0, 2147483647.0) ? static_cast<int32_t>(m_value)
                                                     : static_cast<int32_t>(static_cast<int64_t>(Clamp64()));
    }
    uint32_t GetUnsigned() const override {
        return InRange(0.0, 4294967295.0) ? static_cast<uint32_t>(m_value)
                                          : static_cast<uint32_t>(static_cast<int64_t>(Clamp64()));
    }
    double GetDouble() const override { return m_value; }

private:
    // The upper bound is high + 1, exclusive, so 2147483647.5 is still in range and truncates to
    // 2147483647. NaN fails both comparisons.
    bool InRange(double low, double high) const { return m_value >= low && m_value < high + 1.0; }
    double Clamp64() const {
        // NaN is the one value that differs from itself, and it becomes 0. The limits below stay
        // inside the int64_t range of about 9.22e18, because converting a double that does not fit
        // is undefined.
        if (!(m_value == m_value))
            return 0;
        return m_value < -9.2e18 ? -9.2e18 : m_value > 9.2e18 ? 9.2e18 : m_value;
    }

    double m_value;
};

class JsoString final : public JsoValue {
public:
    explicit JsoString(const char16_t* value) {
        ASSERTMSG(value != nullptr, "value != NULL");
        m_value.Assign(value);
        if (!m_value.Count())
            m_value.Append(u"");
    }
    bool IsString() const override { return true; }
    const char16_t* GetString() const override { return m_value.Str(); }

private:
    TString<char16_t> m_value;
};

// Several values may wrap the same array and then share its contents. The caller keeps its own
// reference and must still release it.
class JsoArrayValue final : public JsoValue {
public:
    explicit JsoArrayValue(JsoArray* value) : m_value(value) {
        ASSERTMSG(value != nullptr, "value != NULL");
        m_value->AddRef();
    }
    ~JsoArrayValue() override { m_value->Release(); }
    bool IsArray() const override { return true; }
    const JsoArray* GetArray() const override { return m_value; }
    JsoArray* GetArray() override { return m_value; }

private:
    JsoArray* m_value;
};

class JsoObjectValue final : public JsoValue {
public:
    explicit JsoObjectValue(JsoObject* value) : m_value(value) {
        ASSERTMSG(value != nullptr, "value != NULL");
        m_value->AddRef();
    }
    ~JsoObjectValue() override { m_value->Release(); }
    bool IsObject() const override { return true; }
    const JsoObject* GetObject() const override { return m_value; }
    JsoObject* GetObject() override { return m_value; }

private:
    JsoObject* m_value;
};

class JsoNull final : public JsoValue {
public:
    bool IsNull() const override { return true; }
};

}  // namespace

void JsoRefCounted::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount)
        return;
    // The destructor is virtual, so the derived one runs first and a container releases its
    // members before the block goes back.
    this->~JsoRefCounted();
    MemFree(this, __FILE__, __LINE__);
}

// The base getters are reached when the value's class does not override them, that is, for a wrong
// type. What follows the assert is the result if execution goes on.
bool JsoValue::GetBool() const {
    ASSERTMSG(false, "Not a boolean");
    return false;
}
int32_t JsoValue::GetInt() const {
    ASSERTMSG(false, "Not a number");
    return 0;
}
uint32_t JsoValue::GetUnsigned() const {
    ASSERTMSG(false, "Not a number");
    return 0;
}
double JsoValue::GetDouble() const {
    ASSERTMSG(false, "Not a number");
    return 0;
}
const char16_t* JsoValue::GetString() const {
    ASSERTMSG(false, "Not a string");
    return u"";
}
const JsoArray* JsoValue::GetArray() const {
    ASSERTMSG(false, "Not an array");
    return nullptr;
}
JsoArray* JsoValue::GetArray() {
    ASSERTMSG(false, "Not an array");
    return nullptr;
}
const JsoObject* JsoValue::GetObject() const {
    ASSERTMSG(false, "Not an object");
    return nullptr;
}
JsoObject* JsoValue::GetObject() {
    ASSERTMSG(false, "Not an object");
    return nullptr;
}

JsoValue* JsoValue::CreateBool(bool value) { return JsoNew<JsoBool>(value); }
JsoValue* JsoValue::CreateInt(int32_t value) { return JsoNew<JsoNumber>(static_cast<double>(value)); }
JsoValue* JsoValue::CreateUnsigned(uint32_t value) { return JsoNew<JsoNumber>(static_cast<double>(value)); }
JsoValue* JsoValue::CreateDouble(double value) { return JsoNew<JsoNumber>(value); }
JsoValue* JsoValue::CreateString(const char16_t* value) { return JsoNew<JsoString>(value); }
JsoValue* JsoValue::CreateArray(JsoArray* value) { return JsoNew<JsoArrayValue>(value); }
JsoValue* JsoValue::CreateObject(JsoObject* value) { return JsoNew<JsoObjectValue>(value); }
JsoValue* JsoValue::CreateNull() { return JsoNew<JsoNull>(); }

// ---- Arrays ----

JsoArray* JsoArray::Create() {
    void* block = MemAlloc(1, sizeof(JsoArray), 0, false, __FILE__, __LINE__, MemCategoryGetUncategorized());
    return new (block) JsoArray();
}

void JsoArray::Append(JsoValue* value) {
    value->AddRef();
    m_values.Add(value);
}

void JsoArray::Clear() {
    for (JsoValue* value : m_values)
        value->Release();
    m_values.Free();
}

// The typed Append helpers pass the current count as the index to add at the end.
void JsoArray::Insert(JsoValue* value, unsigned index) {
    value->AddRef();
    m_values.InsertAt(index) = value;
}

void JsoArray::RemoveAt(unsigned index) {
    JsoValue* removed = m_values[index];
    // [a, b, c, d] without index 1 becomes [a, d, c], so the order changes. For the last index the
    // element is written over itself and then popped.
    m_values[index] = m_values.Top();
    m_values.Pop();
    removed->Release();
}

void JsoArray::Set(unsigned index, JsoValue* value) {
    JsoValue* old = m_values[index];
    // Taken before the old value is released: if both are the same value with a single reference,
    // releasing first would destroy it.
    value->AddRef();
    m_values[index] = value;
    old->Release();
}

// ---- Objects ----

JsoObject* JsoObject::Create() {
    void* block = MemAlloc(1, sizeof(JsoObject), 0, false, __FILE__, __LINE__, MemCategoryGetUncategorized());
    return new (block) JsoObject();
}

// Adds no reference, so the result is good only while something still holds the member.
JsoValue* JsoObject::Find(const char16_t* name) const {
    TString<char16_t> key(name);
    JsoValue* const* value = m_members.Get(key);
    return value ? *value : nullptr;
}

void JsoObject::Clear() {
    for (auto& entry : m_members)
        entry.value->Release();
    m_members.Clear();
}

void JsoObject::GetNames(TArray<TString<char16_t>>* outNames) const {
    outNames->SetCount(m_members.Count());
    unsigned i = 0;
    for (auto& entry : m_members)
        (*outNames)[i++] = entry.key;
}

void JsoObject::Remove(const char16_t* name) {
    TString<char16_t> key(name);
    JsoValue** value = m_members.Get(key);
    if (!value)
        return;
    // Copied out first, since value points into the entry that the next call removes.
    JsoValue* removed = *value;
    m_members.Remove(key);
    removed->Release();
}

void JsoObject::Set(const char16_t* name, JsoValue* value) {
    value->AddRef();
    TString<char16_t> key(name);
    // A name not yet present gets a new slot, which the test on old below expects to hold null. As
    // in JsoArray::Set, the new reference is taken before the old one is released.
    JsoValue*& slot = m_members[key];
    JsoValue* old = slot;
    slot = value;
    if (old)
        old->Release();
}
