// Shared pieces of the print tests: a Qt application for fonts, an address book with the 24
// fields of every book, and the words of a PDF with their boxes (pdftotext -bbox).
#pragma once

#include <QGuiApplication>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "Messages.h"
#include "TestEnv.h"

// Gives the print tests an application object, a filled address book and a way to read back what
// was printed. MakeAddressBook sets up the fields, AddContact appends records to them, and
// PdfWords turns a finished PDF into words with page numbers and boxes in millimetres. The fields
// have to be set before the first record, because values are stored by field name. EnsureGuiApp
// makes a QGuiApplication, enough for fonts but not for widgets, and keeps an application that
// already exists; argc and argv are static because Qt refers to them for as long as it lives.
inline void EnsureGuiApp() {
    static int argc = 1;
    static char name[] = "print_test";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
}

// A book with the address-book fields of every new book.
inline void MakeAddressBook(CMyDB& db) {
    SetAddressBookFields(db);
}

// Appends a record from UTF-8 values of the fields given.
inline void AddContact(CMyDB& db, const std::map<BookField, std::u8string>& values) {
    // NewRecord opens the record, the loop fills it and WriteRecord stores it, in that order.
    // Fields missing from the map are left as NewRecord set them.
    db.NewRecord();
    for (const auto& [field, value] : values)
        db.SetValueByName(FieldName(field), SJ(value.c_str()));
    db.WriteRecord();
}

// One word as pdftotext splits the text. The page counts from 1 in the order of the file, and y
// grows downwards.
struct PdfWord {
    std::string text;                               // UTF-8
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // millimetres from the page's top-left
    int page = 0;
};

// Every word of a PDF with its box, by poppler's pdftotext -bbox.
inline std::vector<PdfWord> PdfWords(const std::string& pdf) {
    // Stays empty when pdftotext fails, for instance because the PDF does not exist, so a caller
    // cannot tell that from a PDF without words.
    std::vector<PdfWord> words;
    const std::string html = pdf + ".bbox.html";
    const std::string cmd = "pdftotext -bbox '" + pdf + "' '" + html + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return words;
    const std::string text = ReadFileBytes(html);
    int page = 0;
    size_t pos = 0;
    // The boxes are in points of 1/72 inch: 72 points become 25.4 mm.
    const double mm = 25.4 / 72.0;
    while (true) {
        const size_t nextPage = text.find("<page ", pos);
        const size_t nextWord = text.find("<word ", pos);
        if (nextWord == std::string::npos) break;
        // Whichever tag comes first is handled first, so a word gets the number of the page tag
        // before it. Empty pages are counted as well, as long as a word follows them. Moving one
        // character on keeps the same tag from being found again.
        if (nextPage != std::string::npos && nextPage < nextWord) {
            ++page;
            pos = nextPage + 1;
            continue;
        }
        PdfWord w;
        w.page = page;
        auto attr = [&](const char* name) {
            const size_t at = text.find(std::string(name) + "=\"", nextWord);
            // Skips the name, the equals sign and the quote: for xMin that is 4 + 2 characters.
            // atof stops at the closing quote.
            return std::atof(text.c_str() + at + std::strlen(name) + 2);
        };
        w.xMin = attr("xMin") * mm;
        w.yMin = attr("yMin") * mm;
        w.xMax = attr("xMax") * mm;
        w.yMax = attr("yMax") * mm;
        const size_t open = text.find('>', nextWord) + 1;
        const size_t close = text.find("</word>", open);
        // Taken as the HTML has it, so an ampersand in the text stays an entity.
        w.text = text.substr(open, close - open);
        words.push_back(w);
        pos = close;
    }
    return words;
}

// A small address book: three marked recipients (one unmarked), a marked sender.
inline void MakeDemoBook(CMyDB& db) {
    MakeAddressBook(db);
    // The kana order differs from the order of entry: a run sorted by kana gives 佐藤, 鈴木, 山田.
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kPrint, u8"1"},
                    {BookField::kName, u8"山田　太郎"},
                    {BookField::kKana, u8"ﾔﾏﾀﾞ ﾀﾛｳ"},
                    {BookField::kHonorific, u8"様"},
                    {BookField::kPostalCode, u8"100-0005"},
                    {BookField::kPrefecture, u8"東京都"},
                    {BookField::kAddress1, u8"千代田区丸の内１－９－１"},
                    {BookField::kAddress2, u8"グラントウキョウノースタワー（ＡＢＣ）２０階"}});
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kPrint, u8"1"},
                    {BookField::kName, u8"佐藤　花子"},
                    {BookField::kKana, u8"ｻﾄｳ ﾊﾅｺ"},
                    {BookField::kHonorific, u8"様"},
                    {BookField::kPostalCode, u8"530-0001"},
                    {BookField::kPrefecture, u8"大阪府"},
                    {BookField::kAddress1, u8"大阪市北区梅田３－１－３"},
                    {BookField::kAddress2, u8"ルクアビル１２Ｆ"}});
    // Print 0 keeps this record out of a run that filters on marked recipients, so its name must
    // not turn up in the output.
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kPrint, u8"0"},
                    {BookField::kName, u8"印刷しない"},
                    {BookField::kKana, u8"ｲﾝｻﾂｼﾅｲ"}});
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kPrint, u8"1"},
                    {BookField::kName, u8"鈴木　一郎"},
                    {BookField::kKana, u8"ｽｽﾞｷ ｲﾁﾛｳ"},
                    {BookField::kHonorific, u8"殿"},
                    {BookField::kPostalCode, u8"060-0806"},
                    {BookField::kPrefecture, u8"北海道"},
                    {BookField::kAddress1, u8"札幌市北区北六条西４－１－２"},
                    {BookField::kAddress2, u8"～ステーションホテル～"}});
    // Sender 1 leaves this record out of the recipients although it is marked for printing.
    AddContact(db, {{BookField::kSender, u8"1"},
                    {BookField::kPrint, u8"1"},
                    {BookField::kName, u8"高橋　誠"},
                    {BookField::kKana, u8"ﾀｶﾊｼ ﾏｺﾄ"},
                    {BookField::kPostalCode, u8"220-0012"},
                    {BookField::kPrefecture, u8"神奈川県"},
                    {BookField::kAddress1, u8"横浜市西区みなとみらい２－２－１"},
                    {BookField::kAddress2, u8"ランドマーク　３階"}});
}
