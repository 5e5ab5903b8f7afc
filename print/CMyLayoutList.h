// CMyLayoutList: the user's list of layouts (LayoutNames of the settings object) and the files
// that go with each name — creating a layout of a kind, renaming one with its layout and printer
// files, deleting one — with every check the layout-list windows make before they ask.
//
// What a caller may rely on:
// - The checks (CheckNew, CheckRename, CheckDelete) change nothing; the operations (Add,
//   Rename, Delete) write "KivRepList.dat" after every change of the list, and when they fail
//   the list in memory, the list file and the layout files are left as they were (except the
//   one case the result code says: kPrinterFileNotRenamed).
// - A name is accepted only when it holds at most 30 bytes, no byte that the name edits refuse
//   (IsNameKey) and no character that Windows refuses in file names, so no name can leave the
//   user folder and the data folder can still be copied to a Windows machine.
// - Every result code has its message (Message); kOk has none.
#pragma once

#include <string>

class CMyGlobal;
struct PrintLayout;

class CMyLayoutList {
  public:
    static constexpr int kMaxNameBytes = 30;

    enum Result {
        kOk = 0,
        kNoKind,            // "種類を選択して下さい。"
        kNoName,            // "印刷名を入力して下さい。"
        kNameExists,        // "既に存在する印刷名です。"
        kBadName,           // "不正な印刷名です。"
        kNoReportName,      // "レポート名を入力して下さい。"
        kReservedName,      // "予約語が含まれています。"
        kSameName,          // "同一ファイル名です。"
        kReportNameExists,  // "既に存在するレポート名です。"
        kPrinterFileNotRenamed,  // "プリンタ設定の名前変更に失敗しました。" (layout renamed)
        kNoSelection,     // "リストを選択して下さい。"
        kLastLayout,      // "全てのレポートを削除することは出来ません。"
        kListNotWritten,  // "用紙リストを保存できませんでした。…"
    };
    // The message of a result, Shift-JIS; "" for kOk.
    static std::string Message(int result);

    // The key filter of the name edits: false for space and ! " # $ % & ' ( ) * + , - . /
    // (0x20-0x2F), : ; < = > ? (0x3A-0x3F) and [ \ ] ^ (0x5B-0x5E).
    static bool IsNameKey(unsigned char c);
    // A name that can be a layout's file name: not empty, at most 30 bytes, whole double-byte
    // characters, no control byte, no byte the key filter refuses and none of \ / : * ? " < > |.
    static bool IsValidName(const std::string& name);

    explicit CMyLayoutList(CMyGlobal& global) : global_(global) {}

    // The list file's path.
    std::string ListFile() const;
    // index of the name equal to name without regard to case, or -1.
    int Find(const std::string& name) const;

    // TfrmNewRep's checks, in its order (kind 0 means none chosen).
    int CheckNew(int kind, const std::string& name) const;
    // Appends name, writes layout (set to the kind's defaults) as its layout file and the list.
    int Add(PrintLayout& layout, int kind, const std::string& name);

    // TfrmReNameRep's checks for entry index (which must be in the list).
    int CheckRename(int index, const std::string& newName) const;
    // Renames entry index with its files. A layout never saved gets its kind's defaults
    // (written into layout, the current one) under the new name.
    int Rename(PrintLayout& layout, int index, const std::string& newName);

    int CheckDelete(int index) const;
    // Removes entry index and its layout and printer files.
    int Delete(int index);

  private:
    bool WriteList();

    CMyGlobal& global_;
};
