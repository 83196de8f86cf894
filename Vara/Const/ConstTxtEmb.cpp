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
    {8, "Corrupt files were found in the data archive.\n\nPlease restart Vorlane 2 to repair the damaged files."},
    {11, "Unable To Open Archive File\n\nVorlane 2 is unable to access its archive file %S. Please verify that this "
         "file is accessible and writeable, and that no other program is currently using it."},
    {12, "Vorlane 2 is already running."},
    {13, "Ran out of disk-space trying to write to '%S'.\n\nPlease free some space and relaunch Vorlane 2."},
    {14, "A disk-I/O error has occurred!\n\nVorlane 2 will now terminate."},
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
    {72, "No"},
    {73, "OK"},
    {75, "Vorlane 2 has detected that your system's video card is an unsupported hardware device. Please be certain "
         "that your video card meets the minimum system requirements to play Vorlane 2 as intended."},
    {76, "Vorlane 2 has encountered an unrecoverable graphics driver error and must terminate.\n\nClick on the URL "
         "below to open a web page with more information."},
    {77, "You do not have enough disk space to patch Vorlane 2. Please clear up some disk space and try again."},
    {78, "Unable to initialize 3D output. Please verify that you have installed DirectX 9 and an updated video "
         "driver.\n\nClick on the URL below to open a web page with more information."},
    {79, "Unable to launch Vorlane 2. Please try again. If the problem persists, please contact customer support."},
    {80, "Unable to verify the Vorlane 2 executable. Please try again. If the problem persists, uninstall and "
         "reinstall the application, or contact customer support."},
    {81, "Unable to update Vorlane 2. Please try again. If the problem persists, please contact customer support."},
    {82, "Vorlane 2 detected a possible hardware malfunction. This may be due to a faulty or overheating processor "
         "or memory chip. The application will now terminate."},
    {84, "Last time Vorlane 2 ran, it detected a problem in its game-data."},
    {85, "We recommend that you let the game verify and repair its data. Would you like to do this?"},
    {86, "An unexpected error was encountered during patching. Please try again. If the problem persists, please "
         "contact customer support."},
    {87, "You do not have sufficient privileges to patch the file at this location. Please log in as an "
         "administrator and try again."},
    {88, "Vorlane 2 has detected that the system time is not up to date and cannot continue. Please set your system "
         "time to today's date and try again."},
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
