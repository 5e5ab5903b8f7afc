// The New Year record's computed fields in a condition, against the same condition on a
// stored field: a generated book of 100,000 contacts with 30 years of record each (2000 to
// 2029), whose field 小分類２ holds "1" exactly where 受取2027 reads "1", so both conditions
// select the same contacts (性別 likewise stands for 送付2027) and the difference is what reading
// the record costs. Prints Google Benchmark's table, then each pair with its ratio (computed /
// stored); with
// --benchmark_repetitions the ratios are of the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "AddressBookFields.h"
#include "BookGenerator.h"
#include "CMyDB.h"
#include "CMyNewYearRecord.h"
#include "CMyRec.h"
#include "MedianReporter.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

constexpr int kContacts = 100000;

struct Book {
    Book() {
        FillTable(db, GenerateBook(kContacts));
        EnsureBookField(db, BookField::kNewYearRecord);
        const int record = db.FieldIndex(FieldName(BookField::kNewYearRecord));
        const int plain = db.FieldIndex(FieldName(BookField::kMinor2));
        const int plainSent = db.FieldIndex(FieldName(BookField::kSex));
        std::mt19937 rng(2027);
        for (int r = 0; r < db.RecordCount(); ++r) {
            CMyNewYearRecord value;
            for (int year = 2000; year < 2030; ++year) {
                // Most years sent and received, some one way, now and then mourning.
                const unsigned roll = rng() % 20;
                unsigned marks = roll < 12 ? 3u : roll < 15 ? 1u : roll < 18 ? 2u : 0u;
                if (roll == 19) marks = 4u | 8u;
                value.Set(year, marks, true);
            }
            db.ReadRecord(r);
            db.SetValue(record, value.Text());
            db.SetValue(plain, (value.Marks(2027) & CMyNewYearRecord::kReceived) ? "1" : "0");
            db.SetValue(plainSent, (value.Marks(2027) & CMyNewYearRecord::kSent) ? "1" : "0");
            db.WriteRecord();
        }
    }
    CMyDB db;
};

Book& Get() {
    static Book book;
    return book;
}

void Run(benchmark::State& state, const char8_t* condition) {
    Book& b = Get();
    CMyRec rec;
    rec.Bind(&b.db);
    const std::string text = Sjis(condition);
    for (auto _ : state) {
        rec.SetFilter(text);
        benchmark::DoNotOptimize(rec.Count());
    }
    state.counters["rows"] = rec.Count();
}

void ComputedReceived(benchmark::State& s) {
    Run(s, u8"受取2027='1'");
}
void StoredReceived(benchmark::State& s) {
    Run(s, u8"小分類２='1'");
}
void ComputedReplyDue(benchmark::State& s) {
    Run(s, u8"受取2027='1' and 送付2027='0'");
}
void StoredReplyDue(benchmark::State& s) {
    Run(s, u8"小分類２='1' and 性別='0'");
}

}  // namespace

BENCHMARK(ComputedReceived)->Unit(benchmark::kMillisecond);
BENCHMARK(StoredReceived)->Unit(benchmark::kMillisecond);
BENCHMARK(ComputedReplyDue)->Unit(benchmark::kMillisecond);
BENCHMARK(StoredReplyDue)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    static RecordingMessageService quiet;
    SetMessageService(&quiet);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-34s %12s %12s %8s\n", "condition (100,000 contacts)", "record ms", "stored ms",
                "ratio");
    const struct {
        const char* label;
        const char* computed;
        const char* stored;
    } pairs[] = {
        {"receive2027='1'", "ComputedReceived", "StoredReceived"},
        {"receive2027='1' and sent2027='0'", "ComputedReplyDue", "StoredReplyDue"},
    };
    for (const auto& p : pairs) {
        const double a = reporter.Ms(p.computed);
        const double b = reporter.Ms(p.stored);
        if (a > 0 && b > 0) std::printf("%-34s %12.2f %12.2f %8.2f\n", p.label, a, b, a / b);
    }
    benchmark::Shutdown();
    return 0;
}
