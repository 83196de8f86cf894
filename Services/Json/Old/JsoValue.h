/*
 * Declares one base type for values, whose type tests answer false until a subclass says
 * otherwise, and two containers that store pointers to such values. A container is not itself a
 * value: it is wrapped in one to become a member, so nesting goes value, container, value. The
 * typed container helpers either look a member up and forward to it, or create a value, store it
 * and drop their own reference. JsoParse builds whole trees from the same pieces, and the caller
 * ends a tree by releasing the value it was given.
 */
#pragma once
// The first-generation JSON model: reference-counted values, arrays and
// objects with wide strings, a recursive reader from UTF-8 text and a small
// writer of named members. A new object holds one reference; containers hold
// one reference to each member and getters add none. Counts are plain: a tree
// belongs to one thread.
//
// The typed getters assert the value's type; asking an array or object for a
// member that is not there gives false, 0, "" or null.

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"

#include <cstdint>

class JsoArray;
class JsoObject;

// An object destroys itself in the Release that brings the count to zero, so a holder must not use
// its pointer after giving up its reference. Objects must live in blocks from MemAlloc, not on the
// stack, because Release frees the block.
class JsoRefCounted {
public:
    virtual void Release();
    virtual void AddRef() { ++m_refCount; }
    virtual unsigned RefCount() const { return m_refCount; }
    virtual ~JsoRefCounted() = default;

protected:
    JsoRefCounted() = default;
    // A copy would duplicate the count and, in the containers, the member pointers without taking
    // references for them.
    JsoRefCounted(const JsoRefCounted&) = delete;
    JsoRefCounted& operator=(const JsoRefCounted&) = delete;

private:
    unsigned m_refCount = 1;
};

// A subclass overrides the tests and getters of its own type, so a getter for another type ends in
// the asserting base version. Test before reading: IsInt, for example, also tells whether GetInt
// gives the number without loss.
class JsoValue : public JsoRefCounted {
public:
    virtual bool IsBool() const { return false; }
    virtual bool IsNumber() const { return false; }
    virtual bool IsInt() const { return false; }
    virtual bool IsUnsigned() const { return false; }
    virtual bool IsDouble() const { return false; }
    virtual bool IsString() const { return false; }
    virtual bool IsArray() const { return false; }
    virtual bool IsObject() const { return false; }
    virtual bool IsNull() const { return false; }
    virtual bool GetBool() const;
    virtual int32_t GetInt() const;
    virtual uint32_t GetUnsigned() const;
    virtual double GetDouble() const;
    // For a string value the pointer leads into the value's own text, so it must not be used once
    // the value is gone.
    virtual const char16_t* GetString() const;
    virtual const JsoArray* GetArray() const;
    virtual JsoArray* GetArray();
    virtual const JsoObject* GetObject() const;
    virtual JsoObject* GetObject();

    // New values, each with one reference.
    static JsoValue* CreateBool(bool value);
    // Integers are stored as doubles, so the function used cannot be told afterwards: CreateInt(5)
    // also answers true to IsUnsigned and IsDouble.
    static JsoValue* CreateInt(int32_t value);
    static JsoValue* CreateUnsigned(uint32_t value);
    static JsoValue* CreateDouble(double value);
    static JsoValue* CreateString(const char16_t* value);
    // The value takes a reference to the container.
    static JsoValue* CreateArray(JsoArray* value);
    static JsoValue* CreateObject(JsoObject* value);
    static JsoValue* CreateNull();
};

// Elements must not be null, as the typed helpers call through them unchecked. Indexes go straight
// to m_values, so a caller must keep them below Count(); only the Insert calls may also be given
// Count() itself.
class JsoArray : public JsoRefCounted {
public:
    static JsoArray* Create();

    void Append(JsoValue* value);
    void Clear();
    unsigned Count() const { return m_values.Count(); }
    // The pointer is borrowed: to keep an element beyond its stay in the array, call AddRef on it.
    const JsoValue* Get(unsigned index) const { return m_values[index]; }
    JsoValue* Get(unsigned index) { return m_values[index]; }
    void Insert(JsoValue* value, unsigned index);
    // The last element takes the removed one's place.
    void RemoveAt(unsigned index);
    void Set(unsigned index, JsoValue* value);

