/*
 * Shows progress dialogs while the data archive is copied or verified, and turns launcher texts
 * into wide strings or pixels. DatCopyFromMedia parks its dialog in s_singleton for the length of
 * the copy; CopyCallback passes each byte count to DatCopyProgress, which finds the dialog there.
 * The verify dialog lives in s_verify from the first unfinished VerifyProgress call until one with
 * done equal to total deletes it. During the work the progress calls themselves repaint the dialog
 * and pump its messages. The two text functions share no state with the dialogs.
 */
#include "Engine/Dialog/DialogLaunch.h"

#include <iconv.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/FileStream.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Dialog/Dialog.h"

namespace {

constexpr unsigned PATH_CHARS = 260;
constexpr uint32_t COPY_TEXT_COLOUR = 0xFFC0C000;
constexpr uint32_t VERIFY_COLOUR = 0xFF464646;

// A launcher dialog: the artwork, a bar and a line of text.
class CLaunchDialog : public DialogDialog {
public:
    CLaunchDialog(uint32_t textColour, const char* text) : DialogDialog("Vorlane 2", 512, 360, false, false, 0) {
        const DialogImageDesc* picture = DialogGetBuiltInPicture();
        AddControls({
            MemNew<DialogImage>(MemCategoryGetUIAssets(), WinRect{28, 50, 488, 186}, *picture),
            MemNew<DialogProgress>(MemCategoryGetUIAssets(), WinRect{80, 330, 404, 334}, VERIFY_COLOUR, 0u),
            MemNew<DialogText>(MemCategoryGetUIAssets(), WinRect{80, 298, 404, 326}, textColour, 0u, text),
        });
        // The indices follow the order of the AddControls list: 0 is the picture, 1 the bar, 2 the
        // text. Reordering that list means changing them here.
        m_bar = GetControl(1);
        m_line = GetControl(2);
    }
    void SetBar(uint32_t value) {
        m_bar->SetData(&value, 4);
        SetRepaint();
    }
    void SetLine(const char* text) {
        m_line->SetData(text, StrLen(text) + 1);
        SetRepaint();
    }
    // One turn of the window's messages, painting what changed.
    void Step() {
        if (HasWindow())
            WinPumpMessage(false);
    }
    uint32_t Bar() const {
        uint32_t value = 0;
        MemCopy(&value, m_bar->GetData(), 4);
        return value;
    }

private:
    DialogControl* m_bar;
    DialogControl* m_line;
};

struct CopyState {
    CLaunchDialog* dialog;
    uint64_t total;
    uint64_t copied;
};
constinit CopyState s_singleton = {nullptr, 0, 0};
constinit CLaunchDialog* s_verify = nullptr;
constinit char s_verifyText[256] = "Repairing data archive...";

bool CopyCallback(uint64_t bytes, void*) { return DatCopyProgress(bytes); }

// The same file by its full path, whichever separators the paths were given with.
bool SamePath(const char16_t* a, const char16_t* b) {
    char16_t fullA[PATH_CHARS];
    char16_t fullB[PATH_CHARS];
    // Without a full path for both, only paths spelled exactly alike count as the same file.
    if (!EnvGetFullPath(a, PATH_CHARS, fullA) || !EnvGetFullPath(b, PATH_CHARS, fullB))
        return StrCmp(a, b) == 0;
    for (char16_t* p : {fullA, fullB}) {
        for (; *p; ++p) {
            if (*p == u'\\')
                *p = u'/';
        }
    }
    return StrCmp(fullA, fullB) == 0;
}

// Tells whether a decoded byte pair is kept as one character. The bytes D6 D0 give U+4E2D, which
// is kept; A6 C1 give the Greek letter U+03B1, which lies in none of the ranges, so GbkToWide
// takes A6 alone and tries again from C1.
bool IsTakenAsPair(char16_t ch) {
    return (ch >= 0x4E00 && ch <= 0xFA6B) || (ch >= 0x3000 && ch <= 0x303F) || (ch >= 0xFF01 && ch <= 0xFFE7) ||
           (ch >= 0xA1A4 && ch <= 0xA3FD) || ch == 0x2026;
}

}  // namespace

bool DatCopyFromMedia(const char16_t* archivePath, const char16_t* sourceFolder, const char16_t* programName) {
    char16_t marker[PATH_CHARS];
    PathSetExtension(marker, archivePath, u".cop", PATH_CHARS);
    // A true result also covers the cases with nothing to copy, so callers can't tell from it that
    // a copy was made.
    if (FileExists(marker) || !sourceFolder || !sourceFolder[0])
        return true;
    char16_t name[PATH_CHARS];
    StrPrintf(name, PATH_CHARS, u"%s.dat", programName);
    char16_t source[PATH_CHARS];
    PathJoin(source, sourceFolder, name, PATH_CHARS);
    if (!FileExists(source) || SamePath(source, archivePath))
        return true;
    const uint64_t total = FileGetSize(source);
    CLaunchDialog dialog(COPY_TEXT_COLOUR, "");
    // Must be set before the copy starts, since the callback asserts on it, and cleared afterwards
    // because the dialog is a local of this function.
    s_singleton = CopyState{&dialog, total, 0};
    const bool copied = FileCopyWithProgress(source, archivePath, &CopyCallback, nullptr);
    s_singleton = CopyState{nullptr, 0, 0};
    if (!copied)
        return false;
    // Written only after a complete copy, so a failed one is tried again at the next call. The
    // marker stays empty: its existence alone is tested.
    CFileStream* created = FileStreamCreate(marker);
    FileStreamClose(created);
    return true;
}

