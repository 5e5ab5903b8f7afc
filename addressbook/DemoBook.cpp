/*
 * Fills an empty address book with one sender and 36 made-up contacts. MakeDemoBook first makes
 * sure that no existing records are at stake, then settles the field list, merges the category
 * names, lets AddDemoRecords create the records and saves the book last. The contacts come from
 * small tables walked with remainders of the loop index, so apart from the entry dates each run
 * produces the same people. Table texts are UTF-8 and pass through Sjis before they are stored.
 */
#include "DemoBook.h"

#include <cstdio>

#include "AddressBookFields.h"
#include "Clock.h"
#include "Sjis.h"

namespace {

// The kana are half-width, the form in which the kana index states its bounds.
struct Person {
    const char8_t* surname;
    const char8_t* surnameKana;
};
struct Given {
    const char8_t* name;
    const char8_t* kana;
    const char8_t* sex;
};
struct Place {
    const char8_t* zip;
    const char8_t* prefecture;
    const char8_t* city;
    const char8_t* phone;  // area code
};

// Two surnames for every row of the kana index, so every button shows someone.
const Person kSurnames[] = {
    {u8"青木", u8"ｱｵｷ"},  {u8"石田", u8"ｲｼﾀﾞ"}, {u8"加藤", u8"ｶﾄｳ"},   {u8"木村", u8"ｷﾑﾗ"},
    {u8"佐藤", u8"ｻﾄｳ"},  {u8"鈴木", u8"ｽｽﾞｷ"}, {u8"田中", u8"ﾀﾅｶ"},   {u8"土屋", u8"ﾂﾁﾔ"},
    {u8"中村", u8"ﾅｶﾑﾗ"}, {u8"西田", u8"ﾆｼﾀﾞ"}, {u8"橋本", u8"ﾊｼﾓﾄ"},  {u8"藤井", u8"ﾌｼﾞｲ"},
    {u8"松本", u8"ﾏﾂﾓﾄ"}, {u8"森", u8"ﾓﾘ"},     {u8"山田", u8"ﾔﾏﾀﾞ"},  {u8"吉田", u8"ﾖｼﾀﾞ"},
    {u8"力石", u8"ﾘｷｲｼ"}, {u8"六角", u8"ﾛｯｶｸ"}, {u8"渡辺", u8"ﾜﾀﾅﾍﾞ"}, {u8"和田", u8"ﾜﾀﾞ"},
};

// Ten entries, a number that shares no factor with the step of 3 in AddDemoRecords, so ten
// contacts in a row get ten different names.
const Given kGivenNames[] = {
    {u8"一郎", u8"ｲﾁﾛｳ", u8"男"},  {u8"花子", u8"ﾊﾅｺ", u8"女"}, {u8"健太", u8"ｹﾝﾀ", u8"男"},
    {u8"美咲", u8"ﾐｻｷ", u8"女"},   {u8"翔", u8"ｼｮｳ", u8"男"},   {u8"陽子", u8"ﾖｳｺ", u8"女"},
    {u8"大輔", u8"ﾀﾞｲｽｹ", u8"男"}, {u8"由美", u8"ﾕﾐ", u8"女"},  {u8"誠", u8"ﾏｺﾄ", u8"男"},
    {u8"恵", u8"ﾒｸﾞﾐ", u8"女"},
};

// Each row belongs together: AddDemoRecords takes postal code, prefecture, city and area code from
// the same entry, so address and phone number agree.
const Place kPlaces[] = {
    {u8"100-0005", u8"東京都", u8"千代田区丸の内", u8"03"},
    {u8"530-0001", u8"大阪府", u8"大阪市北区梅田", u8"06"},
    {u8"460-0008", u8"愛知県", u8"名古屋市中区栄", u8"052"},
    {u8"060-0001", u8"北海道", u8"札幌市中央区北一条西", u8"011"},
    {u8"812-0011", u8"福岡県", u8"福岡市博多区博多駅前", u8"092"},
    {u8"980-0021", u8"宮城県", u8"仙台市青葉区中央", u8"022"},
    {u8"600-8216", u8"京都府", u8"京都市下京区東塩小路町", u8"075"},
    {u8"220-0011", u8"神奈川県", u8"横浜市西区高島", u8"045"},
    {u8"730-0011", u8"広島県", u8"広島市中区基町", u8"082"},
    {u8"900-0015", u8"沖縄県", u8"那覇市久茂地", u8"098"},
};

// AddDemoRecords picks from these two lists with i % 4 and i % 5, so a change in their length must
// be carried over there.
const char8_t* const kMajor[] = {u8"友人", u8"家族・親戚", u8"仕事", u8"趣味"};
const char8_t* const kMinor[] = {u8"学生時代", u8"近所", u8"取引先", u8"同僚", u8"サークル"};
const char8_t* const kDigits[] = {u8"０", u8"１", u8"２", u8"３", u8"４",
                                  u8"５", u8"６", u8"７", u8"８", u8"９"};

// A number in full-width digits, as addresses are usually written.
std::string Wide(int n) {
    const std::string digits = std::to_string(n);
    std::string out;
    // Works for n of 0 and above, as a minus sign has no entry in kDigits; 12 becomes "１２".
    for (char c : digits) out += Sjis(kDigits[c - '0']);
    return out;
}

// Stores value as given, so Japanese text must already be Shift-JIS; plain ASCII such as "1" or a
// date needs no conversion.
void Put(CMyDB& db, BookField field, const std::string& value) {
    db.SetValueByName(FieldName(field), value);
}

// Adds names missing from a category list file, keeping the names and order already there.
bool MergeCategories(const std::string& path, const char8_t* const* names, int count) {
    CMyLine lines(1024);
    // A list that fails to read starts out empty and so receives all the sample names.
    if (lines.ReadLines(path) < 0) lines.Clear();
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const std::string name = Sjis(names[i]);
        bool found = false;
        for (int j = 0; j < lines.Count() && !found; ++j) found = name == lines.GetText(j);
        if (!found) {
            lines.Add(name.c_str(), static_cast<int>(name.size()));
            changed = true;
        }
    }
    // A list that already has every name is not rewritten and counts as success.
    return !changed || lines.WriteLines(path) >= 0;
}

}  // namespace

