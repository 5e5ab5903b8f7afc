/*
 * Adds, renames and deletes print layouts, keeping the names in memory, the list file and each
 * layout's own files in step. Each change runs its Check method first, edits the names held by
 * CMyGlobal and then calls WriteList; if that fails, the snapshot taken before the edit is put
 * back. A layout file is written before the list file names it, and old files are removed only
 * after the list file has dropped them. Results are codes, which Message turns into Shift-JIS
 * text.
 */
#include "CMyLayoutList.h"

#include <vector>

#include "CMyBarcodeItem.h"
#include "CMyGlobal.h"
#include "CMyLabelStart.h"
#include "CMyLayouts.h"
#include "Collation.h"
#include "FileSystem.h"
#include "LayoutName.h"
#include "PrintLayout.h"
#include "Sjis.h"

namespace {

std::vector<std::string> Snapshot(CMyLine& names) {
    std::vector<std::string> out;
    for (int i = 0; i < names.Count(); ++i) out.emplace_back(names.GetText(i));
    return out;
}

// Refills the same list object, so references to it that callers hold stay valid.
void Restore(CMyLine& names, const std::vector<std::string>& saved) {
    names.Clear();
    for (const std::string& n : saved) names.Add(n.data(), static_cast<int>(n.size()));
}

// Names that differ only in case count as one, so "Card" cannot be added beside "card".
bool SameName(const std::string& a, const char* b) {
    return CompareTextIgnoreCase(a.c_str(), b) == 0;
}

}  // namespace

std::string CMyLayoutList::Message(int result) {
    switch (result) {
        case kNoKind:
            return Sjis(u8"種類を選択して下さい。");
        case kNoName:
            return Sjis(u8"印刷名を入力して下さい。");
        case kNameExists:
            return Sjis(u8"既に存在する印刷名です。");
        case kBadName:
            return Sjis(u8"不正な印刷名です。");
        case kNoReportName:
            return Sjis(u8"レポート名を入力して下さい。");
        case kReservedName:
            return Sjis(u8"予約語が含まれています。");
        case kSameName:
            return Sjis(u8"同一ファイル名です。");
        case kReportNameExists:
            return Sjis(u8"既に存在するレポート名です。");
        case kPrinterFileNotRenamed:
            return Sjis(u8"プリンタ設定の名前変更に失敗しました。");
        case kNoSelection:
            return Sjis(u8"リストを選択して下さい。");
        case kLastLayout:
            return Sjis(u8"全てのレポートを削除することは出来ません。");
        case kListNotWritten:
            return Sjis(
                u8"用紙リスト(KivRepList.dat)を保存できませんでした。\n"
                u8"用紙リストは変更されていません。");
        // kOk and unknown codes give an empty text.
        default:
            return std::string();
    }
}

bool CMyLayoutList::IsNameKey(unsigned char c) {
    return IsLayoutNameKey(c);
}

bool CMyLayoutList::IsValidName(const std::string& name) {
    return IsValidLayoutName(name);
}

std::string CMyLayoutList::ListFile() const {
    return global_.Path().UserFile("KivRepList.dat");
}

int CMyLayoutList::Find(const std::string& name) const {
    CMyLine& names = global_.LayoutNames();
    for (int i = 0; i < names.Count(); ++i)
        if (SameName(name, names.GetText(i))) return i;
    return -1;
}

bool CMyLayoutList::WriteList() {
    // Names refused when the list was read stay in the file, after the others.
    CMyLine lines(2048);
    const CMyLine& names = global_.LayoutNames();
    for (int i = 0; i < names.Count(); ++i) lines.Add(names.Get(i), names.Length(i));
    for (const std::string& n : global_.RefusedLayoutNames())
        lines.Add(n.data(), static_cast<int>(n.size()));
    return lines.WriteLines(ListFile()) >= 0;
}

// A kind of 0 means none was chosen. A duplicate is looked for before the spelling is checked, so
// a name that fails both tests gives kNameExists.
int CMyLayoutList::CheckNew(int kind, const std::string& name) const {
    if (kind == 0) return kNoKind;
    if (name.empty()) return kNoName;
    if (Find(name) >= 0) return kNameExists;
    if (!IsValidName(name)) return kBadName;
    return kOk;
}

int CMyLayoutList::Add(PrintLayout& layout, int kind, const std::string& name) {
    if (const int rc = CheckNew(kind, name); rc != kOk) return rc;
    CMyLine& names = global_.LayoutNames();
    const std::vector<std::string> saved = Snapshot(names);
    // SaveLayout is told the layout by its list index, so the name has to be in the list before
    // the file is written.
    names.Add(name.data(), static_cast<int>(name.size()));
    SetBuiltInLayout(layout, kind);
    // A new layout starts with the barcode item off, whatever a deleted namesake left.
    Fs().Remove(CMyBarcodeItem::SideFilePath(CMyLayouts::LayoutFile(global_, name)));
    if (CMyLayouts::SaveLayout(global_, layout, names.Count() - 1) != 0) {
        Restore(names, saved);
        // A failed save gives the same code as an invalid name.
        return kBadName;
    }
    if (!WriteList()) {
        Restore(names, saved);
        // The list does not name the new layout, so its file must not stay behind.
        Fs().Remove(CMyLayouts::LayoutFile(global_, name));
        return kListNotWritten;
    }
    return kOk;
}

