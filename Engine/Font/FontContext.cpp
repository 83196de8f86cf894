/*
 * Turns a 64-bit font name into a ready font for the current language and text scale. Load passes
 * each file entry to AddFontData, which stores it in m_fontSets by language, scale and name id,
 * with file names and ranges in two shared pools that it refers to by index. GetFont picks a
 * definition through GetFontData, has BuildEntry make the font and keeps it in m_cache under the
 * same name id. A new language or scale empties that cache but leaves the definitions alone.
 */
#include "Engine/Font/FontContext.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Font/FontFile.h"
#include "Engine/Gr/GrFont.h"

namespace {

// GetScale's 1 + 0.1 x level reaches zero at this level, so the lowest usable one is -9, giving
// 0.1.
constexpr int FONT_MIN_SCALE = -10;

}  // namespace

FontContext::FontContext() = default;

FontContext::~FontContext() {
    ASSERTMSG(m_initialized == 0, "m_initialized == false");
    FlushCache();
}

FontContext* FontContextGet() {
    static FontContext s_context;
    return &s_context;
}

// Ids run densely from 0 in order of first request, which lets them index both the definitions and
// the cache. Asking for an unknown name registers it, so this never fails.
uint32_t FontContext::GetNameId(uint64_t name) {
    bool existed = false;
    const unsigned slot = m_names.FindOrAdd(name, &existed);
    uint32_t& id = m_names.At(slot).value;
    if (!existed)
        id = m_nextNameId++;
    return id;
}

bool FontContext::AddFontData(unsigned language, unsigned scale, uint32_t nameId, uint32_t flags,
                              const uint32_t extents[2], uint32_t fileCount, const char16_t* const* filenames,
                              const FontCharRange* ranges) {
    ASSERTMSG(!fileCount || filenames, "!fileCount || filenames");
    ASSERTMSG(!fileCount || ranges, "!fileCount || ranges");
    // Damaged definitions are dropped; names without one fall back at lookup.
    if (!extents[1]) {
        LogPrintfA(LOG_ERROR, "Font definition %u of language %u, scale %u has no height", nameId, language, scale);
        return false;
    }
    if (m_fontSets.Count() <= language)
        m_fontSets.SetCount(language + 1);
    ScaleSets& scales = m_fontSets[language];
    if (scales.Count() <= scale)
        scales.SetCount(scale + 1);
    TArray<FontData>& fonts = scales[scale];
    if (fonts.Count() <= nameId) {
        // New slots are zeroed because a height of 0 is what marks an id as undefined, both in the
        // duplicate test below and in GetFont's fallback.
        const unsigned old = fonts.Count();
        fonts.SetCount(nameId + 1);
        for (unsigned i = old; i < fonts.Count(); ++i)
            fonts[i] = FontData{};
    }
    FontData& data = fonts[nameId];
    if (data.fileCount || data.extents[1]) {
        LogPrintfA(LOG_ERROR, "Font definition %u of language %u, scale %u is defined twice", nameId, language,
                   scale);
        return false;
    }
    // The pool counts are taken before the loop appends anything, so they are the indices of this
    // definition's first name and first range.
    data = FontData{flags, {extents[0], extents[1]}, fileCount, m_fileNames.Count(), m_ranges.Count()};
    for (uint32_t slot = 0; slot < fileCount; ++slot) {
        for (const char16_t* name = filenames[slot]; name && *name; ++name)
            m_fileNames.Add(*name);
        // Every slot gets a terminator, even one with no name, because BuildEntry finds the next
        // slot by stepping over it.
        m_fileNames.Add(0);
        m_ranges.Add(ranges[slot]);
    }
    return true;
}

bool FontContext::Load(const char16_t* path) {
    if (m_initialized)
        return false;
    uint32_t type = 0;
    const TRef<IPackFile> pack = TRef<IPackFile>::Adopt(PackFileLoad(path, 0, &type));
    if (!pack || type != FONT_FILE_TYPE || !pack->CanFilter(1, FONT_FILE_FILTERS))
        return false;
    pack->Filter(1, FONT_FILE_FILTERS, nullptr);
    if (pack->GetChunkVersion(FONT_FILE_TYPE) != 0)
        return false;
    uint32_t bytes = 0;
    const auto* file = static_cast<const FontFileData*>(pack->LockChunk(FONT_FILE_TYPE, 0, &bytes));
    if (!file)
        return false;
    for (uint32_t i = 0; i < file->entryCount; ++i) {
        const FontFileEntry& entry = file->entries[i];
        // File names may start at any byte in the chunk: copied out aligned.
        char16_t storage[FONT_FILE_SLOTS][260];
        const char16_t* names[FONT_FILE_SLOTS];
        uint32_t fileCount = 0;
        for (unsigned slot = 0; slot < FONT_FILE_SLOTS; ++slot) {
            const char16_t* name = entry.filenames[slot].name;
            PackTextCopy(name, storage[slot], std::size(storage[slot]));
            names[slot] = name ? storage[slot] : nullptr;
            // One non-empty name keeps all the slots, since a slot's position selects its
            // character range. BuildEntry passes over the empty ones.
            if (names[slot] && *names[slot])
                fileCount = FONT_FILE_SLOTS;
        }
        const uint32_t extents[2] = {entry.extentX, entry.extentY};
        // A definition without any glyph file is the built-in font at its
        // height.
        AddFontData(entry.language, entry.scale, GetNameId(entry.name), entry.flags, extents, fileCount, names,
                    FONT_CHAR_RANGES);
    }
    pack->UnlockChunk(FONT_FILE_TYPE);
    m_initialized = 1;
    return true;
}

