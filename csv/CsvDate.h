// Dates as other programs write them, read into the form the book stores ("yyyy/mm/dd").
#pragma once

#include <string>

#include "ICsvHost.h"

// Takes what the entry form takes ("1989/1/8", "H1/1/8", "H01/01/08") and the forms of other
// programs: ISO "1989-01-08" (a time after it is ignored), "19890108", "1989年1月8日",
// era forms with dots or names ("S64.1.8", "平成元年1月8日"), full-width digits, and a
// spreadsheet's "1989/1/8 0:00:00". "" when text is empty or no date.
std::string ReadImportDate(ICsvHost& host, const std::string& text);
