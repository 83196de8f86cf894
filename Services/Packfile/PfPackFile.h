#pragma once
// The pack-file object behind IPackFile. Every chunk owns its data, 16-byte
// aligned, in the 64-bit layout: in offset form until LockChunk turns it into
// raw pointers for good, or the writer serializes it again.

#include "Services/Packfile/PfInt.h"

class CPackFile final : public IPackFile {
public:
    CPackFile(uint32_t flags, uint8_t memTag, int memCategory, unsigned platform);

    // Reads the chunks of a checked header's image; false when a chunk is damaged.
    bool LoadImage(uint32_t bytes, const uint8_t* data);
    void SetType(uint32_t fileType) { m_fileType = fileType; }

    void Release() override;
    void AddRef() override { ++m_refCount; }
    unsigned GetRefCount() const override { return m_refCount; }

    bool Filter(unsigned filterCount, const PackFilter* filters, void* context) override;
    void GetChunkIds(TArray<uint32_t>* ids) override;
    const PackFieldDef* GetChunkSchema(uint32_t code, CTempHeap* heap) override;
    int GetChunkVersion(uint32_t code) override;
    int GetChunkFileVersion(uint32_t code) override;
    uint32_t GetType() override { return m_fileType; }
    bool Is64Bit() override { return m_headerFlags & PACKFILE_HEADER_64BIT; }
    void* LockChunk(uint32_t code, unsigned version, uint32_t* outBytes) override;
    void UnlockChunk(uint32_t code) override;
    void DeleteChunk(uint32_t code) override;
    bool TakeChunk(uint32_t code, unsigned version, TArray<uint8_t>* out) override;
    bool RewritePaths(PackPathProc pathCallback, unsigned filterCount, const PackFilter* filters) override;
    bool Commit(TArray<uint8_t>* buffer, unsigned rootCount, const PackRoot* roots, unsigned bitness) override;
    bool WriteToBuffer(TArray<uint8_t>* buffer, unsigned bitness) override;
    bool Strip(PackResolveProc resolver, const char16_t* name, unsigned filterCount,
               const PackFilter* filters) override;
    bool CanFilter(unsigned filterCount, const PackFilter* filters) override;
    bool CheckFilterTable(unsigned filterCount, const PackFilter* filters) override;
    void WriteChunk(uint32_t code, unsigned version, const PackFieldDef* schema, const void* data) override;

    // For the module's own parts.
    PackChunk* Find(uint32_t code) const;
    void ToRawPointers(PackChunk* chunk);
    bool IsStripped() const { return m_flags & PACKFILE_FLAG_STRIPPED; }
    unsigned Platform() const { return m_platform; }
    uint8_t MemTag() const { return m_memTag; }
    int MemCategory() const { return m_memCategory; }

private:
    friend struct MemAccess;
    ~CPackFile() override;
    PackChunk* AddChunk(uint32_t code);
    void RemoveChunk(PackChunk* chunk);
    void AddBytes(const PackChunk* chunk, bool add);
    // Serializes every chunk again with its schema; chunks without one are emptied.
    void Reserialize(const PfWriteOptions& options, unsigned filterCount, const PackFilter* filters);
    // Whether the chunk's struct graph fits its schema and its descriptor
    // lists exactly its pointer fields.
    bool CheckChunkData(const PackChunk* chunk, const PackFieldDef* schema, CPfSchemaPlans* plans = nullptr) const;

    uint32_t m_refCount = 1;
    uint8_t m_memTag;
    int m_memCategory;
    uint32_t m_bytes = PACKFILE_HEADER_BYTES;
    uint32_t m_flags;
    uint32_t m_fileType = 0;
    uint16_t m_headerFlags = 0;
    TArray<PackChunk*> m_chunks;  // in the order they were added
    unsigned m_platform;
};

// Validates one struct graph of a chunk against its schema. pointerSize is
// the layout's; raw: pointer fields hold addresses. positions (optional)
// receives every pointer field's position, null ones too. fields lists the
// descriptor's positions (ascending), which no count, index or string may
// overlap; none for a chunk whose pointers are fixed up already.
// plans (optional) keeps what the walk learns of each schema for the next
// graph in the same layout; only for schemas that outlive it.
bool PfValidateGraph(const uint8_t* data, uint32_t bytes, const PackFieldDef* schema, unsigned pointerSize, bool raw,
                     TArray<uint32_t>* positions, const uint8_t* fields, uint32_t fieldCount,
                     CPfSchemaPlans* plans = nullptr);
// The graph walk of PfValidateGraph (offsets, not addresses) that also
// holds the pointer fields it meets to the listed ones: true when the graph
// is sound and the fields met are exactly the listed ones.
bool PfValidateListedGraph(const uint8_t* data, uint32_t bytes, const PackFieldDef* schema, unsigned pointerSize,
                           const uint8_t* fields, uint32_t fieldCount, CPfSchemaPlans* plans = nullptr);
