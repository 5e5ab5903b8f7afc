// The import of the national postal-code CSV: the bytes of every file, the row order, the
// joined and cleaned town names, the limits and a full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "CMyPostal.h"
#include "CMyPostalImport.h"
#include "Collation.h"
#include "FileSystem.h"
#include "Messages.h"
#include "PostalFixtures.h"
#include "TestEnv.h"

namespace {

std::string Int32(int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}
std::string Z(const char8_t* utf8) {
    return SJ(utf8) + std::string(1, '\0');
}
std::string Z(const std::string& sjis) {
    return sjis + std::string(1, '\0');
}

class PostalImportTest : public ::testing::Test {
  protected:
    std::string Data() const { return dir.path() + "/data/"; }
    std::string Yubin(const std::string& name) const { return Data() + "yubin/" + name; }
    std::string WriteCsv(const std::string& bytes, const std::string& name = "ken.csv") {
        const std::string path = dir.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }
    // A set of far fewer rows is asked about; the answer is replace unless a test says no.
    int Import(const std::string& bytes, bool replaceShrunkenSet = true) {
        CMyPostalImport import;
        question.clear();
        last = import.Run(WriteCsv(bytes), Data(), {}, [&](const std::string& q) {
            question = U8(q);
            return replaceShrunkenSet;
        });
        lastMessage = U8(import.Message(last));
        return last;
    }
    // Address and reading of a code through the lookups, "" when not found.
    std::string Lookup(const std::string& code) {
        CMyPostal postal(Data(), dir.path() + "/program/");
        postal.UseDataPostalFolder();
        const PostalIndexEntry* e = postal.FindPostalCode(code);
        if (!e) return "";
        const char* a = postal.ReadPostalAddress(e->offset);
        return U8(a) + "|" + U8(postal.PostalAddressReading());
    }

