// CMyGlobalCsvHost: the CSV exchange's view of the settings object of the running program
// (the windows and norvela-cli). It borrows the CMyGlobal, which must outlive it.
#pragma once

#include "CMyGlobal.h"
#include "ICsvHost.h"

class CMyGlobalCsvHost : public ICsvHost {
  public:
    explicit CMyGlobalCsvHost(CMyGlobal& global) : global_(global) {}

    std::string DocumentFile(const std::string& name) override {
        return global_.Path().DocumentFile(name);
    }
    std::string UserFile(const std::string& name) override { return global_.Path().UserFile(name); }
    std::string FolderOf(const std::string& path) override { return global_.Path().FolderOf(path); }
    std::string GetRecentPath(int index) override { return global_.GetRecentPath(index); }
    void SetRecentPath(int index, const std::string& path) override {
        global_.SetRecentPath(index, path);
    }
    bool IsDate(const std::string& text) override { return global_.IsDate(text); }
    std::string WesternDate(const std::string& text) override {
        return global_.FormatDate(text, false);
    }

  private:
    CMyGlobal& global_;
};
