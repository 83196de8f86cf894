/*
 * Serves game pictures to web pages as PNG data, from addresses of the form kind/rest.
 * ResourceParsePath turns an address into an archive file, an item id or a guild, and
 * CVaraReader::Read acts on it. File and item pictures go through the asset loader, and
 * CPictureResponse re-encodes what it delivers; guild emblems wait in a queue until Update asks
 * the emblem source. Update must therefore be called regularly for queued emblems to be answered.
 * The item and emblem sources are shared by all readers and may be unset: items then fail and
 * guilds get the default emblem.
 */
#include "Vara/WebBrowser/VaraWebReader.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/File3/FileId.h"

namespace VaraWeb {

namespace {

// Both sources are plain pointers that are not owned here; they must stay valid for as long as
// they are set.
ResourceItemIconProc s_itemIcon = nullptr;
IEmblemSource* s_emblems = nullptr;

struct Kind {
    const char16_t* name;
    unsigned kind;
};
constexpr Kind KINDS[] = {{u"ttex", RESOURCE_TTEX}, {u"item", RESOURCE_ITEM}, {u"guild", RESOURCE_GUILD}};

// The kind's end (the first "/") within RESOURCE_KIND_MAX_CHARS, or null.
const char16_t* KindEnd(const char16_t* address) {
    // The bound is inclusive so that a kind of exactly RESOURCE_KIND_MAX_CHARS characters still
    // has its slash found. The scan stops there, however long the address is.
    for (unsigned i = 0; i <= RESOURCE_KIND_MAX_CHARS && address[i]; ++i)
        if (address[i] == u'/')
            return address + i;
    return nullptr;
}

// The path after the kind, without a query or fragment.
TString<char16_t> Rest(const char16_t* afterSlash) {
    unsigned n = 0;
    // For example, "123?size=64" gives "123".
    while (afterSlash[n] && afterSlash[n] != u'?' && afterSlash[n] != u'#')
        ++n;
    TString<char16_t> rest;
    rest.Assign(afterSlash, 0, n);
    return rest;
}

// A whole text read as a number (decimal, 0x hexadecimal, 0 octal); 0 for
// one that is not a number throughout.
uint32_t WholeNumber(const char16_t* text) {
    // Asking for a leading digit keeps out signs and blanks, which number parsers often accept.
    if (!text[0] || !(text[0] >= u'0' && text[0] <= u'9'))
        return 0;
    const char16_t* end = text;
    const uint32_t value = StrToUnsigned(text, &end, 0);
    // One leftover character voids the whole number: "0x10" gives 16, but "12a" gives 0. Callers
    // take 0 as "not a number", so a file or item numbered 0 cannot be named.
    return *end ? 0 : value;
}

// A name that the archive knows by file id: its two id characters and at
// most one stream character, exactly as the archive writes them.
bool IsArchiveName(const char16_t* name) {
    const unsigned length = StrLen(name);
    if (length < 2 || length > 3)
        return false;
    unsigned stream = 0;
    const uint32_t id = FileConvertPathToId(name, &stream);
    if (!id)
        return false;
    // Converts the id back and compares, so a text that merely maps to some id, but is not the
    // spelling the archive would write, is refused.
    char16_t again[FILE_ID_PATH_CHARS] = {};
    FileConvertIdToPath(id, stream, again);
    return StrCmp(again, name) == 0;
}

// Returns false so that callers can log and fail in one statement.
bool FailPicture(const char* why) {
    LogPrintfA(LOG_DEBUG, "WebBrowser: a game picture was not served: %s", why);
    return false;
}

// Answers one load with the PNG form of the image file it gets.
class CPictureResponse final : public IWebLoadHandler {
public:
    explicit CPictureResponse(IWebLoadHandler* response) : m_response(response) {}
    void OnData(const void* data, uint32_t size) override {
        // Moving the reference out first means the page's load is answered once at most: a second
        // call, or a call made while answering, finds m_response empty. The local reference keeps
        // the handler alive until the answer is done.
        TRef<IWebLoadHandler> response = std::move(m_response);
        if (!response)
            return;
        TArray<uint8_t> png;
        if (ResourceEncodePng(data, size, &png))
            response->OnData(png.Data(), png.Count());
        else
            response->OnFailed();
    }
    void OnFailed() override {
        TRef<IWebLoadHandler> response = std::move(m_response);
        if (response)
            response->OnFailed();
    }

private:
    TRef<IWebLoadHandler> m_response;  // until it has answered
};

}  // namespace

void ResourceSetItemIconSource(ResourceItemIconProc proc) { s_itemIcon = proc; }
void ResourceSetEmblemSource(IEmblemSource* source) { s_emblems = source; }

unsigned ResourceKindOf(const char16_t* address) {
    if (!address)
        return RESOURCE_UNKNOWN;
    const char16_t* end = KindEnd(address);
    if (!end)
        return RESOURCE_UNKNOWN;
    // Lengths are compared before the text, so "items/5" does not match the kind "item" by its
    // first four letters.
    const unsigned length = static_cast<unsigned>(end - address);
    for (const Kind& kind : KINDS)
        if (StrLen(kind.name) == length && StrCmp(kind.name, address, length) == 0)
            return kind.kind;
    return RESOURCE_UNKNOWN;
}

// Resets out first. After a false return, out may still hold the kind, so callers must go by the
// result.
bool ResourceParsePath(const char16_t* address, ResourcePath* out) {
    *out = ResourcePath();
    out->kind = ResourceKindOf(address);
    if (out->kind == RESOURCE_UNKNOWN)
        return false;
    // KindEnd cannot return null here, because a known kind was only recognised by finding its
    // slash.
    const TString<char16_t> rest = Rest(KindEnd(address) + 1);
    const char16_t* text = rest.Str();
    switch (out->kind) {
        case RESOURCE_TTEX: {
            // A number is tried first and turned into the archive's own name for that id. Text
            // that is not a number throughout, even if it starts with a digit, falls through to
            // the name check.
            if (const uint32_t id = WholeNumber(text)) {
                // A larger id has no path form, so it is refused before the conversion.
                if (id > FILE_ID_MAX_ENCODABLE)
                    return false;
                char16_t name[FILE_ID_PATH_CHARS] = {};
                FileConvertIdToPath(id, 0, name);
                out->file.Assign(name);
                return true;
            }
            if (!IsArchiveName(text))
                return false;
            out->file.Assign(text);
            return true;
        }
        case RESOURCE_ITEM:
            out->id = WholeNumber(text);
            return out->id != 0;
        case RESOURCE_GUILD: {
            unsigned n = 0;
            // Expects 36 characters of GUID, a slash and "emblem". The scan may go one past 36, so
            // a longer first part ends with n at 37 and is refused.
            while (text[n] && text[n] != u'/' && n < 37)
                ++n;
            if (n != 36 || text[n] != u'/')
                return false;
            // The 37th element stays zero and ends the copied text.
            char16_t guid[37] = {};
            std::memcpy(guid, text, 36 * sizeof(char16_t));
            if (!GuidFromStr(guid, &out->guild))
                return false;
            // Only the first six characters are compared, so "emblem.png" is accepted as well.
            return StrCmp(text + 37, u"emblem", 6) == 0;
        }
        default:
            return false;
    }
}

// Trusts that argb holds width * height pixels; the caller must have checked that, as Update does.
bool ResourceEncodeArgbPng(const uint32_t* argb, uint32_t width, uint32_t height, TArray<uint8_t>* png) {
    if (!argb || !width || !height)
        return FailPicture("no pixels");
    if (width > RESOURCE_MAX_SIDE || height > RESOURCE_MAX_SIDE)
        return FailPicture("larger than 4096 x 4096");
    const uint8_t* levels[1] = {reinterpret_cast<const uint8_t*>(argb)};
    if (!GrImageEncode(png, u"picture.png", levels, GR_FORMAT_ARGB_8888, {width, height}, 1, 0, 0))
        return FailPicture("the PNG encoding failed");
    return true;
}

bool ResourceEncodePng(const void* data, uint32_t size, TArray<uint8_t>* png) {
    if (!data || !size)
        return FailPicture("no data");
    // The header alone first: a file may claim any size.
    GrImageDecodeArgs header{};
    // This first pass sets no bits pointer and is used only for the dimensions, so an oversized or
    // zero-sized picture is refused before any pixels are requested.
    if (!GrImageDecode(size, data, &header))
        return FailPicture("undecodable image data");
    if (header.dims.x > RESOURCE_MAX_SIDE || header.dims.y > RESOURCE_MAX_SIDE || !header.dims.x || !header.dims.y)
        return FailPicture("larger than 4096 x 4096");
    ImgBits decoded = nullptr;
    GrImageDecodeArgs args{};
    args.bits = &decoded;
    args.options = GR_IMAGE_DECODE_LIMIT_LEVELS;
    if (!GrImageDecode(size, data, &args) || !decoded)
        return FailPicture("undecodable image data");
    // The encoder is given ARGB only, so the decoded pixels, in whatever format the file had, are
    // converted into a second buffer.
    ImgBits argb = GrImageAlloc(GR_FORMAT_ARGB_8888, args.dims, 1, -1, 0);
    bool ok = argb != nullptr;
    if (ok) {
        GrImageBlt(argb, GR_FORMAT_ARGB_8888, decoded, args.format, args.dims, 1, 0);
        const uint8_t* levels[1] = {argb[0]};
        ok = GrImageEncode(png, u"picture.png", levels, GR_FORMAT_ARGB_8888, args.dims, 1, 0, 0);
        if (!ok)
            FailPicture("the PNG encoding failed");
    }
    // Both buffers are freed on success and on failure alike; a new early return above would leak
    // the decoded one.
    GrImageFree(argb);
    GrImageFree(decoded);
    return ok;
}

// ---- the reader ----

struct CVaraReader::EmblemRequest {
    // ASK waits for Update. FINISHED has been handled, its response has been moved out, and the
    // entry is only waiting to be deleted.
    enum State : unsigned { ASK = 1, FINISHED = 5 };
    TRef<IWebLoadHandler> response;
    Guid guild{};
    unsigned state = ASK;
};

CVaraReader::CVaraReader() : m_loader(new TwAssetLoader) {}

CVaraReader::~CVaraReader() {
    // Emblem requests still queued are failed, so that their loads do not wait for an answer that
    // can no longer come.
    for (EmblemRequest* request : m_emblems) {
        if (request->response)
            request->response->OnFailed();
        delete request;
    }
    m_emblems.Clear();
    m_loader->Destroy();
}

// Judges the kind alone: "item/0" is accepted here and then fails in Read.
bool CVaraReader::CanRead(const char16_t* address) { return ResourceKindOf(address) != RESOURCE_UNKNOWN; }

void CVaraReader::ReadPicture(const char16_t* file, IWebLoadHandler* response) {
    // The temporary reference lasts until Load returns; after that the handler lives only through
    // references the loader took.
    m_loader->Load(file, TRef<IWebLoadHandler>(new CPictureResponse(response)).Get(), 2);
}

void CVaraReader::Read(const char16_t* address, IWebLoadHandler* response) {
    // Holds the handler for the whole call, even if answering makes its other holders let go.
    TRef<IWebLoadHandler> keep(response);
    // The file handler hands over the whole address.
    if (address && StrCmp(address, u"coui://", 7) == 0)
        address += 7;
    ResourcePath path;
    if (!ResourceParsePath(address, &path)) {
        response->OnFailed();
        return;
    }
    switch (path.kind) {
        case RESOURCE_TTEX:
            ReadPicture(path.file.Str(), response);
            return;
        case RESOURCE_ITEM: {
            const char16_t* icon = s_itemIcon ? s_itemIcon(path.id) : nullptr;
            // The icon name comes from outside this code, so it must pass the same check as a name
            // in an address.
            if (!icon || !icon[0] || !IsArchiveName(icon)) {
                response->OnFailed();
                return;
            }
            ReadPicture(icon, response);
            return;
        }
        case RESOURCE_GUILD: {
            // The queue owns the request from here; Update or the destructor deletes it. Nothing
            // is answered during this call.
            auto* request = new EmblemRequest;
            request->response = response;
            request->guild = path.guild;
            m_emblems.Add(request);
            return;
        }
        default:
            response->OnFailed();
    }
}

void CVaraReader::Update() {
    // Requests added while answering wait for the next frame.
    const unsigned count = m_emblems.Count();
    for (unsigned i = 0; i < count; ++i) {
        // Fetched by index each time, because an answer may lead to a new Read that adds to
        // m_emblems and moves its storage.
        EmblemRequest* request = m_emblems[i];
        if (request->state != EmblemRequest::ASK)
            continue;
        // Marked before answering, so the request is not picked up again whatever the handler
        // does.
        request->state = EmblemRequest::FINISHED;
        TRef<IWebLoadHandler> response = std::move(request->response);
        TArray<uint32_t> argb;
        uint32_t width = 0, height = 0;
        if (s_emblems && s_emblems->GetEmblem(request->guild, &argb, &width, &height)) {
            TArray<uint8_t> png;
            // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and let an
            // empty array pass.
            if (argb.Count() >= uint64_t{width} * height && ResourceEncodeArgbPng(argb.Data(), width, height, &png))
                response->OnData(png.Data(), png.Count());
            else
                response->OnFailed();
        } else {
            // With no source or no emblem for the guild, the page gets the default picture,
            // answered later through the loader.
            ReadPicture(RESOURCE_DEFAULT_EMBLEM, response.Get());
        }
    }
    // Deletion is a separate pass so that indexes stay valid while answering. After a removal i
    // stays put, because another request may now be in that slot.
    for (unsigned i = 0; i < m_emblems.Count();) {
        if (m_emblems[i]->state == EmblemRequest::FINISHED) {
            delete m_emblems[i];
            m_emblems.RemoveAt(i);
        } else {
            ++i;
        }
    }
    // Runs last, so default emblems requested above are already with the loader in this same
    // update.
    m_loader->Update();
}

}  // namespace VaraWeb