    TempDir dir;
    ScopedMessageRecorder messages;
    int last = -1;
    std::string lastMessage;
    std::string question;
};

TEST_F(PostalImportTest, TinyInputGivesTheExactBytesOfEveryFile) {
    ASSERT_EQ(
        Import(Csv({
            {u8"1000001", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ﾁﾖﾀﾞ", u8"東京都", u8"千代田区", u8"千代田"},
            {u8"5300001", u8"ｵｵｻｶﾌ", u8"ｵｵｻｶｼｷﾀｸ", u8"ｳﾒﾀﾞ", u8"大阪府", u8"大阪市北区", u8"梅田"},
        })),
        kPostalImportOk);
    EXPECT_EQ(lastMessage, Utf8(u8"正常にインポートされました。"));

    // Osaka sorts first by its reading.
    const std::string a0 = SJ(u8"大阪府 大阪市北区梅田"), b0 = SJ(u8"ｵｵｻｶﾌ ｵｵｻｶｼｷﾀｸｳﾒﾀﾞ");
    const std::string a1 = SJ(u8"東京都 千代田区千代田"), b1 = SJ(u8"ﾄｳｷｮｳﾄ ﾁﾖﾀﾞｸﾁﾖﾀﾞ");
    const auto rec = [](const std::string& a, const std::string& b) {
        return Int32(static_cast<int32_t>(8 + a.size() + 1 + b.size() + 1)) +
               Int32(static_cast<int32_t>(8 + a.size() + 1)) + Z(a) + Z(b);
    };
    const std::string dat = rec(a0, b0) + rec(a1, b1);
    EXPECT_EQ(ReadFileBytes(Yubin("YubinS.dat")), dat);
    const auto size0 = static_cast<int32_t>(rec(a0, b0).size());
    EXPECT_EQ(ReadFileBytes(Yubin("YubinS.idx")), Int32(2) + std::string("1000001\0", 8) +
                                                      Int32(size0) + std::string("5300001\0", 8) +
                                                      Int32(0));
    EXPECT_EQ(ReadFileBytes(Yubin("todo.dat")),
              Z(u8"12") + Z(u8"1000001") + Z(u8"東京都") + Z(u8"ﾄｳｷｮｳﾄ") + "\r\n" + Z(u8"26") +
                  Z(u8"5300001") + Z(u8"大阪府") + Z(u8"ｵｵｻｶﾌ") + "\r\n");
    EXPECT_EQ(ReadFileBytes(Yubin("sityo12.dat")),
              Z(u8"1") + Z(u8"1000001") + Z(u8"千代田区") + Z(u8"ﾁﾖﾀﾞｸ") + "\r\n");
    const std::string tyo12 = Z(u8"1000001") + Z(u8"千代田") + Z(u8"ﾁﾖﾀﾞ");
    EXPECT_EQ(ReadFileBytes(Yubin("tyo12.dat")), tyo12);
    EXPECT_EQ(ReadFileBytes(Yubin("tyo12.idx")), Int32(0) + Int32(1));
    EXPECT_EQ(ReadFileBytes(Yubin("sityo26.dat")),
              Z(u8"1") + Z(u8"5300001") + Z(u8"大阪市北区") + Z(u8"ｵｵｻｶｼｷﾀｸ") + "\r\n");
    EXPECT_FALSE(std::filesystem::exists(Yubin("sityo0.dat")));
    EXPECT_FALSE(std::filesystem::exists(Data() + "yubin.new"));
    EXPECT_FALSE(std::filesystem::exists(Data() + "yubin.old"));
}

TEST_F(PostalImportTest, CitiesAndTownsFollowTheReadingsAcrossPrefectures) {
    ASSERT_EQ(Import(Csv(TwoPrefectures())), kPostalImportOk);
    // Tokyo: 新宿区 (ｼﾝｼﾞｭｸｸ) before 千代田区 (ﾁﾖﾀﾞｸ); towns by reading inside each city.
    EXPECT_EQ(ReadFileBytes(Yubin("sityo12.dat")),
              Z(u8"1") + Z(u8"1600022") + Z(u8"新宿区") + Z(u8"ｼﾝｼﾞｭｸｸ") + "\r\n" + Z(u8"2") +
                  Z(u8"1000002") + Z(u8"千代田区") + Z(u8"ﾁﾖﾀﾞｸ") + "\r\n");
    const std::string shinjuku = Z(u8"1600022") + Z(u8"新宿") + Z(u8"ｼﾝｼﾞｭｸ") + Z(u8"1600023") +
                                 Z(u8"西新宿") + Z(u8"ﾆｼｼﾝｼﾞｭｸ");
    const std::string chiyoda = Z(u8"1000002") + Z(u8"皇居外苑") + Z(u8"ｺｳｷｮｶﾞｲｴﾝ") +
                                Z(u8"1010021") + Z(u8"外神田") + Z(u8"ｿﾄｶﾝﾀﾞ") + Z(u8"1000001") +
                                Z(u8"千代田") + Z(u8"ﾁﾖﾀﾞ");
    EXPECT_EQ(ReadFileBytes(Yubin("tyo12.dat")), shinjuku + chiyoda);
    EXPECT_EQ(ReadFileBytes(Yubin("tyo12.idx")),
              Int32(0) + Int32(2) + Int32(static_cast<int32_t>(shinjuku.size())) + Int32(3));
    EXPECT_EQ(ReadFileBytes(Yubin("tyo26.idx")),
              Int32(0) + Int32(1) +
                  Int32(static_cast<int32_t>((Z(u8"5300001") + Z(u8"梅田") + Z(u8"ｳﾒﾀﾞ")).size())) +
                  Int32(1));
    const std::string idx = ReadFileBytes(Yubin("YubinS.idx"));
    ASSERT_EQ(idx.size(), 4u + 7 * 12);
    EXPECT_EQ(idx.substr(0, 4), Int32(7));
    for (int i = 1; i < 7; ++i)
        EXPECT_LT(std::strncmp(&idx[4 + 12 * (i - 1)], &idx[4 + 12 * i], 8), 0) << i;

    EXPECT_EQ(Lookup("101-0021"), Utf8(u8"東京都 千代田区外神田|ﾄｳｷｮｳﾄ ﾁﾖﾀﾞｸｿﾄｶﾝﾀﾞ"));
    EXPECT_EQ(Lookup("542-0081"), Utf8(u8"大阪府 大阪市中央区南船場|ｵｵｻｶﾌ ｵｵｻｶｼﾁｭｳｵｳｸﾐﾅﾐｾﾝﾊﾞ"));
}

// A file of the national file's size, which is read in more than one window and split and
// keyed in slices side by side: the order is the readings' collation, prefecture, city, then
// town, and rows that collate alike keep the order of the file.
TEST_F(PostalImportTest, ANationalSizedFileSortsByReadingsAndKeepsTiesInFileOrder) {
    const char8_t* prefs[] = {u8"ﾄｳｷｮｳﾄ", u8"ｵｵｻｶﾌ", u8"ﾎｯｶｲﾄﾞｳ"};
    const char8_t* cities[] = {u8"ｼﾝｼﾞｭｸｸ", u8"ﾁﾖﾀﾞｸ", u8"ｷﾀｸ", u8"ｶﾞｸ", u8"ｶｸ"};
    const char8_t* towns[] = {u8"ｱｲ",  u8"ｱｲｳ", u8"ｶﾞｲ", u8"ｶｲ", u8"ﾊﾞﾝ",
                              u8"ﾊﾟﾝ", u8"ﾊﾝ",  u8"ﾝ",   u8""};
    std::string csv;
    const int rows = 100000;
    for (int i = 0; i < rows; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "%07d", i);
        const std::u8string c(code, code + 7);
        csv += CsvLine({c.c_str(), prefs[(i * 7) % 3], cities[(i * 13) % 5], towns[(i * 31) % 9],
                        u8"東京都", u8"千代田区", u8"千代田"});
    }
    CMyPostalImport import;
    ASSERT_GT(csv.size(), size_t{8} << 20);
    ASSERT_EQ(import.Load(WriteCsv(csv)), kPostalImportOk);
    ASSERT_EQ(import.RowCount(), rows);
    auto fields = [&](int i) { return import.RowFields(i); };
    std::vector<std::string> before = fields(0);
    for (int i = 1; i < rows; ++i) {
        const std::vector<std::string> row = fields(i);
        int c = 0;
        for (int k : {1, 2, 3}) {
            c = CompareTextIgnoreCase(before[static_cast<size_t>(k)].c_str(),
                                      row[static_cast<size_t>(k)].c_str());
            if (c != 0) break;
        }
        ASSERT_LE(c, 0) << i;
        if (c == 0) {
            ASSERT_LT(before[0], row[0]) << "a tie out of file order at " << i;
        }
        before = row;
    }
}

// A large file is read in slices side by side. Whatever falls on the edge of a slice, the rows
// are those of one reading in order: every row here is a town name continued over two lines,
// in runs of thousands of lines of one code, some lines quoted another way; an empty line or a
// refused line in the middle ends the reading where it stands.
TEST_F(PostalImportTest, ALargeFileReadsAsOneReadingInOrderWould) {
    const std::string open = SJ(u8"（");
    const std::string close = SJ(u8"）");
    const std::string pad(300, '0');  // unused columns: long lines, few rows
    std::string csv;
    std::vector<std::string> want;  // code, town and reading of each row
    int lines = 0;
    auto line = [&](const std::string& code, const std::string& reading, const std::string& town,
                    bool lfInside) {
        csv += "1,2,\"" + code + "\",P,C,\"" + reading + "\",X,Y,\"" + town +
               (lfInside ? "\n" : "") + "\"," + pad + "\r\n";
        ++lines;
    };
    for (int run = 0; run < 8; ++run) {
        char code[8];
        std::snprintf(code, sizeof code, "%07d", 1000000 + run);
        for (int i = 0; i < 1800; ++i) {
            const std::string n = std::to_string(i);
            line(code, "R" + n, "T" + n + open, i % 5 == 0);
            line(code, "S", "U" + close, i % 3 == 0);
            want.push_back(std::string(code) + "|T" + n + open + "U" + close + "|R" + n + "S");
        }
    }
    ASSERT_GT(csv.size(), size_t{8} << 20);
    auto rowsOf = [](const CMyPostalImport& import) {
        std::vector<std::string> got;
        for (int i = 0; i < import.RowCount(); ++i) {
            const std::vector<std::string> f = import.RowFields(i);
            got.push_back(f[0] + "|" + f[6] + "|" + f[3]);
        }
        std::sort(got.begin(), got.end());
        return got;
    };
    std::sort(want.begin(), want.end());
    {
        CMyPostalImport import;
        ASSERT_EQ(import.Load(WriteCsv(csv)), kPostalImportOk);
        EXPECT_EQ(rowsOf(import), want);
    }
    // Cut in the middle of a row's two lines: the rows before it, then the end.
    const size_t middle = csv.find("\r\n", csv.size() / 2 + 1000);
    const size_t secondLine = csv.find("\"S\"", middle);
    ASSERT_NE(secondLine, std::string::npos);
    const size_t rowStart = csv.rfind("\r\n", secondLine) + 2;
    const int lineNo = 1 + static_cast<int>(std::count(
                               csv.begin(), csv.begin() + static_cast<ptrdiff_t>(rowStart), '\r'));
    {
        CMyPostalImport import;
        std::string withEmpty = csv;
        withEmpty.insert(rowStart, "\r\n");
        ASSERT_EQ(import.Load(WriteCsv(withEmpty)), kPostalImportOk);
        EXPECT_EQ(import.RowCount(), (lineNo - 1) / 2 + 1);
        std::string tooLong = csv;
        tooLong.insert(rowStart, "1,2,1000000," + std::string(300, 'A') + "," + pad + "\r\n");
        EXPECT_EQ(import.Load(WriteCsv(tooLong)), kPostalImportLineTooLong);
        EXPECT_EQ(import.ErrorLine(), lineNo);
    }
}

TEST_F(PostalImportTest, OnePrefectureWritesOnlyItsBrowseFiles) {
    ASSERT_EQ(Import(Csv({
                  {u8"0600000", u8"ﾎｯｶｲﾄﾞｳ", u8"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", u8"ｱｻﾋｶﾞｵｶ", u8"北海道",
                   u8"札幌市中央区", u8"旭ケ丘"},
                  {u8"0640941", u8"ﾎｯｶｲﾄﾞｳ", u8"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", u8"ｱｻﾋﾏﾁ", u8"北海道",
                   u8"札幌市中央区", u8"旭町"},
              })),
              kPostalImportOk);
    EXPECT_EQ(ReadFileBytes(Yubin("todo.dat")),
              Z(u8"0") + Z(u8"0600000") + Z(u8"北海道") + Z(u8"ﾎｯｶｲﾄﾞｳ") + "\r\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Data() + "yubin"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"YubinS.dat", "YubinS.idx", "sityo0.dat", "todo.dat",
                                               "tyo0.dat", "tyo0.idx"}));
    EXPECT_NE(Lookup("064-0941"), "");
    EXPECT_EQ(Lookup("100-0001"), "");
}

