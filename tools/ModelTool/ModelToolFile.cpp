#include "tools/ModelTool/ModelToolFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Asset/Asset.h"

namespace {

// The files served, by asset path; map entries never move, so a path handed
// out stays valid until the next ModelToolServeFile.
std::map<std::u16string, std::vector<uint8_t>> s_files;

bool Info(const char16_t* path, uint64_t* size, bool* present) {
    const auto found = s_files.find(path);
    if (found == s_files.end())
        return false;
    if (size)
        *size = found->second.size();
    if (present)
        *present = true;
    return true;
}

void Load(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
          CLoadHandle** handle, unsigned, FileDataCallback, void*) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetModelFileFormat(), destination, offset, length, notify);
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    const auto found = s_files.find(path);
    // An empty or unknown file has no bytes to copy from; the loader asks
    // only for ranges that Info reported.
    if (length && found != s_files.end() && uint64_t{offset} + length <= found->second.size())
        std::memcpy(destination, found->second.data() + offset, length);
    load->Complete();
    load->Release();
}

}  // namespace

bool ModelToolServeFile(const char* path, const char16_t** assetPath) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path, "rb");
    if (file) {
        uint8_t buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(file);
    }
    std::u16string name;
    for (const char* c = path; *c; ++c)
        name += static_cast<char16_t>(static_cast<unsigned char>(*c));
    s_files.clear();
    *assetPath = ModelToolServeBytes(name.c_str(), std::move(bytes));
    return file != nullptr;
}

const char16_t* ModelToolServeBytes(const char16_t* path, std::vector<uint8_t> bytes) {
    // The backend is installed once, with the first file.
    if (s_files.empty())
        AssetSetBackend(&Info, &Load, nullptr, nullptr, nullptr);
    const auto entry = s_files.insert_or_assign(path, std::move(bytes)).first;
    return entry->first.c_str();
}