int CMyLayoutList::CheckRename(int index, const std::string& newName) const {
    CMyLine& names = global_.LayoutNames();
    if (index < 0 || index >= names.Count()) return kNoSelection;
    if (newName.empty()) return kNoReportName;
    // Only the start is compared, and case counts: "report" is refused, while "Report" goes on to
    // the next checks.
    if (newName.compare(0, 3, "rep") == 0) return kReservedName;
    // Has to come before Find, which would come upon the entry being renamed and report a mere
    // change of case as another report's name.
    if (SameName(newName, names.GetText(index))) return kSameName;
    if (Find(newName) >= 0) return kReportNameExists;
    if (!IsValidName(newName)) return kBadName;
    return kOk;
}

int CMyLayoutList::Rename(PrintLayout& layout, int index, const std::string& newName) {
    if (const int rc = CheckRename(index, newName); rc != kOk) return rc;
    CMyLine& names = global_.LayoutNames();
    // A copy, because SetText below replaces the entry while the old name is still needed for the
    // start label and the printer file.
    const std::string oldName = names.GetText(index);
    const std::string oldFile = CMyLayouts::LayoutFile(global_, oldName);
    const std::string newFile = CMyLayouts::LayoutFile(global_, newName);

    // The new file is complete before anything else changes; until the list names it, the
    // old layout and the list stay as they were.
    if (!Fs().Exists(oldFile)) {
        // A listed layout may have no file yet; the built-in one for its old name is then written
        // under the new name. layout is used to build it, so the caller's object is touched only
        // in this case.
        SetBuiltInLayout(layout, LayoutKind(oldName));
        if (SaveLayoutFile(layout, newFile) != 0) return kBadName;
    } else if (!CopyFileReplacing(oldFile, newFile)) {
        return kBadName;
    }
    // The barcode item's side file belongs to the layout file and moves with it; a stale one
    // under the new name would give the renamed layout an item it never had.
    const std::string oldSide = CMyBarcodeItem::SideFilePath(oldFile);
    const std::string newSide = CMyBarcodeItem::SideFilePath(newFile);
    // With an old side file, success means it was copied. Without one, it means that no file lies
    // under the new name or that the stale one could be removed.
    const bool sideMoved = Fs().Exists(oldSide) ? CopyFileReplacing(oldSide, newSide)
                                                : !Fs().Exists(newSide) || Fs().Remove(newSide);
    if (!sideMoved) {
        // The list and the old files are still untouched, so only the new layout file is taken
        // back.
        Fs().Remove(newFile);
        return kBadName;
    }
    const std::vector<std::string> saved = Snapshot(names);
    names.SetText(index, newName);
    if (!WriteList()) {
        Restore(names, saved);
        Fs().Remove(newFile);
        Fs().Remove(newSide);
        return kListNotWritten;
    }
    // The list file now carries the new name, so the old files can go; from here on nothing is
    // rolled back.
    Fs().Remove(oldFile);
    Fs().Remove(oldSide);
    // A convenience of the print runs: a settings file that cannot be written loses nothing
    // but the remembered start label.
    CMyLabelStart(global_).Rename(oldName, newName);

    const std::string oldPrinter = CMyLayouts::PrinterFile(global_, oldName);
    if (Fs().Exists(oldPrinter)) {
        // The rename already stands when this copy fails: the caller gets an error code although
        // the list shows the new name, and the old printer file stays in place.
        if (!CopyFileReplacing(oldPrinter, CMyLayouts::PrinterFile(global_, newName)))
            return kPrinterFileNotRenamed;
        Fs().Remove(oldPrinter);
    }
    return kOk;
}

int CMyLayoutList::CheckDelete(int index) const {
    CMyLine& names = global_.LayoutNames();
    if (index < 0 || index >= names.Count()) return kNoSelection;
    // Delete can therefore not empty the list.
    if (names.Count() <= 1) return kLastLayout;
    return kOk;
}

int CMyLayoutList::Delete(int index) {
    if (const int rc = CheckDelete(index); rc != kOk) return rc;
    CMyLine& names = global_.LayoutNames();
    // A copy taken before the entry is dropped; the paths of the files to remove are built from
    // it.
    const std::string name = names.GetText(index);
    const std::vector<std::string> saved = Snapshot(names);
    names.Delete(index);
    // The files go only once the list no longer names them.
    if (!WriteList()) {
        Restore(names, saved);
        return kListNotWritten;
    }
    Fs().Remove(CMyLayouts::PrinterFile(global_, name));
    Fs().Remove(CMyLayouts::LayoutFile(global_, name));
    Fs().Remove(CMyBarcodeItem::SideFilePath(CMyLayouts::LayoutFile(global_, name)));
    // The result is ignored: a start label that could not be cleared does not make the delete
    // fail.
    CMyLabelStart(global_).Forget(name);
    return kOk;
}
