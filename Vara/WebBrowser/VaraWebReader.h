#pragma once
// Game pictures for pages: coui://ttex/{file}, coui://item/{id} and
// coui://guild/{GUID}/emblem... are read from the game's data, converted to
// 32-bit ARGB and answered as PNG files. Only archive files are ever read:
// a "ttex" name that is not a number must itself be an archive file name
// (an encoded file id), so no address reaches a loose file. Pictures larger
// than 4096 x 4096 are refused. Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Basics/String.h"
#include "Engine/TolmWeb/TwWebFiles.h"

namespace VaraWeb {

enum ResourceKind : unsigned {
    RESOURCE_TTEX = 0,
    RESOURCE_ITEM = 1,
    RESOURCE_GUILD = 2,
    RESOURCE_UNKNOWN = 3,
};

// The kind's text is at most this long.
constexpr unsigned RESOURCE_KIND_MAX_CHARS = 15;
// The largest picture answered, per side.
constexpr uint32_t RESOURCE_MAX_SIDE = 4096;
// The default guild emblem's archive name.
inline constexpr char16_t RESOURCE_DEFAULT_EMBLEM[] = {0x0838, 0x0103, 0};

// A resource address taken apart: its kind, and for "ttex" the archive file
// name to read, for "item" the item id, for "guild" the guild.
struct ResourcePath {
    unsigned kind = RESOURCE_UNKNOWN;
    TString<char16_t> file;  // "ttex": the archive name
    uint32_t id = 0;         // "item": the item id
    Guid guild{};            // "guild"
};

// The kind of an address (the text after "coui://"); RESOURCE_UNKNOWN for
// any other.
unsigned ResourceKindOf(const char16_t* address);
// The whole address read; false when its kind's reader would refuse it (an
// unknown kind, a name that is no archive file, a zero or unreadable item
// id, an unreadable GUID or a guild path without "emblem"). A query or
// fragment ("?", "#") is not part of the path.
bool ResourceParsePath(const char16_t* address, ResourcePath* out);

// Decodes an image file of the game's formats and encodes its level 0 as a
// 32-bit ARGB PNG; false for undecodable data or a picture over the limit.
bool ResourceEncodePng(const void* data, uint32_t size, TArray<uint8_t>* png);
// ARGB 8888 pixels (tight rows, top first) as a PNG file.
bool ResourceEncodeArgbPng(const uint32_t* argb, uint32_t width, uint32_t height, TArray<uint8_t>* png);

// The item icons and guild emblems of the game, which live above the web
// layer: the UI sets them at start-up.
// An item's icon file (an archive name), or null for an unknown item or
// one without an icon.
using ResourceItemIconProc = const char16_t* (*)(uint32_t itemId);
void ResourceSetItemIconSource(ResourceItemIconProc proc);

class IEmblemSource {
public:
    virtual ~IEmblemSource() = default;
    // The guild's emblem as ARGB 8888 pixels; false when it has none.
    virtual bool GetEmblem(const Guid& guild, TArray<uint32_t>* argb, uint32_t* width, uint32_t* height) = 0;
};
void ResourceSetEmblemSource(IEmblemSource* source);

// The game's reader, added to the web contexts' file handler.
class CVaraReader final : public IWebFileReader {
public:
    CVaraReader();
    void Update() override;
    // The address after "coui://".
    bool CanRead(const char16_t* address) override;
    // The whole address ("coui://item/12").
    void Read(const char16_t* address, IWebLoadHandler* response) override;
    // Emblem reads not yet finished.
    unsigned PendingEmblems() const { return m_emblems.Count(); }

private:
    struct EmblemRequest;
    ~CVaraReader() override;
    void ReadPicture(const char16_t* file, IWebLoadHandler* response);

    TRef<TwAssetLoader> m_loader;
    TArray<EmblemRequest*> m_emblems;
};

}  // namespace VaraWeb