const char8_t* const* DemoMajorCategories(int& count) {
    count = static_cast<int>(sizeof kMajor / sizeof kMajor[0]);
    return kMajor;
}

const char8_t* const* DemoMinorCategories(int& count) {
    count = static_cast<int>(sizeof kMinor / sizeof kMinor[0]);
    return kMinor;
}

int AddDemoRecords(CMyDB& db) {
    const LocalDateTime now = Now();
    char today[16] = {};
    std::snprintf(today, sizeof today, "%04d/%02d/%02d", now.year, now.month, now.day);
    const int surnames = static_cast<int>(sizeof kSurnames / sizeof kSurnames[0]);
    const int givens = static_cast<int>(sizeof kGivenNames / sizeof kGivenNames[0]);
    const int places = static_cast<int>(sizeof kPlaces / sizeof kPlaces[0]);
    const int contacts = 36;
    int written = 0;

    // The sender first: the one marked sender the printing takes its return address from.
    db.NewRecord();
    Put(db, BookField::kSender, "1");
    Put(db, BookField::kPrint, "1");
    Put(db, BookField::kName, Sjis(u8"見本　太郎"));
    Put(db, BookField::kKana, Sjis(u8"ﾐﾎﾝ ﾀﾛｳ"));
    Put(db, BookField::kHonorific, Sjis(u8"様"));
    Put(db, BookField::kSex, Sjis(u8"男"));
    Put(db, BookField::kBirthday, "1980/04/01");
    Put(db, BookField::kPostalCode, Sjis(kPlaces[0].zip));
    Put(db, BookField::kPrefecture, Sjis(kPlaces[0].prefecture));
    Put(db, BookField::kAddress1, Sjis(kPlaces[0].city) + Sjis(u8"１－１－１"));
    Put(db, BookField::kPhone, "03-1111-0000");
    Put(db, BookField::kMail, "taro.mihon@example.jp");
    Put(db, BookField::kUpdated, today);
    Put(db, BookField::kRegistered, today);
    if (db.WriteRecord() >= 0) ++written;

    for (int i = 0; i < contacts; ++i) {
        const Person& p = kSurnames[i % surnames];
        // The term i / surnames shifts the given name on the second pass through the 20 surnames:
        // contact 0 is 青木 一郎 (index 0), contact 20 is 青木 花子 (61 % 10 = 1). Without it both would
        // be 一郎.
        const Given& g = kGivenNames[(i * 3 + i / surnames) % givens];
        // Steps of 7 through ten places visit each before repeating: 0, 7, 4, 1 and so on.
        const Place& place = kPlaces[(i * 7) % places];
        char phone[32] = {};
        // For i = 1 this gives "045-2037-1211". The largest i, 35, gives 3295 and 8385, so both
        // groups keep four digits.
        std::snprintf(phone, sizeof phone, "%s-%04d-%04d",
                      reinterpret_cast<const char*>(place.phone), 2000 + i * 37, 1000 + i * 211);
        char mobile[32] = {};
        std::snprintf(mobile, sizeof mobile, "090-%04d-%04d", 3000 + i * 53, 4000 + i * 97);
        char birth[16] = {};
        // The day stays within 1 to 28, so the date exists in every month; i = 1 gives 1957/02/06.
        std::snprintf(birth, sizeof birth, "%04d/%02d/%02d", 1950 + (i * 7) % 55, 1 + i % 12,
                      1 + (i * 5) % 28);

        db.NewRecord();
        Put(db, BookField::kSender, "0");
        // Marks 9 of the 36 contacts. The major category also follows i % 4, so all the marked
        // ones are in 友人.
        Put(db, BookField::kPrint, i % 4 == 0 ? "1" : "0");
        Put(db, BookField::kName, Sjis(p.surname) + Sjis(u8"　") + Sjis(g.name));
        Put(db, BookField::kKana, Sjis(p.surnameKana) + " " + Sjis(g.kana));
        Put(db, BookField::kHonorific, Sjis(u8"様"));
        Put(db, BookField::kSex, Sjis(g.sex));
        // Every third contact goes without a birthday, and further fields below are filled only
        // for some, so the samples also show records with gaps.
        if (i % 3 != 2) Put(db, BookField::kBirthday, birth);
        Put(db, BookField::kPostalCode, Sjis(place.zip));
        Put(db, BookField::kPrefecture, Sjis(place.prefecture));
        // Contact 0 gets "１－２－３" after the city; the last number grows with i, so no two addresses
        // are the same.
        Put(db, BookField::kAddress1,
            Sjis(place.city) + Wide(1 + i % 9) + Sjis(u8"－") + Wide(2 + i % 20) + Sjis(u8"－") +
                Wide(3 + i));
        if (i % 5 == 1)
            Put(db, BookField::kAddress2, Sjis(u8"サンプルビル") + Wide(2 + i % 8) + Sjis(u8"階"));
        Put(db, BookField::kPhone, phone);
        if (i % 4 == 1) Put(db, BookField::kMobile, mobile);
        if (i % 3 == 0) {
            char mail[64] = {};
            std::snprintf(mail, sizeof mail, "contact%02d@example.jp", i + 1);
            Put(db, BookField::kMail, mail);
        }
        Put(db, BookField::kMajor, Sjis(kMajor[i % 4]));
        if (i % 2 == 0) Put(db, BookField::kMinor, Sjis(kMinor[i % 5]));
        if (i % 6 == 0) Put(db, BookField::kNote1, Sjis(u8"サンプルデータです。"));
        Put(db, BookField::kUpdated, today);
        Put(db, BookField::kRegistered, today);
        // A failed write is left out of the count and the loop goes on; the full result is 37, the
        // sender included.
        if (db.WriteRecord() >= 0) ++written;
    }
    return written;
}

