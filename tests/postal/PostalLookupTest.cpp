// Lookups from code to address, and the choice between the program's and the data folder's
// postal files.
#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "CMyPostal.h"
#include "CMyPostalAreas.h"
#include "CMyPostalImport.h"
#include "Messages.h"
#include "PostalFixtures.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

// The four bytes are copied as the machine holds them, so the result can be spliced into the image
// of an index or data file, for example in front of goodIdx.substr(4) to replace only the count.
std::string Int32(int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// Each test gets its own temporary folders with a freshly imported set under data/yubin. The
// lookups go through one CMyPostal that is already turned to that folder, so a test can change the
// files on disk and then ask the same object again.
class PostalLookupTest : public ::testing::Test {
  protected:
    // The program's yubin folder is made but left empty, so a code can only be found through the
    // data folder. The import has to come before UseDataPostalFolder() and is asserted, because
    // without its files the lookups below would all come out as misses.
    void SetUp() override {
        std::filesystem::create_directories(data + "yubin");
        std::filesystem::create_directories(program + "yubin");
        const std::string csv = dir.File("ken.csv");
        WriteFileBytes(csv, Csv(TwoPrefectures()));
        CMyPostalImport import;
        ASSERT_EQ(import.Run(csv, data), kPostalImportOk);
        postal.UseDataPostalFolder();
    }
    // "-" stands for a code that was not found. It differs from the empty string, which
    // ReadPostalAddress gives for a record it cannot read, so the two outcomes stay apart in a
    // comparison.
    std::string Address(const std::string& text) {
        const PostalIndexEntry* e = postal.FindPostalCode(text);
        return e ? U8(postal.ReadPostalAddress(e->offset)) : "-";
    }

    // The declaration order matters: data and program are built from dir, and postal from both.
    // Destruction runs the other way, so postal goes before the temporary folder does.
    TempDir dir;
    ScopedMessageRecorder messages;
    std::string data = dir.path() + "/data/";
    std::string program = dir.path() + "/program/";
    CMyPostal postal{data, program};
};

TEST_F(PostalLookupTest, OnlyThreeDigitsHyphenFourDigitsFindACode) {
    const struct {
        const char* text;
        const char8_t* address;
    } cases[] = {
        {"100-0001", u8"東京都 千代田区千代田"},
        {"160-0023", u8"東京都 新宿区西新宿"},
        {"1000001", u8"-"},    // no hyphen
        {"100-000", u8"-"},    // a prefix
        {"100-", u8"-"},       //
        {"100", u8"-"},        // 3 bytes or fewer
        {"", u8"-"},           //
        {"100-00011", u8"-"},  // more than 8 bytes
        {"100-0003", u8"-"},   // not in the file
        {"999-9999", u8"-"},   // after the last entry
        {"000-0000", u8"-"},   // before the first
    };
    for (const auto& c : cases) EXPECT_EQ(Address(c.text), Utf8(c.address)) << c.text;
    const PostalIndexEntry* e = postal.FindPostalCode("530-0001");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->code, "5300001");
    EXPECT_EQ(e->offset, 0);  // Osaka sorts first in YubinS.dat
    // The reading belongs to the record read last, so this call is made for its effect on
    // PostalAddressReading() and its own result is dropped.
    postal.ReadPostalAddress(e->offset);
    EXPECT_EQ(U8(postal.PostalAddressReading()), Utf8(u8"ｵｵｻｶﾌ ｵｵｻｶｼｷﾀｸｳﾒﾀﾞ"));
}

