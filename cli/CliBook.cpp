// The current user's book for the commands that read it whole: opened through CMyAddressBook,
// as the program opens it, so that every command judges a damaged book the same way.
#include <cstdio>
#include <string>

#include "BookLoad.h"
#include "CMyAddressBook.h"
#include "CliCommands.h"
#include "Sjis.h"

bool CliReadWholeBook(CMyAddressBook& book, const char* command) {
    const BookLoad load = book.Read();
    if (load.state == BookLoad::kWhole) return true;
    // Nobody is there to hear of the damage before the pages or the file are made: what came
    // of a book that did not load whole would silently leave out its other contacts.
    std::fprintf(stderr, "norvela-cli %s: the address book %s %s; nothing was written\n", command,
                 ToUtf8(book.BookPath()).c_str(),
                 load.state == BookLoad::kMissing ? "cannot be opened" : load.Problem().c_str());
    return false;
}
