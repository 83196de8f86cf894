#pragma once
// The process-wide catalogue of the interface fonts: which glyph files make
// up each named font, and how tall it is, for every language and text-scale
// level, read from the font definition file. Fonts are built on first use
// and cached by name until the language or the scale changes. Used on the
// client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Font/FontRange.h"

class CGrFont;

// The height of the default font, used while nothing is loaded or a
// definition cannot be used.
constexpr uint32_t FONT_DEFAULT_HEIGHT = 14;

struct FontData {
    uint32_t flags;
    uint32_t extents[2];  // cell width and height; the height is the font's
    uint32_t fileCount;   // 0: undefined
    uint32_t firstName;   // index into the file-name pool
    uint32_t firstRange;  // index into the range pool
};

class FontContext {
public:
    FontContext();
    virtual ~FontContext();
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;

    // 1 + 0.1 x level below level 0; above, the current set's height over
    // the base set's.
    virtual float GetScale();
    virtual int GetScaleIndex();
    // False when already loaded or the file is missing, of another type or
    // without its chunk.
    virtual bool Load(const char16_t* path);
    virtual void SetHeightScale(float scale);
    virtual void SetLanguage(int language);
    virtual void SetScale(int scale);
    // Every output is optional; font receives a reference the caller releases.
    virtual void GetFont(uint64_t name, CGrFont** font, float* height, uint32_t* flags);
    virtual void Shutdown();

    // False (logged, nothing stored) for a zero height or a second
    // definition of the same language, scale and name.
    bool AddFontData(unsigned language, unsigned scale, uint32_t nameId, uint32_t flags, const uint32_t extents[2],
                     uint32_t fileCount, const char16_t* const* filenames, const FontCharRange* ranges);
    const TArray<FontData>* GetFontData(int language, int scale) const;
    uint32_t GetNameId(uint64_t name);
    void FlushCache();

private:
    struct CacheEntry {
        CGrFont* font;
        uint32_t flags;
        uint32_t height;
    };
    using ScaleSets = TArray<TArray<FontData>>;

    void BuildEntry(CacheEntry* entry, const FontData& data);

    uint32_t m_initialized = 0;
    int m_curLanguage = 0;
    int m_curScale = 0;
    float m_heightScale = 1.0f;
    TArray<char16_t> m_fileNames{128};
    TArray<FontCharRange> m_ranges{32};
    TArray<ScaleSets> m_fontSets{12};
    TArray<CacheEntry> m_cache{21};
    TDictionary<uint64_t, uint32_t> m_names;
    uint32_t m_nextNameId = 0;
};

FontContext* FontContextGet();