// Every row of a code, not the first one alone; one row for a code of one town.
TEST(PostalLookupAll, ACodeOfSeveralTownsGivesEachOfThem) {
    TempDir dir;
    const std::string data = dir.path() + "/data/";
    std::filesystem::create_directories(data + "yubin");
    std::vector<CsvRow> rows = TwoPrefectures();
    // The shared codes are added to the ordinary rows, so the same index holds codes with one row
    // and codes with several.
    for (const CsvRow& r : SharedCodes()) rows.push_back(r);
    WriteFileBytes(dir.File("ken.csv"), Csv(rows));
    ASSERT_EQ(CMyPostalImport().Run(dir.File("ken.csv"), data), kPostalImportOk);
    CMyPostal postal(data, dir.path() + "/program/");
    postal.UseDataPostalFolder();
    // Turns each row into "prefecture|city and town" and sorts the strings, so the checks do not
    // depend on the order in which LookupAll returns the rows. The code of each row must come back
    // with its hyphen, just as it was asked for.
    auto towns = [&](const char* code) {
        std::vector<std::string> out;
        for (const PostalAddress& a : postal.LookupAll(code)) {
            EXPECT_EQ(a.code, code);
            out.push_back(U8(a.prefecture) + "|" + U8(a.cityAndTown));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(towns("929-1406"), (std::vector<std::string>{Utf8(u8"石川県|羽咋郡宝達志水町下石"),
                                                           Utf8(u8"石川県|羽咋郡宝達志水町散田"),
                                                           Utf8(u8"石川県|羽咋郡宝達志水町石坂")}));
    EXPECT_EQ(towns("004-0000"), (std::vector<std::string>{Utf8(u8"北海道|札幌市厚別区"),
                                                           Utf8(u8"北海道|札幌市清田区")}));
    EXPECT_EQ(towns("929-1405"), std::vector<std::string>{Utf8(u8"石川県|羽咋郡宝達志水町今浜")});
    // An unknown code gives an empty list, not a row with empty fields.
    EXPECT_TRUE(towns("929-1407").empty());
    const std::vector<PostalAddress> one = postal.LookupAll("100-0001");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(U8(one[0].address), Utf8(u8"東京都 千代田区千代田"));
    EXPECT_EQ(U8(one[0].reading), Utf8(u8"ﾄｳｷｮｳﾄ ﾁﾖﾀﾞｸﾁﾖﾀﾞ"));
}

TEST_F(PostalLookupTest, DamagedOrMissingFilesGiveNothing) {
    const std::string idx = data + "yubin/YubinS.idx";
    const std::string dat = data + "yubin/YubinS.dat";
    // Both good images are read before anything is overwritten, since the damaged versions are cut
    // from them or measured against them.
    const std::string goodIdx = ReadFileBytes(idx);
    const std::string goodDat = ReadFileBytes(dat);

    // These are the two nearest offsets outside the file: one before its start, and its size,
    // which is one past the last byte.
    EXPECT_STREQ(postal.ReadPostalAddress(-1), "");
    EXPECT_STREQ(postal.ReadPostalAddress(static_cast<int32_t>(goodDat.size())), "");
    EXPECT_STREQ(postal.ReadPostalAddress(3), "");  // inside a record: a nonsense length

    // An index is a 4-byte count followed by 12-byte entries. Cutting at 30 bytes therefore leaves
    // the count, two whole entries (4 + 24 = 28) and 2 bytes of a third, while cutting at 2 leaves
    // half of the count.
    const struct {
        const char* name;
        std::string idx;
    } indexes[] = {
        {"count beyond the entries", Int32(1000) + goodIdx.substr(4)},
        {"negative count", Int32(-5) + goodIdx.substr(4)},
        {"cut inside an entry", goodIdx.substr(0, 30)},
        {"header only", goodIdx.substr(0, 2)},
    };
    for (const auto& c : indexes) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(idx, c.idx);
        postal.UseDataPostalFolder();  // drops the open files
        // A code above all entries drives the search towards the end that the count claims, where
        // a wrong count would lead past the data. The second lookup only has to return; its result
        // is not checked, because it may depend on what the damage left.
        EXPECT_EQ(Address("999-9999"), "-");
        (void)postal.FindPostalCode("160-0022");
    }
    // A record longer than the address buffer gives the empty string.
    std::string big = Int32(8 + 600) + Int32(8 + 300) + std::string(599, 'A') + '\0';
    // The first number is the length of the whole record: 608 bytes, made of two 4-byte numbers
    // and 600 bytes of text with the closing NUL.
    WriteFileBytes(dat, big);
    postal.UseDataPostalFolder();
    EXPECT_STREQ(postal.ReadPostalAddress(0), "");
    // A record without its NULs still ends inside the buffer.
    WriteFileBytes(dat, Int32(8 + 20) + Int32(12) + std::string(20, 'B'));
    // Here the record is 28 bytes long, 8 of numbers and 20 of text. With no NUL to end the
    // address, the text runs to the end of the record and the reading stays empty.
    postal.UseDataPostalFolder();
    EXPECT_EQ(std::string(postal.ReadPostalAddress(0)), std::string(20, 'B'));
    EXPECT_STREQ(postal.PostalAddressReading(), "");

    std::filesystem::remove_all(data + "yubin");
    // Asking for the folder again drops the open files. Without this the lookups could go on
    // reading the removed files through handles that are still open.
    postal.UseDataPostalFolder();
    EXPECT_EQ(postal.FindPostalCode("100-0001"), nullptr);
    EXPECT_STREQ(postal.ReadPostalAddress(0), "");
    // None of the damage above may raise a message box; the caller learns of it from the null
    // pointer or the empty string alone.
    EXPECT_TRUE(messages.recorder.boxes.empty());
}

// Many codes with duplicates: the search in place finds the first entry of every code.
TEST_F(PostalLookupTest, SearchFindsEveryCodeOfALargeIndex) {
    // The fixed seed gives the same codes in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<CsvRow> rows;
    std::vector<std::string> codes;
    std::vector<std::u8string> keep;
    for (int i = 0; i < 3000; ++i) {
        char code[8];
        // Numbers below 2000000 are padded to seven digits, so 1234 becomes "0001234" and leading
        // zeros are covered too. The buffer holds the seven digits and the NUL.
        std::snprintf(code, sizeof code, "%07u", static_cast<unsigned>(rng() % 2000000));
        codes.push_back(code);
        // Every tenth code goes in twice, which makes 3300 rows from 3000 draws; the draws may
        // repeat a code by chance as well.
        if (i % 10 == 0) codes.push_back(code);  // duplicates
    }
    // The rows are built from pointers into these strings, so keep is filled completely first and
    // then left unchanged until Csv(rows) has run.
    keep.reserve(codes.size());
    for (const auto& c : codes) keep.emplace_back(c.begin(), c.end());
    for (const auto& c : keep)
        rows.push_back(
            {c.c_str(), u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ﾁﾖﾀﾞ", u8"東京都", u8"千代田区", u8"千代田"});
    const std::string csv = dir.File("big.csv");
    WriteFileBytes(csv, Csv(rows));
    CMyPostalImport import;
    ASSERT_EQ(import.Run(csv, data), kPostalImportOk);
    postal.UseDataPostalFolder();

    const std::string idx = ReadFileBytes(data + "yubin/YubinS.idx");
    std::map<std::string, int32_t> first;
    // Reads the index independently of CMyPostal. Each entry has seven digits and a NUL in 8
    // bytes, then the 4-byte offset at position 8. emplace leaves an existing key alone, so a
    // repeated code keeps the offset of its first entry, which is the one the search must return.
    for (size_t i = 4; i + 12 <= idx.size(); i += 12) {
        int32_t off = 0;
        std::memcpy(&off, &idx[i + 8], 4);
        first.emplace(std::string(idx.c_str() + i), off);
    }
    for (const auto& [code, off] : first) {
        const std::string text = code.substr(0, 3) + "-" + code.substr(3);
        const PostalIndexEntry* e = postal.FindPostalCode(text);
        ASSERT_NE(e, nullptr) << text;
        ASSERT_EQ(e->offset, off) << text;
    }
    // At most 3000 of the ten million possible codes are in the index, so this loop chiefly tries
    // misses. The map decides what is expected, which keeps a chance hit from failing the test.
    for (int i = 0; i < 2000; ++i) {
        char code[9];
        std::snprintf(code, sizeof code, "%03u-%04u", static_cast<unsigned>(rng() % 1000),
                      static_cast<unsigned>(rng() % 10000));
        // Leaves out the hyphen at position 3 to get the key of the map: "012-3456" becomes
        // "0123456".
        std::string digits = std::string(code, 3) + std::string(code + 4);
        EXPECT_EQ(postal.FindPostalCode(code) != nullptr, first.count(digits) == 1) << code;
    }
}

// Files copied over the open ones (same inode, other size) are searched as they are now.
TEST_F(PostalLookupTest, IndexCopiedOverTheOpenOneIsFollowed) {
    // This lookup makes postal open the files, so the copy below lands on files already in use.
    ASSERT_NE(postal.FindPostalCode("100-0001"), nullptr);
    const std::string csv = dir.File("other.csv");
    WriteFileBytes(csv, Csv({TwoPrefectures()[2], TwoPrefectures()[6]}));
    CMyPostalImport import;
    // The second set is imported into a folder of its own and copied over by hand.
    // UseDataPostalFolder() is not called afterwards, so postal has to notice the change by
    // itself.
    ASSERT_EQ(import.Run(csv, dir.path() + "/other/"), kPostalImportOk);
    for (const char* name : {"YubinS.idx", "YubinS.dat"})
        WriteFileBytes(data + "yubin/" + name, ReadFileBytes(dir.path() + "/other/yubin/" + name));
    EXPECT_EQ(postal.FindPostalCode("100-0001"), nullptr);
    EXPECT_EQ(Address("542-0081"), Utf8(u8"大阪府 大阪市中央区南船場"));
}

TEST_F(PostalLookupTest, FolderIsChosenByTheAgeOfYubinS) {
    const std::string dataFile = data + "yubin/YubinS.dat";
    const std::string programFile = program + "yubin/YubinS.dat";
    // ASSERT_EQ leaves a function by a plain return, so this lambda must return nothing, and a
    // failure ends the lambda but not the test.
    auto setTime = [](const std::string& path, time_t t) {
        utimbuf times{t, t};
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    };
    struct Case {
        const char* name;
        bool dataFile;
        bool programFile;
        time_t dataTime;
        time_t programTime;
        bool useData;
    } cases[] = {
        {"data newer", true, true, 2000, 1000, true},
        {"equal times keep the program folder", true, true, 1000, 1000, false},
        {"program newer", true, true, 1000, 2000, false},
        {"only the data folder", true, false, 1000, 0, true},
        {"only the program folder", false, true, 0, 1000, false},
        {"none", false, false, 0, 0, false},
    };
    // The bytes are kept in memory because the loop deletes the file they come from. Both folders
    // get the same content, so only existence and time can decide.
    const std::string bytes = ReadFileBytes(dataFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dataFile);
        std::filesystem::remove(programFile);
        if (c.dataFile) {
            WriteFileBytes(dataFile, bytes);
            setTime(dataFile, c.dataTime);
        }
        if (c.programFile) {
            WriteFileBytes(programFile, bytes);
            setTime(programFile, c.programTime);
        }
        // Each case starts on the data folder, so where the program folder is expected,
        // SelectPostalFolder() itself must have switched to it.
        postal.UseDataPostalFolder();
        postal.SelectPostalFolder();
        EXPECT_EQ(postal.UsesDataFolder(), c.useData);
        EXPECT_EQ(postal.PostalFilePath("YubinS.dat"), c.useData ? dataFile : programFile);
    }
    // One folder for both (portable use): the program folder's.
    WriteFileBytes(dataFile, bytes);
    CMyPostal same(data, data);
    same.UseDataPostalFolder();
    same.SelectPostalFolder();
    EXPECT_FALSE(same.UsesDataFolder());
}

TEST_F(PostalLookupTest, PostalFilePathRefusesTooLongPaths) {
    EXPECT_EQ(postal.PostalFilePath(""), data + "yubin");
    EXPECT_EQ(postal.TakeWarning(), "");
    // The folder has 242 characters, and "yubin/YubinS.idx" brings the path to 258, which is
    // refused. The bare file name is given instead, and when the name alone is too long, as with
    // 300 characters, the result is empty.
    CMyPostal deep("/" + std::string(240, 'd') + "/", program);
    deep.UseDataPostalFolder();
    EXPECT_EQ(deep.PostalFilePath("YubinS.idx"), "YubinS.idx");
    EXPECT_EQ(deep.PostalFilePath(std::string(300, 'n')), "");
    // A lookup builds paths too; the caller hears of them once.
    EXPECT_EQ(deep.FindPostalCode("100-0001"), nullptr);
    // Several refused paths leave one warning, and taking it clears it.
    EXPECT_EQ(ToUtf8(deep.TakeWarning()), Utf8(u8"ファイル名が長すぎます。"));
    EXPECT_EQ(deep.TakeWarning(), "");
    EXPECT_TRUE(messages.recorder.boxes.empty()) << "the caller shows it";
}

}  // namespace

// The towns of a code that stands for several: each row's town reading alone (the city's part
// before the space left out) decides the kana row, and each town keeps its row's index.
TEST(PostalChoiceTowns, KanaRowOfTheTownAloneAndTheRowEachTownCameFrom) {
    const auto row = [](const char8_t* town, const char8_t* reading) {
        PostalAddress a;
        a.code = "929-1406";
        a.cityAndTown = SJ(town);
        a.reading = SJ(reading);
        return a;
    };
    const std::vector<PostalAddress> rows = {
        row(u8"羽咋郡宝達志水町石坂", u8"ﾊｸｲｸﾞﾝﾎｳﾀﾞﾂｼﾐｽﾞﾁｮｳ ｲｼｻﾞｶ"),
        row(u8"羽咋郡宝達志水町下石", u8"ﾊｸｲｸﾞﾝﾎｳﾀﾞﾂｼﾐｽﾞﾁｮｳ ｼﾀｲｼ"),
        row(u8"羽咋郡宝達志水町散田", u8"ﾊｸｲｸﾞﾝﾎｳﾀﾞﾂｼﾐｽﾞﾁｮｳ ｻﾝﾀﾞ"),
        row(u8"散田", u8"ｻﾝﾀﾞ"),  // a reading without the city's part
    };
    // Row 0 lets every town through, 1 is the ｱ row and 3 the ｻ row. Three of the readings begin
    // with ﾊ in the city's part, so row 6, the ﾊ row, would find them if that part counted; it has
    // to come out empty.
    const struct {
        int kanaRow;
        std::vector<int> rowOf;
    } cases[] = {{0, {0, 1, 2, 3}}, {1, {0}}, {3, {1, 2, 3}}, {6, {}}};
    for (const auto& c : cases) {
        std::vector<CMyPostalAreas::Town> towns;
        std::vector<int> rowOf = {9};  // what was there before is replaced
        CMyPostalAreas::ChoiceTowns(rows, c.kanaRow, towns, rowOf);
        EXPECT_EQ(rowOf, c.rowOf) << c.kanaRow;
        // The loop below indexes c.rowOf by the position of the town, so the sizes must agree
        // before it runs.
        ASSERT_EQ(towns.size(), c.rowOf.size());
        for (size_t i = 0; i < towns.size(); ++i) {
            const PostalAddress& from = rows[static_cast<size_t>(c.rowOf[i])];
            EXPECT_EQ(towns[i].code, "929-1406");
            EXPECT_EQ(towns[i].name, from.cityAndTown);
            // The expected reading is what follows the space. Without a space find() gives npos,
            // and npos + 1 wraps to 0, so the whole reading is expected, as for the last row.
            EXPECT_EQ(towns[i].reading, from.reading.substr(from.reading.find(' ') + 1));
        }
    }
}
