#pragma once
// JsValue: a whole JSON tree in memory. A value owns its payload and is
// moved, never copied: moving leaves the source null.

#include "Core/Basics/StrHashInline.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/Json/JsBlocks.h"

#include <cstdint>
#include <cstring>

enum JsType : int32_t {
    JS_TYPE_NULL = 0,
    JS_TYPE_BOOLEAN = 1,
    JS_TYPE_NUMBER = 2,
    JS_TYPE_STRING = 3,
    JS_TYPE_ARRAY = 4,
    JS_TYPE_OBJECT = 5,
};

// Strings and element arrays live in the JSON blocks (JsBlocks.h).
using JsString = TString<char, TJsAllocatorBasic<char>>;

struct JsStringKey {
    // Lengths are known: the hash stops at them and a differing length decides at once.
    static uint32_t Hash(const JsString& key) { return StrHashInline(key.Str(), key.Length()); }
    static bool Equal(const JsString& a, const JsString& b) {
        return a.Length() == b.Length() && std::memcmp(a.Str(), b.Str(), a.Length()) == 0;
    }
    // Slot tables are JSON blocks too: a tree takes one per dictionary.
    static void* AllocSlots(size_t bytes) { return JsBlockTake(bytes); }
    static void FreeSlots(void* slots) { JsBlockGive(slots); }
};

class JsValue;
using JsArray = TArray<JsValue, TJsAllocatorObject<JsValue>>;
using JsObject = TDictionary<JsString, JsValue, JsStringKey>;

constexpr unsigned JS_ARRAY_GROW = 7;
constexpr unsigned JS_OBJECT_SLOTS = 8;

class JsValue {
public:
    JsValue() : m_boolean(false) {}
    explicit JsValue(bool value) : m_type(JS_TYPE_BOOLEAN), m_boolean(value) {}
    explicit JsValue(double value) : m_type(JS_TYPE_NUMBER), m_number(value) {}
    explicit JsValue(JsString&& value) : m_type(JS_TYPE_STRING) { new (&m_string) JsString(static_cast<JsString&&>(value)); }
    explicit JsValue(JsArray&& value) : m_type(JS_TYPE_ARRAY) { new (&m_array) JsArray(static_cast<JsArray&&>(value)); }
    // The dictionary lives in a block of its own (a JSON block): its entries hold values.
    explicit JsValue(JsObject&& value);
    JsValue(JsValue&& other) noexcept { TakeFrom(other); }
    JsValue& operator=(JsValue&& other) noexcept {
        if (this != &other) {
            if (m_type >= JS_TYPE_STRING)
                Destroy();
            TakeFrom(other);
        }
        return *this;
    }
    JsValue(const JsValue&) = delete;
    JsValue& operator=(const JsValue&) = delete;
    // Null, flags and numbers own nothing: only strings, arrays and objects need Destroy.
    ~JsValue() {
        if (m_type >= JS_TYPE_STRING)
            Destroy();
    }

    JsType Type() const { return m_type; }
    bool IsNull() const { return m_type == JS_TYPE_NULL; }
    bool IsBoolean() const { return m_type == JS_TYPE_BOOLEAN; }
    bool IsNumber() const { return m_type == JS_TYPE_NUMBER; }
    bool IsString() const { return m_type == JS_TYPE_STRING; }
    bool IsArray() const { return m_type == JS_TYPE_ARRAY; }
    bool IsObject() const { return m_type == JS_TYPE_OBJECT; }

    bool GetBoolean() const {
        ASSERT(IsBoolean());
        return m_boolean;
    }
    double GetNumber() const {
        ASSERT(IsNumber());
        return m_number;
    }
    const JsString& GetString() const {
        ASSERT(IsString());
        return m_string;
    }
    JsString& GetString() {
        ASSERT(IsString());
        return m_string;
    }
    const JsArray& GetArray() const {
        ASSERT(IsArray());
        return m_array;
    }
    JsArray& GetArray() {
        ASSERT(IsArray());
        return m_array;
    }
    const JsObject& GetObject() const {
        ASSERT(IsObject());
        return *m_object;
    }
    JsObject& GetObject() {
        ASSERT(IsObject());
        return *m_object;
    }

private:
    // A value's payload is held through pointers to blocks of its own and
    // nothing points into a value, so a move is a copy of the bytes that
    // leaves the source null, with nothing of its own to destroy.
    void TakeFrom(JsValue& other) {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(JsValue));
        other.m_type = JS_TYPE_NULL;
    }
    void Destroy();

    JsType m_type = JS_TYPE_NULL;
    union {
        bool m_boolean;
        double m_number;
        JsString m_string;
        JsArray m_array;
        JsObject* m_object;
    };
};

// A dictionary's first slot table and its first doubling take the two
// largest block classes, with little to spare.
static_assert(JS_OBJECT_SLOTS * JsObject::SLOT_BYTES + sizeof(JsBlockHeader) <= JsClassBytes(5) &&
              JS_OBJECT_SLOTS * JsObject::SLOT_BYTES + sizeof(JsBlockHeader) > JsClassBytes(4) * 2 &&
              2 * JS_OBJECT_SLOTS * JsObject::SLOT_BYTES + sizeof(JsBlockHeader) <= JsClassBytes(6));
