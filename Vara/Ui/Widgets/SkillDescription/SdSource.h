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

private:
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    CharClient::CCharacter* m_character;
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

}  // namespace Ui