TEST_F(PostalImportTest, DuplicateCodesAndUnknownPrefectureStayFindable) {
    ASSERT_EQ(
        Import(Csv({
            {u8"4520961", u8"ｱｲﾁｹﾝ", u8"ｷﾖｽｼ", u8"ﾊﾙﾋ", u8"愛知県", u8"清須市", u8"春日"},
            {u8"4520961", u8"ｱｲﾁｹﾝ", u8"ｷﾖｽｼ", u8"ﾊﾙﾋﾊﾞﾗ", u8"愛知県", u8"清須市", u8"春日原"},
            {u8"9999999", u8"ｶﾞｲｺｸ", u8"ﾅﾝﾄｶｼ", u8"ﾅﾝﾄｶ", u8"外国", u8"何とか市", u8"何とか"},
        })),
        kPostalImportOk);
    const std::string idx = ReadFileBytes(Yubin("YubinS.idx"));
    ASSERT_EQ(idx.size(), 4u + 3 * 12);
    EXPECT_EQ(idx.substr(4, 8), std::string("4520961\0", 8));
    EXPECT_EQ(idx.substr(16, 8), std::string("4520961\0", 8));
    // The first entry of a code is found: the row that sorts first.
    EXPECT_EQ(Lookup("452-0961"), Utf8(u8"愛知県 清須市春日|ｱｲﾁｹﾝ ｷﾖｽｼﾊﾙﾋ"));
    EXPECT_EQ(Lookup("999-9999"), Utf8(u8"外国 何とか市何とか|ｶﾞｲｺｸ ﾅﾝﾄｶｼﾅﾝﾄｶ"));
    EXPECT_EQ(ReadFileBytes(Yubin("todo.dat")),
              Z(u8"22") + Z(u8"4520961") + Z(u8"愛知県") + Z(u8"ｱｲﾁｹﾝ") + "\r\n");
}

