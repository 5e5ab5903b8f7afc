// norvela-cli list / count: the records of a table file through CMyRec, as the windows see them.
#include <cstdio>
#include <string>
#include <vector>

#include "BookLoad.h"
#include "CMyCondition.h"
#include "CMyDB.h"
#include "CMyGaiji.h"
#include "CMyRec.h"
#include "CliCommands.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

// Values never hold TAB or line breaks in a well-formed book, but a TSV reader must not be
// misled by one that does.
std::string TsvCell(const char* sjis) {
    std::string s = Gaiji().ToUtf8(sjis ? sjis : "");
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

struct Opened {
    CMyDB table;
    CMyRec rows;
    std::string shown;  // the file as given, for messages
};

// A damaged file still shows the records before its damage, but the command must not end as
// if the file were whole: the damage is said after the rows, and the exit code is 1.
int DamageExit(const Opened& o, int code) {
    if (o.table.DamageOffset() < 0) return code;
    std::fprintf(stderr,
                 "norvela-cli: %s is damaged at byte %lld: only the %d records before it "
                 "were read\n",
                 o.shown.c_str(), static_cast<long long>(o.table.DamageOffset()),
                 o.table.RecordCount());
    return code == 0 ? 1 : code;
}

// Loads the table and applies --where and --sort; returns the exit code on failure, else -1.
int Open(const CliArgs& args, Opened& o) {
    bool haveFile = false;
    const std::string file = CliOption(args, "file", "", &haveFile);
    if (!haveFile || file.empty()) {
        std::fprintf(stderr, "norvela-cli: --file PATH is required\n");
        return 2;
    }
    std::string path;
    if (!CliToSjis(file, path, "the file name")) return 2;
    o.shown = file;
    const int rc = o.table.Load(path);
    if (rc == 300) {
        std::fprintf(stderr, "norvela-cli: cannot open %s\n", file.c_str());
        return 1;
    }
    if (rc != 0 && rc != kNdbDamaged) {
        BookLoad load;
        load.state = BookLoad::kUnreadable;
        load.code = rc;
        load.damagedAt = o.table.DamageOffset();
        std::fprintf(stderr, "norvela-cli: %s %s\n", file.c_str(), load.Problem().c_str());
        return 1;
    }
    o.rows.Bind(&o.table);
    std::string sort;
    if (!CliToSjis(CliOption(args, "sort"), sort, "the sort keys")) return 2;
    if (!sort.empty()) {
        const int src = o.rows.SetSort(sort.c_str(), 0);
        if (src != 0) {
            std::fprintf(stderr, "norvela-cli: sort keys refused (code %d): %s\n", src,
                         src == -6 ? "no field has that name" : "bad direction word");
            return 2;
        }
    }
    std::string where;
    if (!CliToSjisText(CliOption(args, "where"), where, "the condition")) return 2;
    if (!CliConditionCompiles(o.table, where)) return 2;
    // The condition compiles, so a negative result is the table's: a damaged record.
    const int frc = o.rows.SetFilter(where.c_str());
    ShowWarnings(o.rows.Warnings());
    if (frc < 0) return DamageExit(o, 1);
    return -1;
}

}  // namespace

int CmdList(const CliArgs& args) {
    CliReadGaijiTable();
    Opened o;
    const int rc = Open(args, o);
    if (rc >= 0) return rc;
    std::vector<int> fields;
    // A computed field (受取2027) has no definition in the table: its name is the one asked for.
    std::vector<std::string> names;
    const std::string wanted = CliOption(args, "fields");
    if (wanted.empty()) {
        for (int i = 0; i < o.table.FieldCount(); ++i) {
            fields.push_back(i);
            names.emplace_back(o.table.FieldDefs()[i].name);
        }
    } else {
        size_t start = 0;
        while (start <= wanted.size()) {
            const size_t comma = wanted.find(',', start);
            const std::string name = wanted.substr(
                start, comma == std::string::npos ? std::string::npos : comma - start);
            std::string sname;
            if (!CliToSjis(name, sname, "a field name")) return 2;
            const int idx = o.table.ValueIndex(sname);
            if (idx < 0) {
                std::fprintf(stderr, "norvela-cli: no field named %s\n", name.c_str());
                return 2;
            }
            fields.push_back(idx);
            names.push_back(idx < o.table.FieldCount() ? o.table.FieldDefs()[idx].name : sname);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '\t';
        out += TsvCell(names[i].c_str());
    }
    out += '\n';
    for (int row = 0; row < o.rows.Count(); ++row) {
        const int rec = o.rows.RecordAt(row);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) out += '\t';
            out += TsvCell(o.table.GetValue(fields[i], rec));
        }
        out += '\n';
        if (out.size() > 1 << 16) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return DamageExit(o, 0);
}

int CmdCount(const CliArgs& args) {
    CliReadGaijiTable();
    Opened o;
    const int rc = Open(args, o);
    if (rc >= 0) return rc;
    std::printf("%d\n", o.rows.Count());
    std::fflush(stdout);
    return DamageExit(o, 0);
}
