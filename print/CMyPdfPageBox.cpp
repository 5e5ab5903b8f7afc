#include "CMyPdfPageBox.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FileSystem.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

struct Edit {
    size_t at = 0;      // where the old text began
    size_t length = 0;  // its length
    std::string text;   // what replaces it
};

// Offset in the new file of a byte at old offset old.
size_t Moved(size_t old, const std::vector<Edit>& edits) {
    long long shift = 0;
    for (const Edit& e : edits) {
        if (e.at >= old) break;
        shift += static_cast<long long>(e.text.size()) - static_cast<long long>(e.length);
    }
    return static_cast<size_t>(static_cast<long long>(old) + shift);
}

}  // namespace

bool CMyPdfPageBox::SetExact(std::string& pdf, double widthMm, double heightMm) {
    if (!(widthMm > 0 && heightMm > 0)) return false;
    const double width = widthMm * kPointsPerMm, height = heightMm * kPointsPerMm;
    static const std::string kBox = "/MediaBox [";
    std::vector<Edit> edits;
    for (size_t at = pdf.find(kBox); at != std::string::npos; at = pdf.find(kBox, at + 1)) {
        const size_t open = at + kBox.size();
        const size_t close = pdf.find(']', open);
        if (close == std::string::npos) return false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const std::string numbers = pdf.substr(open, close - open);
        if (std::sscanf(numbers.c_str(), "%lf %lf %lf %lf", &x0, &y0, &x1, &y1) != 4) return false;
        // The drawing hangs from the top edge y1: the paper's height is measured down from it.
        char box[128];
        std::snprintf(box, sizeof box, "%.6f %.6f %.6f %.6f", x0, y1 - height, x0 + width, y1);
        edits.push_back({open, close - open, box});
    }
    if (edits.empty()) return false;

    // The cross-reference table: "xref", "0 n", then n entries of 20 bytes.
    const size_t startxref = pdf.rfind("startxref");
    if (startxref == std::string::npos) return false;
    char* end = nullptr;
    const size_t xref = std::strtoull(pdf.c_str() + startxref + 9, &end, 10);
    if (xref >= pdf.size() || pdf.compare(xref, 5, "xref\n") != 0) return false;
    unsigned first = 0, count = 0;
    int used = 0;
    if (std::sscanf(pdf.c_str() + xref + 5, "%u %u%n", &first, &count, &used) != 2) return false;
    size_t entry = xref + 5 + static_cast<size_t>(used);
    while (entry < pdf.size() && (pdf[entry] == ' ' || pdf[entry] == '\r' || pdf[entry] == '\n'))
        ++entry;
    if (entry + size_t{20} * count > startxref) return false;
    for (const Edit& e : edits)
        if (e.at > xref) return false;  // a box after the table: not a file of Qt's

    for (unsigned i = 0; i < count; ++i) {
        const size_t p = entry + size_t{20} * i;
        if (pdf[p + 17] != 'n') continue;
        const size_t old = std::strtoull(pdf.c_str() + p, nullptr, 10);
        char offset[11];
        std::snprintf(offset, sizeof offset, "%010zu", Moved(old, edits));
        pdf.replace(p, 10, offset);
    }
    char tail[32];
    const size_t number = startxref + 9;
    size_t numberEnd = number;
    while (numberEnd < pdf.size() &&
           (pdf[numberEnd] == '\n' || pdf[numberEnd] == '\r' || pdf[numberEnd] == ' '))
        ++numberEnd;
    while (numberEnd < pdf.size() && pdf[numberEnd] >= '0' && pdf[numberEnd] <= '9') ++numberEnd;
    std::snprintf(tail, sizeof tail, "\n%zu", Moved(xref, edits));
    pdf.replace(number, numberEnd - number, tail);
    for (auto e = edits.rbegin(); e != edits.rend(); ++e) pdf.replace(e->at, e->length, e->text);
    return true;
}

bool CMyPdfPageBox::SetExactInFile(const std::string& path, double widthMm, double heightMm) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    if (!SetExact(bytes, widthMm, heightMm)) return false;
    return WriteFileAtomic(path, bytes);
}
