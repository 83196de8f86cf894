#include "Vara/Const/ConstTxtEmb.h"

#include "Core/Basics/Assert.h"

namespace {

struct TextEmb {
    unsigned id;
    const char* text;
};

// The English column: the entries the start-up, install and alert code use.
constexpr TextEmb s_english[] = {
    {1, "What would you like to do?"},
    {12, "Vorlane 2 is already running."},
    {16, "OK"},
    {28, "Please insert the next disc."},
    {30, "Vorlane 2"},
    {31, "Vorlane 2"},
    {32, "Folder:"},
    {33, "Folders:"},
    {34, "Choose the install folder"},
    {35, "Install folder"},
    {36, "This folder cannot be used. Please choose another one."},
    {37, "OK"},
    {38, "Cancel"},
    {39, "Vorlane 2 home page"},
    {40, "Vorlane 2 support"},
    {41, "https://www.vorlane.example/"},
    {42, "https://support.vorlane.example/"},
    {43, "Not enough disk space: %u MB are needed."},
    {44, "Installing needs administrator rights."},
    {45, "Vorlane 2 has been uninstalled."},
    {46, "The installation cannot be completed."},
    {47, "This drive cannot hold files as large as the game needs. Please choose another drive."},
    {48, "This computer does not meet the minimum requirements of Vorlane 2."},
    {49, "Please insert the next disc."},
    {50, "Not enough disk space for the support files."},
    {51, "Vorlane 2 is running. Please close it before uninstalling."},
    {52, "GB"},
    {53, "MB"},
    {54, "Please choose another folder."},
    {55, "Free some space and press OK to try again."},
    {56, "The game data could not be copied."},
    {57, "Cancel the installation?"},
    {70, "Vorlane 2"},
    {71, "Yes"},
    {73, "OK"},
    {75, "Vorlane 2 has detected that your system's video card is an unsupported hardware device. Please be certain "
         "that your video card meets the minimum system requirements to play Vorlane 2 as intended."},
    {76, "Vorlane 2 has encountered an unrecoverable graphics driver error and must terminate.\n\nClick on the URL "
         "below to open a web page with more information."},
    {78, "Unable to initialize 3D output. Please verify that you have installed DirectX 9 and an updated video "
         "driver.\n\nClick on the URL below to open a web page with more information."},
    {82, "Vorlane 2 detected a possible hardware malfunction. This may be due to a faulty or overheating processor "
         "or memory chip. The application will now terminate."},
    {251, "Play"},
    {266, "Welcome, %s!"},
};

}  // namespace

// Only the English column exists in this build, so every language and code
// page gets it.
const char* ConstTxtEmbGet(unsigned textEmb) {
    ASSERT(textEmb < TEXTEMBS);
    for (const TextEmb& entry : s_english) {
        if (entry.id == textEmb)
            return entry.text;
    }
    return "";
}

void ConstTxtEmbGetWide(unsigned textEmb, int language, TString<char16_t>* text) {
    ASSERT(text);
    (void)language;
    text->AssignUtf8(ConstTxtEmbGet(textEmb));
}
