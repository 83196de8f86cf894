#pragma once
// vl2-datagen: writes data of the project's own kinds into an archive
// folder, for tools, tests and demonstrations. Each kind is a command.

// One data kind: its name on the command line, what it writes, and the
// command, which returns the process's exit code.
struct DataGenCommand {
    const char* name;
    const char* summary;
    int (*run)(const char* folder);
};

// The commands, in the order the help lists them.
const DataGenCommand* DataGenCommands(unsigned* count);

// The text data: string files of six languages and the text pack files.
int DataGenText(const char* folder);

// Opens (creating) the archive "Vl2.dat" in the folder with the platform,
// the file layer and the job manager started; null with a message printed
// when it cannot.
class IFileSystem;
IFileSystem* DataGenOpenArchive(const char* folder);
void DataGenCloseArchive(IFileSystem* archive);
