#pragma once
// The web UI's short paths: a page or picture is either an archive file (its
// decimal id) or a file of an add-on's folder (a path relative to the
// add-ons directory, starting with the add-on's folder). A path parses from
// a coui:// address or a description value and gives back the address a
// page loads from and the file path the file layer opens. A folder path
// that leaves the add-ons directory (through "..") is never valid, so no
// page or description reaches a file outside it.
//
// CWebUiReader is the coui:// reader of the web UI's web context: it answers
// the addresses below "addon/" and "file/" through the asynchronous loader.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Engine/TolmWeb/TwWebFiles.h"

namespace Ui {

enum EWebUiPathKind : uint32_t {
    WEB_UI_PATH_FILE = 0,
    WEB_UI_PATH_ADDON = 1,
    WEB_UI_PATH_NONE = 2,
};

constexpr unsigned WEB_UI_PATH_CHARS = 260;

class CWebUiPath {
public:
    void SetFromUrl(const char16_t* text);
    void SetFileId(uint32_t id);
    // Replaces the extension of the last name (directory and name kept).
    void SetExtension(const char16_t* ext);
    // Folder paths only: the add-on's folder in front.
    void PrependAddOn(const char16_t* name);

    // coui://file/..., coui://addon/... ('\\' turned into '/'), or empty.
    void GetUrl(TString<char16_t>* out) const;
    // The archive name, the full folder path, or empty.
    void GetFilePath(TString<char16_t>* out) const;
    bool IsValid() const;

    uint32_t Kind() const { return m_kind; }
    const char16_t* Text() const { return m_path; }
    bool IsEmpty() const { return m_path[0] == 0; }
    // The leading decimal number of the text (0 when there is none).
    uint32_t FileId() const;

private:
    char16_t m_path[WEB_UI_PATH_CHARS] = {};
    uint32_t m_kind = WEB_UI_PATH_NONE;
};

// The full path of a relative path under a directory, with "." and ".."
// worked out; false when the result would leave the directory or either
// part is empty.
bool WebUiResolveUnder(const char16_t* directory, const char16_t* relative, TString<char16_t>* out);

class CWebUiReader final : public IWebFileReader {
public:
    CWebUiReader();
    void Update() override;
    bool CanRead(const char16_t* address) override;
    void Read(const char16_t* address, IWebLoadHandler* response) override;
    bool Write(const char16_t*, const void*, uint32_t) override { return false; }

private:
    ~CWebUiReader() override;
    TRef<TwAssetLoader> m_loader;
};

}  // namespace Ui
