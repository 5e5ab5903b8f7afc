// CMyVCardImport: adds the contacts of a vCard file (CMyVCardReader) to the open address
// book with the checks, questions and messages of the CSV import (CMyCsvImport::RunRows), all
// or nothing. What the cards hold that finds no place in the book is listed first and the
// import goes on only when the user agrees. Result codes are CMyCsvImport's; its questions go
// to the ask hook of Rows(), and what it has to say waits in Notices, as there.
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

    // What the last run has to say, in order, for the caller to show.
    const std::vector<MessageBoxRequest>& Notices() const { return notices_; }
    int AddedCount() const { return import_.AddedCount(); }
    int SkippedCount() const { return import_.SkippedCount(); }

  private:
    int Import(std::string& path, const std::string* bookPath);

    int Warn(int code, const std::string& text);
    // The cards' rows through the CSV import, whose messages join this run's.
    int ImportRows(const ICsvRows& rows, const std::vector<UnmappableChar>& unmappable,
                   const std::string* bookPath);

    ICsvHost& host_;
    CMyCsvImport import_;
    std::vector<MessageBoxRequest> notices_;
};
