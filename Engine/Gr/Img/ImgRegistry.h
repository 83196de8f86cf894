#pragma once
// A start-up registry of constant entries keyed by a 32-bit value, as the
// image library keeps its per-format objects (flippers, colour adjusters):
// filled once at start-up from a table, read-only afterwards, emptied by the
// exit list. Internal to the image library.

#include <cstddef>
#include <new>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

template <class Entry, uint32_t (*KeyOf)(const Entry&)>
class TImgRegistry {
public:
    constexpr TImgRegistry() = default;
    TImgRegistry(const TImgRegistry&) = delete;
    TImgRegistry& operator=(const TImgRegistry&) = delete;

    bool IsFilled() const { return m_hash != nullptr; }

    // Adds every entry in table order: the first of a key is found.
    void Fill(const Entry* entries, unsigned count) {
        ASSERT(!m_hash);
        m_hash = new (m_storage) CHash();
        m_hash->Setup(count, static_cast<int>(offsetof(Node, link)));
        m_nodes = static_cast<Node*>(MEM_ALLOC(sizeof(Node) * (count ? count : 1), MemCategoryGetGrImg()));
        for (unsigned i = 0; i < count; ++i)
            m_hash->Add(new (&m_nodes[i]) Node{&entries[i], {}});
    }

    void Clear() {
        if (!m_hash)
            return;
        m_hash->~CHash();
        m_hash = nullptr;
        MEM_FREE(m_nodes);
        m_nodes = nullptr;
    }

    const Entry* Find(uint32_t key) const {
        ASSERTMSG(m_hash, "ImgStartup");
        const Node* node = m_hash->Find(key);
        return node ? node->entry : nullptr;
    }

private:
    struct Node {
        const Entry* entry;
        THashLink<Node> link;
        uint32_t GetKey() const { return KeyOf(*entry); }
    };
    using CHash = THash<Node, uint32_t>;

    CHash* m_hash = nullptr;
    Node* m_nodes = nullptr;
    alignas(CHash) unsigned char m_storage[sizeof(CHash)] = {};
};
