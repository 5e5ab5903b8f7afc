/*
 * Reads a vCard file into memory, has CMyVCardReader turn it into rows and passes those to the CSV
 * import. Both public runs go through Import and differ only in whether a book path is handed on
 * to RunRows. One run can import twice: when the first pass ends in kRegistered, the same text is
 * parsed again and its rows go in afresh. notices_ is emptied at the start and gathers the
 * messages of both passes.
 */
#include "CMyVCardImport.h"

#include <memory>

#include "CMyVCardReader.h"
#include "CsvPath.h"
#include "FileSystem.h"
#include "Sjis.h"

CMyVCardImport::CMyVCardImport(ICsvHost& host, CMyDB& book) : host_(host), import_(host, book) {}

int CMyVCardImport::Run(std::string& path) {
    return Import(path, nullptr);
}

int CMyVCardImport::RunAndSave(std::string& path, const std::string& bookPath) {
    return Import(path, &bookPath);
}

int CMyVCardImport::Warn(int code, const std::string& text) {
    notices_.push_back(WarningRequest(text));
    return code;
}

int CMyVCardImport::ImportRows(const ICsvRows& rows, const std::vector<UnmappableChar>& unmappable,
                               const std::string* bookPath) {
    const int result = import_.RunRows(rows, unmappable, bookPath);
    // Appended rather than assigned, so after two passes the first one's messages still stand
    // ahead of the second's.
    notices_.insert(notices_.end(), import_.Notices().begin(), import_.Notices().end());
    return result;
}

int CMyVCardImport::Import(std::string& path, const std::string* bookPath) {
    notices_.clear();
    if (path.empty())
        return Warn(CMyCsvImport::kEmptyPath, Sjis(u8"ファイルの場所を入力して下さい。"));
    path = ResolveCsvPath(host_, path, ".vcf");
    if (path.empty() || !Fs().Exists(path) || Fs().IsDirectory(path))
        return Warn(CMyCsvImport::kNoFile, Sjis(u8"ファイルが見つかりません。"));
    const AskFn& ask = import_.ask;
    if (Answer(ask, YesNoRequest(Sjis(u8"データを取り込みます。よろしいですか？"))) !=
        MsgResult::Yes)
        return CMyCsvImport::kDeclined;

    std::string bytes;
    {
        std::unique_ptr<IFile> file = Fs().OpenRead(path);
        bool ok = file != nullptr;
        char chunk[65536];
        while (ok) {
            const int64_t got = file->Read(chunk, sizeof chunk);
            if (got <= 0) {
                // Zero bytes mean the end of the file, a negative count a failed read. The latter
                // refuses the import, so a half-read file is not taken for a short one.
                ok = got == 0;
                break;
            }
            bytes.append(chunk, static_cast<size_t>(got));
        }
        if (file) file->Close();
        if (!ok) return Warn(CMyCsvImport::kNotLoaded, Sjis(u8"ファイルオープンに失敗しました。"));
    }
    CMyVCardReader reader;
    if (reader.Read(bytes) == 0)
        return Warn(CMyCsvImport::kNotLoaded, Sjis(u8"データがありません。"));
    if (!reader.LeftOut().empty()) {
        std::string list;
        const std::vector<std::string>& left = reader.LeftOut();
        // With 25 values the question names the first 20 and adds a line counting the other 5, so
        // the message box stays bounded.
        for (size_t i = 0; i < left.size() && i < 20; ++i) list += left[i] + "\n";
        if (left.size() > 20)
            list += Sjis(u8"ほか") + std::to_string(left.size() - 20) + Sjis(u8"件\n");
        if (Answer(ask,
                   YesNoRequest(Sjis(u8"次の値は住所録に入る場所がないため取り込まれません。\n") +
                                    list + Sjis(u8"\nそれ以外を取り込みますか？"),
                                MsgResult::No)) != MsgResult::Yes)
            return CMyCsvImport::kDeclined;
    }
    const int result = ImportRows(reader.Rows(), reader.Unmappable(), bookPath);
    if (result != CMyCsvImport::kRegistered) return result;
    // Read again, the characters just registered as 外字 come in as their codes.
    CMyVCardReader again;
    // The first rows were built before the registration, so the text has to be parsed afresh for
    // the new codes to appear in them.
    again.Read(bytes);
    bytes = std::string();
    return ImportRows(again.Rows(), again.Unmappable(), bookPath);
}
