// norvela-cli demo: fills the current user's empty (or missing) address book with sample
// contacts, finding the user exactly as the program does at start-up.
#include <cstdio>

#include "BookLoad.h"
#include "CMyAddressBook.h"
#include "CMyGlobal.h"
#include "CliCommands.h"
#include "DemoBook.h"
#include "Messages.h"
#include "Sjis.h"

int CmdDemo(const CliArgs& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "norvela-cli demo: takes no arguments\n");
        return 2;
    }
    if (!CliTakeProgramLock()) return 1;
    CMyGlobal global;
    global.SetReport(ShowRequest);
    global.ReadSettings(true);
    const std::string path = global.Path().UserFile("kiv.ndb");
    const std::string shown = ToUtf8(path);
    // A damaged book still holds contacts the program can recover: it is never filled with
    // samples. (A file without a field list holds nothing, and is filled as a new book.)
    {
        CMyAddressBook book(global);
        const BookLoad load = book.Read();
        if (load.state == BookLoad::kDamaged ||
            (load.state == BookLoad::kUnreadable && load.code != 0)) {
            std::fprintf(stderr, "norvela-cli demo: %s %s; it was left unchanged\n", shown.c_str(),
                         load.Problem().c_str());
            return 1;
        }
    }
    int records = 0;
    switch (MakeDemoBook(global, records)) {
        case kDemoWritten:
            std::printf("%d sample contacts written to %s\n", records, shown.c_str());
            return 0;
        case kDemoBookHasRecords:
            std::fprintf(stderr,
                         "norvela-cli demo: %s already holds contacts; it was left unchanged\n",
                         shown.c_str());
            return 1;
        case kDemoBookUnreadable:
            std::fprintf(stderr,
                         "norvela-cli demo: %s cannot be read as an address book; it was left "
                         "unchanged\n",
                         shown.c_str());
            return 1;
        default:
            std::fprintf(stderr, "norvela-cli demo: %s could not be written\n", shown.c_str());
            return 1;
    }
}
