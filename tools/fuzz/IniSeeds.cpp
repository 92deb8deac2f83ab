// Writes the INI fuzzer's seed files: settings texts with sections, keys, quoted values,
// comments, blank lines and both line ends.
#include <cstdio>
#include <string>

#include "engine/Host/System/HostFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* file;
        const char* text;
    } seeds[] = {
        {"options.ini", "; engine options\r\n[DEFAULT]\r\nDebug=1\r\nSleepMargin = 10\r\n\r\n[Windows]\r\nManualVSync=0\r\n"},
        {"buttons.ini",
         "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=2\n[IO_BUTTON_0]\nX=10\nY=20\nW=64\nH=64\nKEY=VK_LEFT\n"
         "[IO_BUTTON_1]\nX=-5\nKEY=\"MB_LEFT\"\nBUTTON=MB_LEFT\n"},
        {"quotes.ini", "before=\"no section\"\n# hash comment\n[ spaced name ]\nempty=\nq=\"\"\n"
                       "inner=\"a \"quoted\" b\"\nhalf=\"open\nsemi=a;b # c\n[A]\nk=1\n[a]\nK=2"},
        {"written.ini", "\xEF\xBB\xBF[b]\r\nz=\"q\"\r\n[a]\r\ny='say \"hi\"'\r\nx=\r\njoined\nname=1\r\n"},
        {"command.ini", "[SYSTEM_COMMAND]\nINI_FILE_FLUSH=NOW\n[dup]\nk=1\nk=2\n[dup]\nk=3\n"},
    };
    for (const auto& seed : seeds) {
        const std::string text = seed.text;
        if (HostFile_WriteAll((dir + "/" + seed.file).c_str(), text.data(), text.size()) != HostFileStatus::Ok) return 1;
    }
    return 0;
}