    bool IsBool(unsigned index) const { return Get(index)->IsBool(); }
    bool IsInt(unsigned index) const { return Get(index)->IsInt(); }
    bool IsUnsigned(unsigned index) const { return Get(index)->IsUnsigned(); }
    bool IsDouble(unsigned index) const { return Get(index)->IsDouble(); }
    bool IsString(unsigned index) const { return Get(index)->IsString(); }
    bool IsArray(unsigned index) const { return Get(index)->IsArray(); }
    bool IsObject(unsigned index) const { return Get(index)->IsObject(); }
    bool IsNull(unsigned index) const { return Get(index)->IsNull(); }
    bool GetBool(unsigned index) const { return Get(index)->GetBool(); }
    int32_t GetInt(unsigned index) const { return Get(index)->GetInt(); }
    uint32_t GetUnsigned(unsigned index) const { return Get(index)->GetUnsigned(); }
    double GetDouble(unsigned index) const { return Get(index)->GetDouble(); }
    const char16_t* GetString(unsigned index) const { return Get(index)->GetString(); }
    const JsoArray* GetArray(unsigned index) const { return Get(index)->GetArray(); }
    JsoArray* GetArray(unsigned index) { return Get(index)->GetArray(); }
    const JsoObject* GetObject(unsigned index) const { return Get(index)->GetObject(); }
    JsoObject* GetObject(unsigned index) { return Get(index)->GetObject(); }

    void AppendBool(bool value) { Adopt(JsoValue::CreateBool(value), Count()); }
    void AppendInt(int32_t value) { Adopt(JsoValue::CreateInt(value), Count()); }
    void AppendUnsigned(uint32_t value) { Adopt(JsoValue::CreateUnsigned(value), Count()); }
    void AppendDouble(double value) { Adopt(JsoValue::CreateDouble(value), Count()); }
    void AppendString(const char16_t* value) { Adopt(JsoValue::CreateString(value), Count()); }
    // Wraps the container in a new value; the caller still has its own reference to release.
    void AppendArray(JsoArray* value) { Adopt(JsoValue::CreateArray(value), Count()); }
    void AppendObject(JsoObject* value) { Adopt(JsoValue::CreateObject(value), Count()); }
    void AppendNull() { Adopt(JsoValue::CreateNull(), Count()); }
    void InsertBool(bool value, unsigned index) { Adopt(JsoValue::CreateBool(value), index); }
    void InsertInt(int32_t value, unsigned index) { Adopt(JsoValue::CreateInt(value), index); }
    void InsertUnsigned(uint32_t value, unsigned index) { Adopt(JsoValue::CreateUnsigned(value), index); }
    void InsertDouble(double value, unsigned index) { Adopt(JsoValue::CreateDouble(value), index); }
    void InsertString(const char16_t* value, unsigned index) { Adopt(JsoValue::CreateString(value), index); }
    void InsertArray(JsoArray* value, unsigned index) { Adopt(JsoValue::CreateArray(value), index); }
    void InsertObject(JsoObject* value, unsigned index) { Adopt(JsoValue::CreateObject(value), index); }
    void InsertNull(unsigned index) { Adopt(JsoValue::CreateNull(), index); }

    // Runs from the Release that reaches zero and releases the elements in turn, so dropping the
    // root can free a whole tree.
    ~JsoArray() override { Clear(); }

private:
    // Private, so that arrays come from Create and their memory matches what Release frees.
    JsoArray() = default;
    // Inserts a new value and drops the local reference.
    void Adopt(JsoValue* value, unsigned index) {
        // The count of a new value goes from 1 at creation to 2 after Insert and back to 1 after
        // Release; the one left is the array's.
        Insert(value, index);
        value->Release();
    }

    TArray<JsoValue*> m_values{64};
};

// Hash and Equal both work on the terminated text without a length, and names that compare equal
// must hash alike for a lookup to find them.
struct JsoNameKey {
    static uint32_t Hash(const TString<char16_t>& key) { return StrHash(key.Str()); }
    static bool Equal(const TString<char16_t>& a, const TString<char16_t>& b) { return StrCmp(a.Str(), b.Str()) == 0; }
};

// Keeps one member per name. Stored pointers must not be null, because Find uses null to say that
// a name is missing. A JSON null is a real member, so Has gives true for it.
class JsoObject : public JsoRefCounted {
public:
    static JsoObject* Create();

