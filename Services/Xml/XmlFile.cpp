// Documents to and from files, through the platform file layer.

#include "Services/Xml/XmlInt.h"

#include "Core/Platform/Common/PlatformFile.h"

namespace {

bool XmlWriteFile(const char16_t* path, const uint8_t* bytes, unsigned count) {
    CPlatformFile* file = nullptr;
    if (!FileOpen(path, FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_ALWAYS, &file, nullptr))
        return false;
    file->WriteAll(count, bytes);
    // The write runs in the background: the file is saved once its buffer can be locked.
    file->Unlock(file->Lock(nullptr));
    file->Release();
    return true;
}

}  // namespace

CXmlNode* XmlLoadFile(const char16_t* path) {
    CPlatformFile* file = nullptr;
    if (!FileOpen(path, FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &file, nullptr))
        return nullptr;
    TArray<uint8_t> bytes;
    const bool read = file->ReadAll(&bytes);
    file->Release();
    return read ? XmlLoadMemory(bytes.Count(), bytes.Data()) : nullptr;
}

bool CXmlNode::SaveText(const char16_t* path, unsigned indentStep, unsigned attributesPerLine,
                        bool spaceBeforeSlash) const {
    // The byte-order mark tells the loader the text is UTF-8: without it the
    // bytes of 0x80 and above would be dropped when the file is read back.
    TArray<uint8_t> bytes;
    bytes.Add(0xEF);
    bytes.Add(0xBB);
    bytes.Add(0xBF);
    WriteText(&bytes, indentStep, attributesPerLine, spaceBeforeSlash);
    return XmlWriteFile(path, bytes.Data(), bytes.Count() - 1);
}

bool CXmlNode::SaveBinary(const char16_t* path) const {
    TArray<uint8_t> bytes;
    return WriteBinary(&bytes) && XmlWriteFile(path, bytes.Data(), bytes.Count());
}
