// Turning the path a user typed into the CSV file the import or export works on.
#pragma once

#include <string>

#include "ICsvHost.h"

// A text without a folder separator names a file of the documents folder; ".CSV" is appended
// when the file-name part has no extension. Double-byte characters are stepped over whole.
std::string ResolveCsvPath(ICsvHost& host, const std::string& typed);