bool DatCopyProgress(uint64_t bytes) {
    ASSERTMSG(s_singleton.dialog, "s_singleton");
    if (!s_singleton.dialog)
        return true;
    CopyState& state = s_singleton;
    state.copied += bytes;
    // An empty source would otherwise divide by zero. Clamping the count to the total keeps the
    // bar and the percentage from passing 100: 250 of 1000 bytes show as "25.00%".
    const uint64_t total = state.total ? state.total : 1;
    const uint64_t shown = state.copied < total ? state.copied : total;
    state.dialog->SetBar(static_cast<uint32_t>(shown * DIALOG_PROGRESS_FULL / total));
    char text[64];
    StrPrintf(text, sizeof(text), "Copying DAT file - %.2f%%", static_cast<double>(shown) * 100.0 / static_cast<double>(total));
    state.dialog->SetTitle(text);
    state.dialog->SetLine(text);
    state.dialog->Repaint();
    state.dialog->Step();
    // The copy ends by itself with its last bytes: a stop here would make
    // the file layer remove the finished copy.
    return true;
}

// Read when VerifyProgress creates the dialog, so it has to be set before the first progress call.
// A null text gives an empty line.
void VerifySetText(const char* text) { StrCopy(s_verifyText, text ? text : "", sizeof(s_verifyText)); }

void VerifyProgress(uint32_t done, uint32_t total) {
    // Equality is tested before anything is created, so 0 of 0 opens no dialog and a repeated
    // final call does nothing.
    if (done == total) {
        if (s_verify) {
            s_verify->SetBar(DIALOG_PROGRESS_FULL);
            s_verify->Repaint();
            MemDelete(s_verify);
            s_verify = nullptr;
        }
        return;
    }
    if (!s_verify)
        s_verify = MemNew<CLaunchDialog>(MemCategoryGetUIAssets(), VERIFY_COLOUR, s_verifyText);
    if (!total)
        return;
    // Widened to 64 bits before multiplying, as the product of two 32-bit values may not fit in
    // 32.
    s_verify->SetBar(static_cast<uint32_t>(uint64_t{done} * DIALOG_PROGRESS_FULL / total));
    s_verify->Repaint();
    s_verify->Step();
}

bool GbkToWide(const char* text, TString<char16_t>* out) {
    out->Clear();
    const unsigned length = text ? StrLen(text) : 0;
    // Status texts come from outside: a longer one is refused, not trusted.
    if (length > LAUNCH_MAX_MESSAGE_LENGTH)
        return false;
    // UTF-16LE names its byte order, so no byte order mark is written in front of the character.
    // If the converter can't be opened, every byte becomes a character of its own.
    iconv_t converter = iconv_open("UTF-16LE", "GBK");
    for (unsigned i = 0; i < length;) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (i + 1 < length && converter != reinterpret_cast<iconv_t>(-1)) {
            char pair[2] = {text[i], text[i + 1]};
            char16_t wide[2] = {};
            char* in = pair;
            size_t inLeft = 2;
            char* outBytes = reinterpret_cast<char*>(wide);
            size_t outLeft = sizeof(wide);
            // Returns the converter to its initial state, so a pair that failed leaves nothing
            // behind for the next one.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            const size_t result = iconv(converter, &in, &inLeft, &outBytes, &outLeft);
            // The output has room for two units, and two bytes left over mean exactly one was
            // written. The pair "ab" decodes to two units and leaves none, so only "a" is taken
            // and "b" starts the next round.
            if (result != static_cast<size_t>(-1) && inLeft == 0 && outLeft == 2 && IsTakenAsPair(wide[0])) {
                out->AppendChar(wide[0]);
                i += 2;
                continue;
            }
        }
        out->AppendChar(static_cast<char16_t>(byte));
        ++i;
    }
    if (converter != reinterpret_cast<iconv_t>(-1))
        iconv_close(converter);
    return true;
}

bool TextBitmap(const char* text, int32_t fontHeight, bool bold, uint32_t colourBgr, LaunchBitmap* out) {
    TArray<uint8_t> coverage;
    out->pixels.Clear();
    if (!WinTextCoverage(text, fontHeight, bold, &out->width, &out->height, &coverage))
        return false;
    const uint32_t red = colourBgr & 0xFF;
    const uint32_t green = (colourBgr >> 8) & 0xFF;
    const uint32_t blue = (colourBgr >> 16) & 0xFF;
    out->pixels.SetCount(coverage.Count());
    for (unsigned i = 0; i < coverage.Count(); ++i) {
        const uint32_t c = coverage[i];
        // The colour is scaled by the coverage, so the pixels are premultiplied. Dividing by 256
        // rounds down: coverage 128 with red 200 gives 100, and full coverage 255 with red 255
        // gives 254.
        out->pixels[i] = (c << 24) | ((c * red / 256) << 16) | ((c * green / 256) << 8) | (c * blue / 256);
    }
    return true;
}
