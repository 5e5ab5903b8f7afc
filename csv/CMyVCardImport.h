// CMyVCardImport: adds the contacts of a vCard file (CMyVCardReader) to the open address
// book with the checks, questions and messages of the CSV import (CMyCsvImport::RunRows), all
// or nothing. What the cards hold that finds no place in the book is listed first and the
// import goes on only when the user agrees. Result codes are CMyCsvImport's.
#pragma once

#include <functional>
#include <string>

#include "CMyCsvImport.h"

class CMyVCardImport {
  public:
    CMyVCardImport(ICsvHost& host, CMyDB& book);

    // The hooks of CMyCsvImport, passed on.
    CMyCsvImport& Rows() { return import_; }

    // The whole import for the path as typed (a name without extension gets ".vcf"); path
    // receives the resolved path.
    int Run(std::string& path);
    // The same, saving the book at bookPath at once (norvela-cli).
    int RunAndSave(std::string& path, const std::string& bookPath);

    int AddedCount() const { return import_.AddedCount(); }
    int SkippedCount() const { return import_.SkippedCount(); }

  private:
    int Import(std::string& path, const std::string* bookPath);

    ICsvHost& host_;
    CMyCsvImport import_;
};
