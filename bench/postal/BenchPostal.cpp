// Import of a generated national-size postal-code CSV (about 124,000 rows, 12 MB), measured
// against `LC_ALL=C sort` of the same file into one file in the same run (medians): in this
// process, and as a user runs it, `norvela-cli postal import` in a process of its own (as the
// peer is). Then the time of one lookup (FindPostalCode + ReadPostalAddress, warm).
//
//   bench_postal [--rows N] [--runs N] [--write-csv PATH]
//
// --write-csv only writes the generated file (for trying norvela-cli by hand).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CMyPostal.h"
#include "CMyPostalImport.h"
#include "ScratchFolder.h"
#include "Sjis.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Half-width katakana reading of n characters, now and then voiced.
std::string Reading(std::mt19937& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s.push_back(static_cast<char>(0xB1 + rng() % 45));
        if (rng() % 6 == 0) s.push_back(static_cast<char>(0xDE));
    }
    return s;
}

// A name of n level-1 kanji.
std::string Kanji(std::mt19937& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s.push_back(static_cast<char>(0x89 + rng() % 14));
        unsigned trail = 0x40 + rng() % 188;
        if (trail >= 0x7F) ++trail;
        s.push_back(static_cast<char>(trail));
    }
    return s;
}

// The national file's shape: rows grouped by prefecture and city in the file's own order
// (not by reading), a placeholder row opening most cities, a few town names split over two
// lines, and some codes shared by several towns.
std::string GenerateCsv(int rows, std::vector<std::string>& codes) {
    std::mt19937 rng(20240601);
    std::string out;
    out.reserve(static_cast<size_t>(rows) * 110);
    const std::string none = Sjis(u8"以下に掲載がない場合");
    const std::string noneReading = Sjis(u8"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ");
    const std::string open = Sjis(u8"（");
    const std::string close = Sjis(u8"丁目）");
    const std::string town = Sjis(u8"町");
    const int perPref = rows / 47;
    int written = 0;
    for (int p = 0; p < 47 && written < rows; ++p) {
        const std::string pref = CMyPostalImport::PrefectureName(p);
        const std::string prefReading = Reading(rng, 4 + static_cast<int>(rng() % 3));
        const int cities = 30 + static_cast<int>(rng() % 20);
        const int target = p == 46 ? rows - written : perPref;
        int inPref = 0;
        for (int c = 0; c < cities && inPref < target; ++c) {
            const std::string city = Kanji(rng, 2 + static_cast<int>(rng() % 3)) + town;
            const std::string cityReading = Reading(rng, 4 + static_cast<int>(rng() % 6));
            const int towns = c == cities - 1 ? target - inPref : target / cities;
            int code = (p * 20 + c % 20) * 10000 + static_cast<int>(rng() % 5000);
            for (int t = 0; t < towns && inPref < target; ++t) {
                char codeText[16];
                code += 1 + static_cast<int>(rng() % 3 == 0 ? 0 : rng() % 4);
                std::snprintf(codeText, sizeof codeText, "%07d", code % 10000000);
                std::string name = Kanji(rng, 2 + static_cast<int>(rng() % 4));
                std::string reading = Reading(rng, 4 + static_cast<int>(rng() % 10));
                if (t == 0 && rng() % 4 != 0) {
                    name = none;
                    reading = noneReading;
                }
                auto line = [&](const std::string& n, const std::string& r) {
                    char head[64];
                    std::snprintf(head, sizeof head, "%05d,\"%.5s\",\"%s\",\"", p * 1000 + c,
                                  codeText, codeText);
                    out += head;
                    out += prefReading + "\",\"" + cityReading + "\",\"" + r + "\",\"" + pref +
                           "\",\"" + city + "\",\"" + n + "\",0,0,1,0,0,0\r\n";
                    ++written;
                    ++inPref;
                };
                if (t > 0 && rng() % 200 == 0) {
                    line(name + open + Kanji(rng, 6), reading + "(");
                    line(Kanji(rng, 5) + close, Reading(rng, 5) + ")");
                } else {
                    line(name, reading);
                }
                codes.push_back(std::string(codeText, 3) + "-" + std::string(codeText + 3));
            }
        }
    }
    return out;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double TimeCommand(const std::string& command) {
    const auto start = Clock::now();
    const int rc = std::system(command.c_str());
    const double s = Seconds(start);
    if (rc != 0) std::fprintf(stderr, "command failed (%d): %s\n", rc, command.c_str());
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int rows = 124000;
    int runs = 5;
    std::string writeCsv;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--write-csv") == 0)
            writeCsv = argv[++i];
    }
    std::vector<std::string> codes;
    const std::string csv = GenerateCsv(rows, codes);
    if (!writeCsv.empty()) {
        FILE* f = std::fopen(writeCsv.c_str(), "wb");
        if (!f || std::fwrite(csv.data(), 1, csv.size(), f) != csv.size()) return 1;
        std::fclose(f);
        std::printf("%s: %d rows, %zu bytes\n", writeCsv.c_str(), rows, csv.size());
        return 0;
    }

    const ScratchFolder scratch("norvela-bench-postal");
    if (!scratch.Made()) return 1;
    const std::string& dir = scratch.Path();
    const std::string csvPath = dir + "/KEN_ALL.CSV";
    {
        FILE* f = std::fopen(csvPath.c_str(), "wb");
        if (!f) return 1;
        std::fwrite(csv.data(), 1, csv.size(), f);
        std::fclose(f);
    }
    const std::string data = dir + "/data/";
    std::printf("generated file: %d lines, %.1f MB\n", rows, csv.size() / 1e6);

    std::vector<double> load, total, sortDefault, sortOne, cli;
    const std::string cliCommand = "HOME='" + dir + "/home' " NORVELA_CLI " postal import '" +
                                   csvPath + "' --data-folder '" + dir +
                                   "/cli/' --yes >/dev/null 2>&1";
    int imported = 0;
    for (int r = 0; r < runs; ++r) {
        CMyPostalImport import;
        auto start = Clock::now();
        if (import.Load(csvPath) != kPostalImportOk) return 1;
        load.push_back(Seconds(start));
        if (import.Write(data) != kPostalImportOk) return 1;
        total.push_back(Seconds(start));
        imported = import.RowCount();
        sortDefault.push_back(
            TimeCommand("LC_ALL=C sort '" + csvPath + "' -o '" + dir + "/sorted.txt'"));
        sortOne.push_back(TimeCommand("LC_ALL=C sort --parallel=1 '" + csvPath + "' -o '" + dir +
                                      "/sorted.txt'"));
        cli.push_back(TimeCommand(cliCommand));
    }
    // The peer reads the same file, sorts its lines by bytes and writes them to one file it
    // does not sync; the import parses, joins, sorts by reading, writes about 144 files and
    // syncs them and their folder before it swaps the set in.
    std::printf("rows imported (split towns joined): %d\n", imported);
    std::printf("medians of %d runs\n", runs);
    std::printf("import, read and sorted:               %8.3f s\n", Median(load));
    std::printf("import, whole (144 files written, synced, swapped in): %7.3f s\n", Median(total));
    std::printf("norvela-cli postal import, a process of its own:      %8.3f s\n", Median(cli));
    std::printf("peer: LC_ALL=C sort to one unsynced file:            %8.3f s\n",
                Median(sortDefault));
    std::printf("peer: the same, --parallel=1:                       %8.3f s\n", Median(sortOne));
    std::printf("import / sort:            %8.2f x (single-threaded sort: %.2f x)\n",
                Median(total) / Median(sortDefault), Median(total) / Median(sortOne));
    std::printf("norvela-cli / sort:       %8.2f x\n", Median(cli) / Median(sortDefault));

    CMyPostal postal(data, dir + "/program/");
    postal.UseDataPostalFolder();
    std::mt19937 rng(5);
    std::shuffle(codes.begin(), codes.end(), rng);
    const int lookups = static_cast<int>(std::min<size_t>(codes.size(), 100000));
    size_t found = 0;
    for (int i = 0; i < 1000; ++i) {  // warm-up
        if (const PostalIndexEntry* e = postal.FindPostalCode(codes[static_cast<size_t>(i)]))
            found += std::strlen(postal.ReadPostalAddress(e->offset));
    }
    found = 0;
    const auto start = Clock::now();
    for (int i = 0; i < lookups; ++i) {
        const PostalIndexEntry* e = postal.FindPostalCode(codes[static_cast<size_t>(i)]);
        if (e && postal.ReadPostalAddress(e->offset)[0]) ++found;
    }
    const double s = Seconds(start);
    std::printf("lookup (FindPostalCode + ReadPostalAddress, warm): %.2f us (%zu of %d found)\n",
                s * 1e6 / lookups, found, lookups);
    std::filesystem::remove_all(dir);
    return found == static_cast<size_t>(lookups) ? 0 : 1;
}
