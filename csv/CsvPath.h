// Turning the path a user typed into the CSV file the import or export works on.
#pragma once

#include <string>

#include "ICsvHost.h"

// A text without a folder separator names a file of the documents folder; ".CSV" is appended
// when the file-name part has no extension (".vcf" for vCard files). Double-byte characters
// are stepped over whole.
std::string ResolveCsvPath(ICsvHost& host, const std::string& typed,
                           const char* extension = ".CSV");

// A path whose extension is ".vcf" (any case): a vCard file for the import and export windows.
bool IsVCardPath(const std::string& path);