// The national file continues a long town name on the next lines of the same code and city.
TEST_F(PostalImportTest, SplitTownNameIsJoinedIntoOneRow) {
    struct Case {
        const char* name;
        std::vector<CsvRow> rows;
        const char8_t* expected;
    };
    const Case cases[] = {
        {"reading continued",
         {{u8"0660005", u8"ﾎｯｶｲﾄﾞｳ", u8"ﾁﾄｾｼ", u8"ｷｮｳﾜ(88-2､271-10", u8"北海道", u8"千歳市",
           u8"協和（８８－２、２７１－１０"},
          {u8"0660005", u8"ﾎｯｶｲﾄﾞｳ", u8"ﾁﾄｾｼ", u8"､343-2", u8"北海道", u8"千歳市",
           u8"、３４３－２"},
          {u8"0660005", u8"ﾎｯｶｲﾄﾞｳ", u8"ﾁﾄｾｼ", u8"ﾊﾞﾝﾁ)", u8"北海道", u8"千歳市", u8"番地）"}},
         u8"北海道 千歳市協和（８８－２、２７１－１０、３４３－２番地）|ﾎｯｶｲﾄﾞｳ "
         u8"ﾁﾄｾｼｷｮｳﾜ(88-2､271-10､343-2ﾊﾞﾝﾁ)"},
        {"reading repeated",
         {{u8"0660005", u8"ﾎｯｶｲﾄﾞｳ", u8"ﾁﾄｾｼ", u8"ｷｮｳﾜ", u8"北海道", u8"千歳市",
           u8"協和（８８－２"},
          {u8"0660005", u8"ﾎｯｶｲﾄﾞｳ", u8"ﾁﾄｾｼ", u8"ｷｮｳﾜ", u8"北海道", u8"千歳市",
           u8"、３４３番地）"}},
         u8"北海道 千歳市協和（８８－２、３４３番地）|ﾎｯｶｲﾄﾞｳ ﾁﾄｾｼｷｮｳﾜ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Import(Csv(c.rows)), kPostalImportOk);
        EXPECT_EQ(Lookup("066-0005"), Utf8(c.expected));
        EXPECT_EQ(ReadFileBytes(Yubin("YubinS.idx")).substr(0, 4), Int32(1));
    }
}

TEST_F(PostalImportTest, LinesThatAreNotContinuationsStaySeparate) {
    ASSERT_EQ(Import(Csv({
                         // Closed parenthesis: the next line of the same code is a town of its own.
                         {u8"0600042", u8"ﾎｯｶｲﾄﾞｳ", u8"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", u8"ｵｵﾄﾞｵﾘﾆｼ(1-19ﾁｮｳﾒ)",
                          u8"北海道", u8"札幌市中央区", u8"大通西（１～１９丁目）"},
                         {u8"0600042", u8"ﾎｯｶｲﾄﾞｳ", u8"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", u8"ｵｵﾄﾞｵﾘﾋｶﾞｼ", u8"北海道",
                          u8"札幌市中央区", u8"大通東"},
                         // Open parenthesis but another code.
                         {u8"0600043", u8"ﾎｯｶｲﾄﾞｳ", u8"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", u8"ｱ(", u8"北海道",
                          u8"札幌市中央区", u8"亜（"},
                         {u8"0600044", u8"ﾎｯｶｲﾄﾞｳ", u8"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", u8"ｲ)", u8"北海道",
                          u8"札幌市中央区", u8"井）"},
                     }) +
                     SJ(u8"1,2,\"0600045\",ﾎ,ｻ,ｳ,北海道,札幌市中央区,") + std::string(150, 'A') +
                     SJ(u8"（\r\n1,2,0600045,ﾎ,ｻ,ｴ,北海道,札幌市中央区,") + std::string(150, 'B') +
                     SJ(u8"）\r\n")),
              kPostalImportOk);
    // The last two would make a town of more than 254 bytes: they stay two rows.
    EXPECT_EQ(ReadFileBytes(Yubin("YubinS.idx")).substr(0, 4), Int32(6));
}

TEST_F(PostalImportTest, PlaceholderTownsBecomeEmpty) {
    ASSERT_EQ(Import(Csv({
                  {u8"1000000", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", u8"東京都",
                   u8"千代田区", u8"以下に掲載がない場合"},
                  {u8"3060433", u8"ｲﾊﾞﾗｷｹﾝ", u8"ｻｼﾏｸﾞﾝｻｶｲﾏﾁ", u8"ｻｶｲﾏﾁﾉﾂｷﾞﾆﾊﾞﾝﾁｶﾞｸﾙﾊﾞｱｲ",
                   u8"茨城県", u8"猿島郡境町", u8"境町の次に番地がくる場合"},
                  // Names that merely hold the words are names.
                  {u8"1000003", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ﾃｽﾄ", u8"東京都", u8"千代田区",
                   u8"以下に掲載がない場合ビル"},
                  {u8"1000004", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ﾃｽﾄ", u8"東京都", u8"千代田区",
                   u8"丸の内の次に番地がくる場合"},
              })),
              kPostalImportOk);
    EXPECT_EQ(Lookup("100-0000"), Utf8(u8"東京都 千代田区|ﾄｳｷｮｳﾄ ﾁﾖﾀﾞｸ"));
    EXPECT_EQ(Lookup("306-0433"), Utf8(u8"茨城県 猿島郡境町|ｲﾊﾞﾗｷｹﾝ ｻｼﾏｸﾞﾝｻｶｲﾏﾁ"));
    EXPECT_EQ(Lookup("100-0003"),
              Utf8(u8"東京都 千代田区以下に掲載がない場合ビル|ﾄｳｷｮｳﾄ ﾁﾖﾀﾞｸﾃｽﾄ"));
    EXPECT_EQ(Lookup("100-0004"), Utf8(u8"東京都 千代田区丸の内の次に番地がくる場合|ﾄｳｷｮｳﾄ "
                                       u8"ﾁﾖﾀﾞｸﾃｽﾄ"));
    const std::string tyo7 = ReadFileBytes(Yubin("tyo7.dat"));
    EXPECT_EQ(tyo7, Z(u8"3060433") + Z(u8"") + Z(u8""));
}

TEST_F(PostalImportTest, EmptyLineEndsTheReading) {
    std::vector<CsvRow> rows = TwoPrefectures();
    const std::string csv = CsvLine(rows[0]) + CsvLine(rows[1]) + "\r\n" + CsvLine(rows[2]);
    ASSERT_EQ(Import(csv), kPostalImportOk);
    EXPECT_EQ(ReadFileBytes(Yubin("YubinS.idx")).substr(0, 4), Int32(2));
    EXPECT_EQ(Lookup("530-0001"), "");
    EXPECT_NE(Lookup("100-0001"), "");
}

TEST_F(PostalImportTest, LfAloneAndBytesAfterTheLastCrAreNotLines) {
    std::vector<CsvRow> rows = TwoPrefectures();
    std::string second = CsvLine(rows[1]);
    second.resize(second.size() - 2);  // no CR LF at the end: not used
    // LF bytes are skipped wherever they stand, also inside a field.
    std::string first = CsvLine(rows[0]);
    first.insert(20, "\n");
    ASSERT_EQ(Import(first + second), kPostalImportOk);
    EXPECT_EQ(ReadFileBytes(Yubin("YubinS.idx")).substr(0, 4), Int32(1));
    EXPECT_NE(Lookup("160-0022"), "");
}

// Each refusal leaves the earlier set as it was and tells why.
TEST_F(PostalImportTest, RefusedFilesLeaveTheEarlierSet) {
    ASSERT_EQ(Import(Csv(TwoPrefectures())), kPostalImportOk);
    const std::string before = ReadFileBytes(Yubin("YubinS.dat"));

    std::string tooManyRows;
    for (int i = 0; i <= CMyPostalImport::kMaxRows; ++i) tooManyRows += "1,2,1000001,3\r";
    const std::string longField =
        CsvLine(TwoPrefectures()[0]) + "1,2,1000001," + std::string(255, 'A') + "\r\n";
    const std::string longLine = CsvLine(TwoPrefectures()[0]) + "1,2,1000001,3," +
                                 std::string(250, 'A') + "," + std::string(250, 'B') + "\r\n";
    struct Case {
        const char* name;
        std::string csv;
        int result;
        const char8_t* message;
    } cases[] = {
        {"empty file", "", kPostalImportNoData, u8"データがありません。"},
        {"first line empty", "\r\n" + Csv(TwoPrefectures()), kPostalImportNoData,
         u8"データがありません。"},
        {"code of 6 digits", "1,2,123456,3\r\n", kPostalImportBadData,
         u8"郵便番号データが不正です。"},
        {"field of 255 bytes", longField, kPostalImportLineTooLong,
         u8"郵便番号データの2行目が長すぎるため、インポートできません。"},
        {"line of 512 bytes or more", longLine, kPostalImportLineTooLong,
         u8"郵便番号データの2行目が長すぎるため、インポートできません。"},
        {"150001 rows", tooManyRows, kPostalImportTooManyRows,
         u8"郵便番号データが150000件を超えているため、インポートできません。"},
        {"a UTF-8 file", Utf8(u8"13101,\"100  \",\"1000001\",\"ﾄｳｷｮｳﾄ\"\r\n"), kPostalImportNotSjis,
         u8"郵便番号データの1行目に使用出来ない文字があるため、インポートできません。"},
        {"a byte no character starts with", Csv(TwoPrefectures()) + "1,2,1000001,\x80\r\n",
         kPostalImportNotSjis,
         u8"郵便番号データの8行目に使用出来ない文字があるため、インポートできません。"},
        {"a NUL", CsvLine(TwoPrefectures()[0]) + std::string("1,2,1000001,\0\r\n", 16),
         kPostalImportNotSjis,
         u8"郵便番号データの2行目に使用出来ない文字があるため、インポートできません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Import(c.csv), c.result);
        EXPECT_EQ(lastMessage, Utf8(c.message));
        EXPECT_EQ(ReadFileBytes(Yubin("YubinS.dat")), before);
    }

    CMyPostalImport import;
    EXPECT_EQ(import.Run(dir.File("missing.csv"), Data()), kPostalImportNotFound);
    EXPECT_EQ(U8(import.Message(kPostalImportNotFound)),
              Utf8(u8"郵便番号データが見つかりません。\n") + dir.File("missing.csv"));
    EXPECT_EQ(import.Run(dir.path(), Data()), kPostalImportNotFound);
    EXPECT_TRUE(messages.recorder.boxes.empty());
}

// Quotes are dropped wherever they stand and commas split even inside them: a line quoted
// whole per field and one quoted any other way give the same row, and a field's length is
// what stays of it.
TEST_F(PostalImportTest, EveryQuotingGivesTheSameRow) {
    const std::vector<std::string> want = {"1000001", "P", "C", "T", "X", "Y", "Z"};
    const char* lines[] = {
        "1,\"2\",\"1000001\",\"P\",\"C\",\"T\",\"X\",\"Y\",\"Z\",0,0",
        "1,2,1000001,P,C,T,X,Y,Z,\"a,b\"",
        "1,2,1000001,\"P\"\",C,T,X,\"\"Y,Z",
        "1,2,10000\"01,P,C\",T,X,Y,Z",
        "\n1,2,1000001,P,C,T,X,Y,Z",
        "1,2,1000001,P,C,T,X\n,Y,Z",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        CMyPostalImport import;
        ASSERT_EQ(import.Load(WriteCsv(std::string(line) + "\r\n")), kPostalImportOk);
        EXPECT_EQ(import.RowFields(0), want);
    }
    // 255 bytes are one too many, quoted or not, and the quotes do not count.
    const std::string big(255, 'T');
    for (const std::string& town :
         {"\"" + big + "\"", big, "\"" + big.substr(0, 100) + "\"\"" + big.substr(100) + "\""}) {
        CMyPostalImport import;
        EXPECT_EQ(import.Load(WriteCsv("1,2,1000001,P,C," + town + ",X,Y,Z\r\n")),
                  kPostalImportLineTooLong);
        EXPECT_EQ(import.Load(WriteCsv("1,2,1000001,P,C," + town.substr(1) + ",X,Y,Z\r\n")),
                  town.size() == 255 ? kPostalImportOk : kPostalImportLineTooLong);
    }
}

TEST_F(PostalImportTest, FieldsAndLinesAtTheirLimitsAreTaken) {
    // 254-byte town, 511-byte line.
    const std::string town(254, 'T');
    std::string line = "1,2,1000001,P,C," + std::string(200, 'R') + ",X,Y," + town + ",";
    line += std::string(CMyPostalImport::kMaxLine - line.size(), '9');
    ASSERT_EQ(line.size(), 511u);
    ASSERT_EQ(Import(line + "\r\n"), kPostalImportOk);
    EXPECT_EQ(ReadFileBytes(Yubin("tyo0.dat")), "");  // "X" is no prefecture
    const std::string dat = ReadFileBytes(Yubin("YubinS.dat"));
    EXPECT_NE(dat.find("X Y" + town + std::string(1, '\0')), std::string::npos);
}

// A full disk or a failed rename at any point: failure is reported and the earlier set stays.
TEST_F(PostalImportTest, WriteFailureKeepsTheEarlierSetUsable) {
    // Bytes the full set takes, so the disk can run full at its start, middle and very end.
    ASSERT_EQ(Import(Csv(TwoPrefectures())), kPostalImportOk);
    int64_t total = 0;
    for (const auto& e : std::filesystem::directory_iterator(Data() + "yubin"))
        total += static_cast<int64_t>(e.file_size());
    ASSERT_EQ(Import(Csv({TwoPrefectures()[1]})), kPostalImportOk);
    const std::string csv = WriteCsv(Csv(TwoPrefectures()), "new.csv");
    for (int64_t budget : {int64_t{0}, total / 3, total - 1}) {
        SCOPED_TRACE(budget);
        ScopedFaultyFileSystem faulty;
        faulty.fs.writeBudget = budget;
        CMyPostalImport import;
        const int result = import.Run(csv, Data());
        EXPECT_EQ(result, kPostalImportWriteFailed);
        EXPECT_EQ(U8(import.Message(result)), Utf8(u8"郵便データ作成に失敗しました。"));
    }
    // A set whose files or folder entries cannot be made lasting is not swapped in either.
    for (const auto fail : {&FaultyFileSystem::failRename, &FaultyFileSystem::failSync,
                            &FaultyFileSystem::failSyncDirectory}) {
        ScopedFaultyFileSystem faulty;
        faulty.fs.*fail = true;
        CMyPostalImport import;
        EXPECT_EQ(import.Run(csv, Data()), kPostalImportWriteFailed);
    }
    EXPECT_EQ(Lookup("100-0001"), Utf8(u8"東京都 千代田区千代田|ﾄｳｷｮｳﾄ ﾁﾖﾀﾞｸﾁﾖﾀﾞ"));
    EXPECT_EQ(Lookup("160-0022"), "");
    EXPECT_FALSE(std::filesystem::exists(Data() + "yubin.new"));
    EXPECT_FALSE(std::filesystem::exists(Data() + "yubin.old"));
    // With room again the new set replaces the old one.
    CMyPostalImport import;
    EXPECT_EQ(import.Run(csv, Data()), kPostalImportOk);
    EXPECT_NE(Lookup("160-0022"), "");
}

// A truncated download or one prefecture's file must not replace the whole country unasked.
TEST_F(PostalImportTest, ShrunkenSetIsAskedAboutBeforeItReplacesTheInstalledOne) {
    const std::vector<CsvRow> all = TwoPrefectures();
    ASSERT_EQ(Import(Csv(all)), kPostalImportOk);
    EXPECT_EQ(question, "") << "nothing installed before";
    const std::vector<CsvRow> six(all.begin(), all.begin() + 6);  // 6 of 7 rows: 86 %

    EXPECT_EQ(Import(Csv(six), false), kPostalImportDeclined);
    EXPECT_EQ(question,
              Utf8(u8"現在の郵便番号データ（7件）より少ない 6件のデータです。置き換えますか？"));
    EXPECT_NE(Lookup("542-0081"), "") << "the installed set stays";
    CMyPostalImport unasked;
    EXPECT_EQ(unasked.Run(WriteCsv(Csv(six)), Data()), kPostalImportDeclined)
        << "without anyone to ask, the set is kept";

    EXPECT_EQ(Import(Csv(six), true), kPostalImportOk);
    EXPECT_EQ(Lookup("542-0081"), "");
    EXPECT_EQ(CMyPostalImport::InstalledRowCount(Data()), 6);
    // 6 of 6, and a growing set, replace without a question.
    EXPECT_EQ(Import(Csv(six), false), kPostalImportOk);
    EXPECT_EQ(Import(Csv(all), false), kPostalImportOk);
    EXPECT_EQ(question, "");
}

// The import killed at each step of its swap of the folders: a lookup answers every time,
// and the next import completes the swap.
TEST_F(PostalImportTest, KillBetweenTheRenamesLeavesLookupsAnswering) {
    const std::vector<CsvRow> all = TwoPrefectures();
    const std::string fresh = WriteCsv(
        Csv({all[0], all[1], all[2], all[3], all[4], all[5], all[6], all[6]}), "fresh.csv");
    struct Case {
        const char* name;
        bool canExchange;
        int killedAfter;  // renames and exchanges done when the process dies
    } cases[] = {
        {"exchanged, earlier set not yet removed", true, 1},
        {"no exchange: yubin moved aside, new set not yet in place", false, 1},
        {"no exchange: new set in place, yubin.old not yet removed", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Data());
        ASSERT_EQ(Import(Csv(all)), kPostalImportOk);
        {
            ScopedFaultyFileSystem faulty;
            faulty.fs.failExchange = !c.canExchange;
            faulty.fs.stopAfterRenames = c.killedAfter;
            CMyPostalImport import;
            import.Run(fresh, Data());
        }
        EXPECT_EQ(Lookup("100-0001"), Utf8(u8"東京都 千代田区千代田|ﾄｳｷｮｳﾄ ﾁﾖﾀﾞｸﾁﾖﾀﾞ"));
        CMyPostal chosen(Data(), dir.path() + "/program/");
        chosen.SelectPostalFolder();
        EXPECT_NE(chosen.FindPostalCode("530-0001"), nullptr);

        CMyPostalImport again;
        EXPECT_EQ(again.Run(fresh, Data()), kPostalImportOk);
        EXPECT_EQ(CMyPostalImport::InstalledRowCount(Data()), 8);
        EXPECT_FALSE(std::filesystem::exists(Data() + "yubin.old"));
        EXPECT_FALSE(std::filesystem::exists(Data() + "yubin.new"));
    }
    // A "yubin.old" that is not whole is not read in place of the missing set.
    std::filesystem::rename(Data() + "yubin", Data() + "yubin.old");
    std::filesystem::remove(Data() + "yubin.old/todo.dat");
    EXPECT_EQ(Lookup("100-0001"), "");
}

TEST_F(PostalImportTest, PathOfTheWindowIsResolved) {
    const std::string docs = dir.path() + "/docs";
    std::filesystem::create_directories(docs);
    WriteFileBytes(docs + "/lower.csv", "");
    struct Case {
        std::string text;
        std::string path;
    } cases[] = {
        {"KEN_ALL", docs + "/KEN_ALL.CSV"}, {"lower", docs + "/lower.csv"},
        {"ken.txt", docs + "/ken.txt"},     {"/x/y/KEN_ALL", "/x/y/KEN_ALL.CSV"},
        {"/x.d/y", "/x.d/y.CSV"},           {"/x/y.csv", "/x/y.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMyPostalImport::ResolvePath(c.text, docs), c.path) << c.text;
}

}  // namespace