    void Clear();
    bool Has(const char16_t* name) const { return Find(name) != nullptr; }
    const JsoValue* Get(const char16_t* name) const { return Find(name); }
    JsoValue* Get(const char16_t* name) { return Find(name); }
    // The names in dictionary order.
    void GetNames(TArray<TString<char16_t>>* outNames) const;
    void Remove(const char16_t* name);
    // Replaces the member of that name or adds it.
    void Set(const char16_t* name, JsoValue* value);
    unsigned Count() const { return m_members.Count(); }

    bool IsBool(const char16_t* name) const { return Find(name) && Find(name)->IsBool(); }
    bool IsInt(const char16_t* name) const { return Find(name) && Find(name)->IsInt(); }
    bool IsUnsigned(const char16_t* name) const { return Find(name) && Find(name)->IsUnsigned(); }
    bool IsDouble(const char16_t* name) const { return Find(name) && Find(name)->IsDouble(); }
    bool IsString(const char16_t* name) const { return Find(name) && Find(name)->IsString(); }
    bool IsArray(const char16_t* name) const { return Find(name) && Find(name)->IsArray(); }
    bool IsObject(const char16_t* name) const { return Find(name) && Find(name)->IsObject(); }
    // False can mean a member of another type or no member at all; Has tells the two apart.
    bool IsNull(const char16_t* name) const { return Find(name) && Find(name)->IsNull(); }
    // The fallback covers a missing name only; a member of another type still reaches the
    // asserting getter. A name that is present is looked up twice per call, so for repeated use
    // fetch the member once with Get.
    bool GetBool(const char16_t* name) const { return Find(name) ? Find(name)->GetBool() : false; }
    int32_t GetInt(const char16_t* name) const { return Find(name) ? Find(name)->GetInt() : 0; }
    uint32_t GetUnsigned(const char16_t* name) const { return Find(name) ? Find(name)->GetUnsigned() : 0; }
    double GetDouble(const char16_t* name) const { return Find(name) ? Find(name)->GetDouble() : 0.0; }
    const char16_t* GetString(const char16_t* name) const { return Find(name) ? Find(name)->GetString() : u""; }
    const JsoArray* GetArray(const char16_t* name) const { return Find(name) ? Find(name)->GetArray() : nullptr; }
    JsoArray* GetArray(const char16_t* name) { return Find(name) ? Find(name)->GetArray() : nullptr; }
    const JsoObject* GetObject(const char16_t* name) const { return Find(name) ? Find(name)->GetObject() : nullptr; }
    JsoObject* GetObject(const char16_t* name) { return Find(name) ? Find(name)->GetObject() : nullptr; }

    void SetBool(const char16_t* name, bool value) { Adopt(name, JsoValue::CreateBool(value)); }
    void SetInt(const char16_t* name, int32_t value) { Adopt(name, JsoValue::CreateInt(value)); }
    void SetUnsigned(const char16_t* name, uint32_t value) { Adopt(name, JsoValue::CreateUnsigned(value)); }
    void SetDouble(const char16_t* name, double value) { Adopt(name, JsoValue::CreateDouble(value)); }
    void SetString(const char16_t* name, const char16_t* value) { Adopt(name, JsoValue::CreateString(value)); }
    void SetArray(const char16_t* name, JsoArray* value) { Adopt(name, JsoValue::CreateArray(value)); }
    void SetObject(const char16_t* name, JsoObject* value) { Adopt(name, JsoValue::CreateObject(value)); }
    void SetNull(const char16_t* name) { Adopt(name, JsoValue::CreateNull()); }

    ~JsoObject() override { Clear(); }

private:
    JsoObject() : m_members(8) {}
    JsoValue* Find(const char16_t* name) const;
    void Adopt(const char16_t* name, JsoValue* value) {
        // As in JsoArray, storing adds a reference and the release drops the one from creation, so
        // the object is left as the sole holder.
        Set(name, value);
        value->Release();
    }

    // Being mutable lets const methods such as Find and GetNames use it as a non-const dictionary.
    mutable TDictionary<TString<char16_t>, JsoValue*, JsoNameKey> m_members;
};

// Parses one value from UTF-8 text; null (and the message in errorOut, which
// may be null) when the text does not parse. Text after the value is not read.
JsoValue* JsoParse(const char* text, TString<char>* errorOut);
