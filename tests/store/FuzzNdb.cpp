// Any file handed to the table loader, then every value read and a filter and sort run.
#include <cstdint>
#include <cstring>
#include <string>

#include "CMyDB.h"
#include "CMyRec.h"
#include "FuzzFile.h"
#include "Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RecordingMessageService quiet;
    SetMessageService(&quiet);
    quiet.Clear();
    const std::string path = FuzzFile(data, size);
    CMyDB db;
    // A damaged book keeps the records before the damage, and those are read like any others.
    const int rc = db.Load(path);
    if (rc != 0 && rc != kNdbDamaged) return 0;
    size_t total = 0;
    for (int r = 0; r < db.RecordCount(); ++r)
        for (int f = 0; f < db.FieldCount(); ++f) total += std::strlen(db.GetValue(f, r));
    if (db.FieldCount() > 0) {
        CMyRec rec;
        rec.Bind(&db);
        std::string cond = std::string(db.FieldDefs()[0].name);
        cond += db.FieldDefs()[0].type == 1 ? ">0" : "='*a*'";
        rec.SetSort(db.FieldDefs()[0].name, 0);
        rec.SetFilter(cond);
        for (int i = 0; i < rec.Count(); ++i) {
            rec.GoTo(i);
            rec.Fetch();
        }
    }
    (void)total;
    return 0;
}
