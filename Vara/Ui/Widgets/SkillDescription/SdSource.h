#pragma once
// Who a skill description is worked out for: a reference-counted source
// that answers the numbers a description asks of the skill's user. The
// plain source answers the defaults (level 1, every attribute 0); a
// character source answers for a client character while it lives, and the
// defaults once the character went away. Client context thread only.

#include <cstdint>

#include "Vara/Char/Cli/CharCliCharacter.h"

namespace Ui {

class CSdSource {
public:
    CSdSource() = default;
    CSdSource(const CSdSource&) = delete;
    CSdSource& operator=(const CSdSource&) = delete;
    virtual ~CSdSource() = default;

    void AddRef() { ++m_refCount; }
    // Destroys the source with its last reference.
    void Release();
    uint32_t GetRefCount() const { return m_refCount; }

    virtual CharClient::CCharacter* GetCharacter() const { return nullptr; }
    virtual uint32_t GetAttribute(uint32_t attribute) const { return (void)attribute, 0; }
    virtual uint32_t GetLevel() const { return 1; }
    virtual uint32_t GetProfession() const { return 0; }
    virtual bool IsPlayer() const { return false; }
    virtual bool IsGadget() const { return false; }
    // The user fights in its second locale (under water).
    virtual bool IsLocaleOne() const { return false; }
    // The content record of a creature's species or of a gadget (null for
    // other sources).
    virtual const void* GetSpeciesDef() const { return nullptr; }
    virtual const void* GetGadget() const { return nullptr; }

private:
    uint32_t m_refCount = 0;
};

class CSdCharacter final : public CSdSource, private CharClient::ICharacterNotify {
public:
    explicit CSdCharacter(CharClient::CCharacter* character);
    ~CSdCharacter() override;

    CharClient::CCharacter* GetCharacter() const override { return m_character; }
    uint32_t GetAttribute(uint32_t attribute) const override;
    uint32_t GetLevel() const override;
    uint32_t GetProfession() const override;
    bool IsPlayer() const override;
    bool IsLocaleOne() const override { return m_character && m_character->GetLocale() == 1; }

private:
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    CharClient::CCharacter* m_character;
};

// The creature a skill summons, of a species (a content record of type 50),
// for an owner (may be null) at a level. A species with any of the owner
// flags uses its owner's attributes; otherwise attributes 1 to 4 are the
// creatures' table value at its level and the others 0. Its profession
// reads 10. A level above the maximum is taken as the maximum.
class CSdSpecies final : public CSdSource, private CharClient::ICharacterNotify {
public:
    static constexpr uint32_t FLAGS_OWNER_ATTRIBUTES = 0x0E000000;  // bits 25 to 27
    static constexpr uint32_t PROFESSION = 10;

    CSdSpecies(const void* speciesDef, CharClient::CCharacter* owner, uint32_t level);
    ~CSdSpecies() override;

    uint32_t GetAttribute(uint32_t attribute) const override;
    uint32_t GetLevel() const override { return m_level; }
    uint32_t GetProfession() const override { return PROFESSION; }
    const void* GetSpeciesDef() const override { return m_speciesDef; }
    CharClient::CCharacter* GetOwner() const { return m_owner; }

private:
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    const void* m_speciesDef;
    CharClient::CCharacter* m_owner;
    uint32_t m_level;
};

// A gadget a skill places (its content record) at a level: it knows only
// attribute 1, the gadget power table's value at its level times the
// record's power scale, at least 1. A level above the maximum is taken as
// the maximum.
class CSdGadget final : public CSdSource {
public:
    // The gadget record's power scale (a float).
    static constexpr uint32_t POWER_SCALE = 36;

    CSdGadget(const void* gadgetDef, uint32_t level);

    uint32_t GetAttribute(uint32_t attribute) const override;
    uint32_t GetLevel() const override { return m_level; }
    bool IsGadget() const override { return true; }
    const void* GetGadget() const override { return m_gadgetDef; }

private:
    const void* m_gadgetDef;
    uint32_t m_level;
};

// A held reference: takes one when given a source, releases it when it goes.
class CSdSourceRef {
public:
    CSdSourceRef() = default;
    explicit CSdSourceRef(CSdSource* source) : m_source(source) {
        if (m_source)
            m_source->AddRef();
    }
    CSdSourceRef(const CSdSourceRef& other) : CSdSourceRef(other.m_source) {}
    CSdSourceRef& operator=(const CSdSourceRef& other) {
        CSdSourceRef copy(other);
        std::swap(m_source, copy.m_source);
        return *this;
    }
    ~CSdSourceRef() {
        if (m_source)
            m_source->Release();
    }
    CSdSource* Get() const { return m_source; }
    CSdSource* operator->() const { return m_source; }
    explicit operator bool() const { return m_source != nullptr; }

private:
    CSdSource* m_source = nullptr;
};

// Hands the skill to a cast-bar timing as the description reads it: its
// alternate sequence for a skill used under water (flag 28 without flag 26)
// or for such a skill of a source fighting under water. The source is
// borrowed.
class SkpSkillTiming;
void SdSetSkillTiming(const CSdSource* source, SkpSkillTiming* timing, const void* skillDef);

}  // namespace Ui