int MakeDemoBook(CMyGlobal& global, int& records) {
    records = 0;
    const std::string path = global.Path().UserFile("kiv.ndb");
    if (path.empty()) return kDemoWriteFailed;
    CMyDB db;
    if (CMyPath::FileExists(path)) {
        // An existing file is loaded before anything is written, so both refusals leave the book
        // and the category lists as they were.
        if (db.Load(path) != 0) return kDemoBookUnreadable;
        if (db.RecordCount() > 0) return kDemoBookHasRecords;
    }
    // An empty book keeps its own field list when it has every field the samples fill.
    bool complete = db.FieldCount() > 0;
    const AddressBookField* fields = AddressBookFieldTable();
    for (int i = 0; i < kAddressBookFieldCount && complete; ++i) {
        complete = db.FieldIndex(Sjis(fields[i].name)) >= 0;
    }
    // Reached with no fields, as for a new book, or with at least one field missing; the standard
    // field list is then set before any record is added.
    if (!complete && SetAddressBookFields(db) != 0) return kDemoWriteFailed;

    int major = 0, minor = 0;
    const char8_t* const* majors = DemoMajorCategories(major);
    const char8_t* const* minors = DemoMinorCategories(minor);
    // The category lists are written before the book. If a later step fails, kiv.ndb still has no
    // sample records, and a new attempt finds the names already listed and does not add them
    // twice.
    if (!MergeCategories(global.Path().UserFile("kiv_ms01.nms"), majors, major) ||
        !MergeCategories(global.Path().UserFile("kiv_ms02.nms"), minors, minor)) {
        return kDemoWriteFailed;
    }
    const int added = AddDemoRecords(db);
    if (db.Save(path) != 0) return kDemoWriteFailed;
    // Set only after the save, so a caller sees 0 records with every result but kDemoWritten.
    records = added;
    return kDemoWritten;
}
