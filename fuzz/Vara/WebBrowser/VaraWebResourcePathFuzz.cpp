// Random text as a page's game-picture address (the part after "coui://"):
// read as a path, it names an archive file, a non-zero item or a guild
// emblem, or nothing; and the game reader answers each read exactly once
// without touching anything but the archive layer (here without a back
// end, so every file read fails at once).
// Input: UTF-16 code units, little-endian.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Basics/Str.h"
#include "Services/File3/FileId.h"
#include "Vara/WebBrowser/VaraWebReader.h"

namespace {

using namespace VaraWeb;

class CAnswer final : public IWebLoadHandler {
public:
    void OnData(const void*, uint32_t) override { ++answers; }
    void OnFailed() override { ++answers; }
    int answers = 0;
};

const char16_t* Icon(uint32_t itemId) {
    static const char16_t icon[] = {0x0164, 0x0100, 0};
    return itemId & 1 ? icon : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> address(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2)
        address[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    const char16_t* text = address.data();

    ResourcePath path;
    const bool ok = ResourceParsePath(text, &path);
    const unsigned kind = ResourceKindOf(text);
    if (path.kind != kind)
        abort();
    if (ok) {
        switch (kind) {
            case RESOURCE_TTEX: {
                const unsigned length = StrLen(path.file.Str());
                if (length < 2 || length > 3 || !FileConvertPathToId(path.file.Str(), nullptr))
                    abort();
                for (unsigned i = 0; i < length; ++i)
                    if (path.file.Str()[i] < 0x100)
                        abort();
                break;
            }
            case RESOURCE_ITEM:
                if (!path.id)
                    abort();
                break;
            case RESOURCE_GUILD:
                break;
            default:
                abort();
        }
    }

    ResourceSetItemIconSource(&Icon);
    TRef<CVaraReader> reader(new CVaraReader);
    TRef<CAnswer> answer(new CAnswer);
    if (reader->CanRead(text) != (kind != RESOURCE_UNKNOWN))
        abort();
    reader->Read(text, answer.Get());
    reader->Update();
    reader->Update();
    if (answer->answers != 1)
        abort();
    return 0;
}
