#pragma once
// The loader of one map file: takes the file image its creator reads,
// decrypts it when the map has a key, checks the file kind, opens the pack
// file, brings the chunks to their current versions, creates the map and
// then loads one module per step in the registry's order, within a time
// budget per Update, until the map is complete or a module fails.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class CMap;
class IPackFile;

// The read of a map file's image, polled by the loader.
class IMapFileRead {
public:
    virtual bool IsFinished() = 0;
    virtual bool Succeeded() = 0;
    // Hands over the image (a MemAlloc block) once the read succeeded.
    virtual void* TakeImage(uint32_t* outBytes) = 0;
    // Stops a read in progress; its buffer goes with Release.
    virtual void Stop() = 0;
    virtual void Release() = 0;

protected:
    ~IMapFileRead() = default;
};

// A read that has finished at once with a copy of the bytes (null data: a failed read).
IMapFileRead* MapFileReadFromMemory(const void* data, uint32_t bytes);
// A read that has finished at once with this image, a MemAlloc block it
// takes over (null: a failed read).
IMapFileRead* MapFileReadTakeImage(void* image, uint32_t bytes);

enum MapDataState : unsigned {
    MAP_DATA_STATE_READING = 1,
    MAP_DATA_STATE_OPENING = 2,
    MAP_DATA_STATE_LOADING = 3,
    MAP_DATA_STATE_COMPLETE = 4,
    MAP_DATA_STATE_FAILED = 5,
};

class CMapData {
public:
    void Release();
    void AddRef() { ++m_refCount; }
    unsigned GetRefCount() const { return m_refCount; }

    // Runs steps for up to budgetMs; 1 when complete or failed, else 0.
    unsigned Update(uint32_t budgetMs);
    unsigned GetState() const { return m_state; }
    // Descriptors consumed so far over the map type's descriptors.
    float GetLoadProgress() const;
    // Hands the map over.
    CMap* TakeMap();
    // The flags every module load gets (MAP_LOAD_FLAG_*); zero unless set
    // before the first Update.
    void SetLoadFlags(uint32_t flags) { m_loadFlags = flags; }

private:
    friend struct MemAccess;
    friend CMapData* MapDataCreate(const char16_t*, IMapFileRead*, unsigned, const Matrix43&, const uint8_t*,
                                   uint32_t, uint32_t);
    CMapData(const char16_t* name, IMapFileRead* read, unsigned mapType, const Matrix43& transform,
             const uint8_t* passThrough, uint32_t keyLow, uint32_t keyHigh);
    ~CMapData();
    CMapData(const CMapData&) = delete;
    CMapData& operator=(const CMapData&) = delete;

    void StepReading();
    void StepOpening();
    void StepLoading();
    void Decrypt(void* image, uint32_t bytes) const;
    void FailModules();

    static constexpr unsigned NAME_CHARS = 260;
    unsigned m_refCount = 1;
    char16_t m_name[NAME_CHARS] = {};
    IMapFileRead* m_read;
    IPackFile* m_pack = nullptr;
    CMap* m_map = nullptr;
    Matrix43 m_transform;
    unsigned m_mapType;
    unsigned m_project = 2;
    unsigned m_state = MAP_DATA_STATE_READING;
    unsigned m_nextModule = 0;
    uint8_t m_passThrough[16] = {};
    uint32_t m_loadFlags = 0;
    uint32_t m_key[2];
};

// A new loader (count 1). passThrough: 16 bytes for every module load, or
// null for zeros. A key of two zero words means the map is not encrypted.
CMapData* MapDataCreate(const char16_t* name, IMapFileRead* read, unsigned mapType, const Matrix43& transform,
                        const uint8_t* passThrough, uint32_t keyLow, uint32_t keyHigh);