// A language that is out of range or has no sets falls back to language 0, and the scale is
// clamped to the levels present: with 4 levels, 7 gives level 3 and -2 gives level 0. The array
// returned may still be empty, so callers check its count.
const TArray<FontData>* FontContext::GetFontData(int language, int scale) const {
    if (!m_fontSets.Count())
        return nullptr;
    if (language < 0 || static_cast<unsigned>(language) >= m_fontSets.Count() || !m_fontSets[language].Count())
        language = 0;
    const ScaleSets& scales = m_fontSets[language];
    if (!scales.Count())
        return nullptr;
    const unsigned level = std::min(static_cast<unsigned>(std::max(scale, 0)), scales.Count() - 1);
    return &scales[level];
}

// Expects an entry that holds no font, as the pointer is overwritten without a release. The entry
// owns the new font's reference until FlushCache.
void FontContext::BuildEntry(CacheEntry* entry, const FontData& data) {
    entry->flags = data.flags;
    if (!data.fileCount) {
        entry->font = GrFontCreateDefault();
        entry->height = data.extents[1];
        return;
    }
    entry->font = GrFontCreate(false, GrFontMetrics{data.extents[0], data.extents[1]});
    const char16_t* name = &m_fileNames[data.firstName];
    for (uint32_t slot = 0; slot < data.fileCount; ++slot) {
        const FontCharRange& range = m_ranges[data.firstRange + slot];
        if (*name)
            GrFontAddRange(entry->font, static_cast<uint16_t>(range.firstChar), range.termChar & 0xFFFF, name);
        // Moves to this slot's terminator and then past it, to the next slot's name. Empty slots
        // need this step too, or later names would be paired with the wrong ranges.
        while (*name)
            ++name;
        ++name;
    }
    entry->height = GrFontGetMetrics(entry->font).lineHeight;
}

void FontContext::GetFont(uint64_t name, CGrFont** font, float* height, uint32_t* flags) {
    const uint32_t c = GetNameId(name);
    if (c >= m_cache.Count() || !m_cache[c].font) {
        if (m_cache.Count() <= c) {
            const unsigned old = m_cache.Count();
            m_cache.SetCount(c + 1);
            // Entries between the old end and c must read as not built, which a null font pointer
            // means.
            for (unsigned i = old; i < m_cache.Count(); ++i)
                m_cache[i] = CacheEntry{};
        }
        const TArray<FontData>* data = GetFontData(m_curLanguage, m_curScale);
        // A name without a definition here takes the nearest lower-numbered
        // defined one; id 0 is the last resort.
        uint32_t k = 0;
        if (data && data->Count()) {
            // With ids 0 and 2 defined out of 3, name id 5 is clamped to 2, while id 1 steps down
            // to 0.
            k = std::min(c, data->Count() - 1);
            while (k > 0 && (*data)[k].extents[1] == 0)
                --k;
        }
        if (!data || !data->Count() || (*data)[k].extents[1] == 0) {
            // Nothing loaded, or not even id 0 defined: the default font
            // stands in as entry 0.
            if (data)
                LogPrintfA(LOG_ERROR, "No font is defined for name %u; the default font stands in", c);
            k = 0;
            if (!m_cache[0].font)
                m_cache[0] = CacheEntry{GrFontCreateDefault(), 0, FONT_DEFAULT_HEIGHT};
        } else if (!m_cache[k].font) {
            BuildEntry(&m_cache[k], (*data)[k]);
        }
        if (c != k) {
            // Both entries now share one font, and FlushCache releases it once for each, hence the
            // extra reference. The flags are set to 0 rather than taken from the substitute.
            GrFontAddRef(m_cache[k].font);
            m_cache[c] = CacheEntry{m_cache[k].font, 0, m_cache[k].height};
        }
    }
    const CacheEntry& entry = m_cache[c];
    if (font) {
        GrFontAddRef(entry.font);
        *font = entry.font;
    }
    // The scale is applied on the way out and not stored, so SetHeightScale needs no flush.
    if (height)
        *height = static_cast<float>(entry.height) * m_heightScale;
    if (flags)
        *flags = entry.flags;
}

float FontContext::GetScale() {
    ASSERT(m_curScale > FONT_MIN_SCALE);
    // Level -3 gives 0.7, without looking at any font set.
    if (m_curScale < 0)
        return 1.0f + 0.1f * static_cast<float>(m_curScale);
    const TArray<FontData>* base = GetFontData(0, 0);
    const TArray<FontData>* current = GetFontData(m_curLanguage, m_curScale);
    // Equal pointers mean the current choice resolved to the base set itself. The last test keeps
    // the division below from dividing by zero; heights of 18 over 15 would give 1.2.
    if (!base || !current || base == current || !base->Count() || !current->Count() || !(*base)[0].extents[1])
        return 1.0f;
    return static_cast<float>((*current)[0].extents[1]) / static_cast<float>((*base)[0].extents[1]);
}

int FontContext::GetScaleIndex() {
    return m_curScale;
}

void FontContext::SetHeightScale(float scale) {
    m_heightScale = scale;
}

// Cached fonts were built for the old language, and their entries are keyed by name id alone, so
// they must go.
void FontContext::SetLanguage(int language) {
    m_curLanguage = language;
    FlushCache();
}

void FontContext::SetScale(int scale) {
    m_curScale = scale;
    FlushCache();
}

// Gives up only the cache's own references; a font handed out by GetFont lives on until its holder
// releases it. Name ids stay valid.
void FontContext::FlushCache() {
    for (CacheEntry& entry : m_cache) {
        if (entry.font)
            GrFontRelease(entry.font);
        entry.font = nullptr;
    }
    m_cache.SetCount(0);
}

// Does nothing unless a Load succeeded; fonts cached without one are released by the destructor.
void FontContext::Shutdown() {
    if (!m_initialized)
        return;
    m_initialized = 0;
    FlushCache();
    m_names.Clear();
}
