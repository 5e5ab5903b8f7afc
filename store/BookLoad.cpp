/*
 * Sorts the result of loading an address book into missing, whole, damaged or unreadable, words
 * the problem, and keeps a copy of a damaged file. LoadBook sets the state from the load code, the
 * field count and, for code 300, whether the file exists; Problem later reads only what LoadBook
 * stored.
 */
#include "BookLoad.h"

#include "FileSystem.h"

std::string BookLoad::Problem() const {
    const std::string at = std::to_string(damagedAt);
    switch (state) {
        case kMissing:
        case kWhole:
            return {};
        case kDamaged:
            return "is damaged at byte " + at;
        case kUnreadable:
            break;
    }
    // Only kUnreadable gets here. Code 0 then means that the load succeeded but gave no fields.
    switch (code) {
        case 0:
            return "holds no field list";
        case 300:
            return "cannot be opened";
        case kNdbEndsInFields:
            return "ends inside its field definitions at byte " + at;
        case kNdbFieldsRefused:
            return "holds a field definition that cannot be loaded at byte " + at;
        case 51:
            return "is too large for the memory available";
        default:
            return "cannot be read as an address book (code " + std::to_string(code) + ")";
    }
}

BookLoad LoadBook(CMyDB& db, const std::string& path) {
    BookLoad load;
    load.code = db.Load(path);
    load.damagedAt = db.DamageOffset();
    // Code 300 alone does not prove absence: a file that exists but gave 300 goes on to
    // kUnreadable.
    if (load.code == 300 && !Fs().Exists(path)) {
        load.state = BookLoad::kMissing;
        return load;
    }
    load.recovered = db.RecordCount();
    if (load.code == 0 && db.FieldCount() > 0) {
        load.state = BookLoad::kWhole;
    } else if (load.code == kNdbDamaged && db.FieldCount() > 0) {
        load.state = BookLoad::kDamaged;
    } else {
        load.state = BookLoad::kUnreadable;
        load.recovered = 0;
    }
    return load;
}

std::string DamagedCopyPath(const std::string& bookPath) {
    const size_t slash = bookPath.rfind('/');
    const size_t dot = bookPath.rfind('.');
    std::string copy = bookPath;
    // The dot must come after the last slash: "data/kiv.ndb" gives "data/kiv_ndb.err", but
    // "my.dir/book" gives "my.dir/book.err".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) copy[dot] = '_';
    return copy + ".err";
}

bool KeepDamagedCopy(const std::string& bookPath) {
    return CopyFileReplacing(bookPath, DamagedCopyPath(bookPath));
}
