#pragma once
// App data: the small key-value entries that the portal keeps for users,
// groups and channels. An "AppData" element holds one child per entry: the
// element name is the key, its "scope" attribute names the game (and, after
// a dot, a scope within it), its text is the value. A store maps key names to
// the owner's numeric ids, applies updates, keeps its entries sorted by id
// (equal ids in creation order) and tells its owner what changed or went.

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"

#include <cstdint>

class IXmlNode;

// The game code that an entry's scope must begin with.
constexpr char RAD_GAME_CODE[] = "vl2cn";
// A value must be shorter than this many bytes; longer entries are skipped.
constexpr unsigned MAX_APPDATA_VALUE_LENGTH = 4000;
constexpr uint32_t RAD_KEY_ID_INVALID = 0xFFFFFFFFu;

struct RadKeyDef {
    uint32_t keyId;  // not RAD_KEY_ID_INVALID
    const char* keyName;  // not empty; kept by pointer
};

// The owner's key table: ids to names and back; names match exactly.
class CRadKeyDefs {
public:
    // Enters every definition; a duplicate id or name, the invalid id and an
    // empty name are the owner's mistakes (assertions).
    void Build(const RadKeyDef* definitions, unsigned count);
    // The id of the name, or RAD_KEY_ID_INVALID.
    uint32_t FindId(const char* name) const;
    // The name of the id, or null.
    const char* FindName(uint32_t keyId) const;

private:
    TDictionary<uint32_t, const char*> m_idToString;
    TDictionary<const char*, uint32_t> m_stringToId;
};

constexpr uint32_t RAD_ENTRY_FLAG_REMOVED = 0x1;
constexpr uint32_t RAD_ENTRY_FLAG_CHANGED = 0x2;

struct CRadEntry {
    uint32_t flags = 0;
    TString<char> subKey;  // empty: none
    uint32_t keyId = 0;
    TString<char> scope;   // the part of the scope after the game code and its dot; empty: none
    TString<char> value;
};

class IRadListener {
public:
    virtual void OnRemoved(const CRadEntry& entry) = 0;
    virtual void OnChanged(const CRadEntry& entry) = 0;

protected:
    ~IRadListener() = default;
};

// One update: a null value removes the entry. Each text is null when empty.
struct RadUpdate {
    const char* name = nullptr;
    const char* scope = nullptr;
    const char* value = nullptr;
};

// Steps through the accepted children of an "AppData" element.
class CRadReader {
public:
    // The element itself when it is "AppData", else its child of that name
    // (which must be there).
    explicit CRadReader(const IXmlNode* element);
    // Moves to the next child of this game with a value short enough; false at the end.
    bool Next();
    // The current entry; its texts live in the reader until the next call.
    void GetUpdate(RadUpdate* updateOut) const;

private:
    const IXmlNode* m_appDataRoot = nullptr;
    const IXmlNode* m_appDataEntry = nullptr;
    bool m_started = false;
    TString<char> m_keyName;
    TString<char> m_scope;
    TString<char> m_value;
};

class CRadData {
public:
    explicit CRadData(const CRadKeyDefs* keyDefs);
    ~CRadData();
    CRadData(const CRadData&) = delete;
    CRadData& operator=(const CRadData&) = delete;

    void SetListener(IRadListener* listener) { m_listener = listener; }
    const CRadKeyDefs* KeyDefs() const { return m_keyDefs; }

    unsigned Count() const { return m_entries.Count(); }
    const CRadEntry& At(unsigned index) const { return *m_entries[index]; }

    const CRadEntry* FindFirst(uint32_t keyId) const;
    // The first entry of the id whose sub key and scope equal the given ones
    // (a null one matches anything); an entry without sub key does not match
    // a given one.
    CRadEntry* Find(uint32_t keyId, const char* subKey, const char* scope);
    // Find, else a new entry after the last one of the id.
    CRadEntry* FindOrCreate(uint32_t keyId, const char* subKey, const char* scope);
    void MarkAllRemoved();
    // Sets or marks removed; nothing is told until Flush.
    void ApplyUpdate(const RadUpdate& update);
    // Applies every accepted child of the element, then flushes.
    void ApplyAppData(const IXmlNode* updateRoot);
    // Drops the removed entries (telling OnRemoved) and tells OnChanged for
    // the changed ones, in order.
    void Flush();

private:
    unsigned UpperBound(uint32_t keyId) const;
    // The entry with exactly this sub key and scope (null or empty: none).
    CRadEntry* FindExact(uint32_t keyId, const char* subKey, const char* scope);
    // The first entry of the key whose sub key and scope the rule accepts.
    CRadEntry* FindBy(uint32_t keyId, const char* subKey, const char* scope,
                      bool (*match)(const TString<char>&, const char*));
    CRadEntry* Create(uint32_t keyId, const char* subKey, const char* scope);

    const CRadKeyDefs* m_keyDefs;
    TArray<CRadEntry*> m_entries{64};
    IRadListener* m_listener = nullptr;
};
