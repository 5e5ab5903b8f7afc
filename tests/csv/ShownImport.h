// The imports as the import window runs them: their questions through the message service,
// their messages shown once a run has returned, so a test reads both off the recorder in the
// order the user meets them.
#pragma once

#include <string>

#include "CMyCsvImport.h"
#include "CMyVCardImport.h"
#include "Messages.h"

class ShownCsvImport : public CMyCsvImport {
  public:
    ShownCsvImport(ICsvHost& host, CMyDB& book) : CMyCsvImport(host, book) {
        ask = AnswerThroughMessages;
    }
    int Run(std::string& path) { return Shown(CMyCsvImport::Run(path)); }
    int RunAndSave(std::string& path, const std::string& bookPath) {
        return Shown(CMyCsvImport::RunAndSave(path, bookPath));
    }

  private:
    int Shown(int result) {
        for (const MessageBoxRequest& notice : Notices()) ShowRequest(notice);
        return result;
    }
};

class ShownVCardImport : public CMyVCardImport {
  public:
    ShownVCardImport(ICsvHost& host, CMyDB& book) : CMyVCardImport(host, book) {
        Rows().ask = AnswerThroughMessages;
    }
    int Run(std::string& path) { return Shown(CMyVCardImport::Run(path)); }
    int RunAndSave(std::string& path, const std::string& bookPath) {
        return Shown(CMyVCardImport::RunAndSave(path, bookPath));
    }

  private:
    int Shown(int result) {
        for (const MessageBoxRequest& notice : Notices()) ShowRequest(notice);
        return result;
    }
};
