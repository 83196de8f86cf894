#include "tools/ModelTool/ModelToolFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Asset/Asset.h"

namespace {

std::u16string s_path;
std::vector<uint8_t> s_bytes;

bool Info(const char16_t* path, uint64_t* size, bool* present) {
    if (s_path != path)
        return false;
    if (size)
        *size = s_bytes.size();
    if (present)
        *present = true;
    return true;
}

void Load(const char16_t*, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
          CLoadHandle** handle, unsigned, FileDataCallback, void*) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetModelFileFormat(), destination, offset, length, notify);
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    if (length)  // an empty file has no bytes to copy from
        std::memcpy(destination, s_bytes.data() + offset, length);
    load->Complete();
    load->Release();
}

}  // namespace

bool ModelToolServeFile(const char* path, const char16_t** assetPath) {
    s_bytes.clear();
    s_path.clear();
    FILE* file = std::fopen(path, "rb");
    if (file) {
        uint8_t buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            s_bytes.insert(s_bytes.end(), buffer, buffer + got);
        std::fclose(file);
    }
    for (const char* c = path; *c; ++c)
        s_path += static_cast<char16_t>(static_cast<unsigned char>(*c));
    AssetSetBackend(&Info, &Load, nullptr, nullptr, nullptr);
    *assetPath = s_path.c_str();
    return file != nullptr;
}
