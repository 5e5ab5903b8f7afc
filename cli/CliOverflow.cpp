// The warning lines of render and print for texts that do not fit their items.
#include <cstdio>

#include "CPrn.h"
#include "CliCommands.h"
#include "PrintLayout.h"
#include "Sjis.h"

void CliReportOverflows(const char* command, const std::vector<TextOverflow>& overflows) {
    for (const TextOverflow& o : overflows) {
        std::string items;
        for (const int i : o.items) {
            if (!items.empty()) items += ", ";
            items += ToUtf8(LayoutItemLabel(i));
        }
        std::fprintf(stderr,
                     "norvela-cli %s: %s: the text of %s does not fit its frame even condensed "
                     "to 60 %%; it is cut\n",
                     command, ToUtf8(o.name).c_str(), items.c_str());
    }
}
