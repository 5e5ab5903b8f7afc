#include "CMyPdfPageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// One object of the file: "N 0 obj" at begin, up to the next object (or the table) at end.
struct Object {
    unsigned number = 0;
    size_t begin = 0, end = 0;
    std::string_view Body(const std::string& pdf) const {
        return std::string_view(pdf).substr(begin, end - begin);
    }
};

// A number as short as it can be written to a millionth: no trailing zeros, no point.
std::string Short(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The object number of the reference that follows key ("/Resources 10 0 R"), with where the
// whole entry starts and ends (its line break included); false without such an entry.
bool FindRef(std::string_view body, std::string_view key, unsigned& number, size_t& from,
             size_t& to) {
    const std::string spaced = std::string(key) + ' ';
    from = body.find(spaced);
    if (from == std::string_view::npos) return false;
    size_t p = from + spaced.size();
    unsigned n = 0;
    const size_t digits = p;
    while (p < body.size() && body[p] >= '0' && body[p] <= '9') n = n * 10 + (body[p++] - '0');
    if (p == digits || body.substr(p, 4) != " 0 R") return false;
    p += 4;
    if (p < body.size() && body[p] == '\n') ++p;
    number = n;
    to = p;
    return true;
}

// What an object holds between "N 0 obj\n" and "endobj".
std::string_view Inside(std::string_view body) {
    const size_t open = body.find('\n');
    const size_t close = body.rfind("endobj");
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return {};
    return body.substr(open + 1, close - open - 1);
}

}  // namespace

bool CMyPdfPageBox::SetExact(std::string& pdf, double widthMm, double heightMm) {
    if (!(widthMm > 0 && heightMm > 0)) return false;
    const double width = widthMm * kPointsPerMm, height = heightMm * kPointsPerMm;

    // The cross-reference table: "xref", "0 n", then n entries of 20 bytes.
    const size_t startxref = pdf.rfind("startxref");
    if (startxref == std::string::npos) return false;
    char* end = nullptr;
    const size_t xref = std::strtoull(pdf.c_str() + startxref + 9, &end, 10);
    if (xref >= pdf.size() || pdf.compare(xref, 5, "xref\n") != 0) return false;
    unsigned first = 0, count = 0;
    int used = 0;
    if (std::sscanf(pdf.c_str() + xref + 5, "%u %u%n", &first, &count, &used) != 2 || first != 0)
        return false;
    size_t entry = xref + 5 + static_cast<size_t>(used);
    while (entry < pdf.size() && (pdf[entry] == ' ' || pdf[entry] == '\r' || pdf[entry] == '\n'))
        ++entry;
    if (entry + size_t{20} * count > startxref) return false;
    const size_t trailer = pdf.find("trailer", entry + size_t{20} * count);
    if (trailer == std::string::npos || trailer > startxref) return false;

    std::vector<Object> objects;
    for (unsigned i = 0; i < count; ++i) {
        const size_t p = entry + size_t{20} * i;
        if (pdf[p + 17] != 'n') continue;
        const size_t at = std::strtoull(pdf.c_str() + p, nullptr, 10);
        char head[24];
        const int length = std::snprintf(head, sizeof head, "%u 0 obj", i);
        if (at >= xref || pdf.compare(at, static_cast<size_t>(length), head) != 0) return false;
        objects.push_back({i, at, 0});
    }
    if (objects.empty()) return false;
    // Qt writes most objects in the order of their numbers.
    const auto earlier = [](const Object& a, const Object& b) { return a.begin < b.begin; };
    if (!std::is_sorted(objects.begin(), objects.end(), earlier))
        std::sort(objects.begin(), objects.end(), earlier);
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i].end = i + 1 < objects.size() ? objects[i + 1].begin : xref;
    // The objects by number; null for a number without one.
    std::vector<const Object*> byNumber(count, nullptr);
    for (const Object& o : objects) byNumber[o.number] = &o;
    const auto known = [&](unsigned n) { return n < count && byNumber[n] != nullptr; };

    // Qt writes for every page a resource dictionary of its own, an empty annotation array
    // and the length of its content as an object apart: a tenth of a card's page. Pages of
    // one resource dictionary share it, the empty arrays go, and lengths are written in place.
    std::vector<std::string> rewritten(objects.size());
    std::vector<bool> dropped(count, false);
    std::map<std::string_view, unsigned> resources;  // a dictionary's text, its first object
    int boxes = 0;
    static const std::string kBox = "/MediaBox [";
    std::string_view lastBox;  // as Qt wrote it
    std::string exactBox;      // what it becomes
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string_view body = objects[i].Body(pdf);
        // Only the dictionary is read: a stream's bytes may hold anything.
        const size_t stream = body.find("\nstream\n");
        const std::string_view dictionary = body.substr(0, stream);
        std::string text;
        bool changed = false;
        if (const size_t box = dictionary.find(kBox); box != std::string_view::npos) {
            const size_t open = box + kBox.size();
            const size_t close = dictionary.find(']', open);
            if (close == std::string_view::npos) return false;
            // Every page of a run has the same box: it is worked out once.
            const std::string_view numbers = body.substr(open, close - open);
            if (numbers != lastBox) {
                double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                if (std::sscanf(std::string(numbers).c_str(), "%lf %lf %lf %lf", &x0, &y0, &x1,
                                &y1) != 4)
                    return false;
                // The drawing hangs from the top edge y1: the paper's height is measured down
                // from it.
                lastBox = numbers;
                exactBox = Short(x0) + " " + Short(y1 - height) + " " + Short(x0 + width) + " " +
                           Short(y1);
            }
            text.reserve(body.size() + exactBox.size());
            text.append(body.substr(0, open)).append(exactBox).append(body.substr(close));
            changed = true;
            ++boxes;
            unsigned ref = 0;
            size_t from = 0, to = 0;
            if (text.find("/Type /Page\n") != std::string::npos) {
                if (FindRef(text, "/Resources", ref, from, to) && known(ref)) {
                    const auto [kept, fresh] =
                        resources.emplace(Inside(byNumber[ref]->Body(pdf)), ref);
                    if (!fresh && kept->second != ref) {
                        text.replace(from, to - from,
                                     "/Resources " + std::to_string(kept->second) + " 0 R\n");
                        dropped[ref] = true;
                    }
                }
                if (FindRef(text, "/Annots", ref, from, to) && known(ref) &&
                    Inside(byNumber[ref]->Body(pdf)) == "[ ]\n") {
                    text.erase(from, to - from);
                    dropped[ref] = true;
                }
            }
        }
        unsigned length = 0;
        size_t from = 0, to = 0;
        if (stream != std::string_view::npos && FindRef(dictionary, "/Length", length, from, to) &&
            known(length)) {
            std::string_view value = Inside(byNumber[length]->Body(pdf));
            while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
                value.remove_suffix(1);
            if (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos) {
                if (!changed) text = std::string(body);
                text.replace(from, to - from, "/Length " + std::string(value) + "\n");
                changed = true;
                dropped[length] = true;
            }
        }
        if (changed) rewritten[i] = std::move(text);
    }
    if (boxes == 0) return false;

    std::string out;
    out.reserve(pdf.size());
    out.append(pdf, 0, objects.front().begin);
    std::vector<size_t> offsets(count, 0);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (dropped[objects[i].number]) continue;
        offsets[objects[i].number] = out.size();
        if (!rewritten[i].empty()) {
            out += rewritten[i];
        } else {
            out += objects[i].Body(pdf);
        }
    }
    const size_t table = out.size();
    out += "xref\n0 " + std::to_string(count) + "\n";
    // Freed objects are chained from object 0, as a reader expects of free entries.
    std::vector<unsigned> freed;
    for (unsigned n = 1; n < count; ++n)
        if (dropped[n]) freed.push_back(n);
    char line[24];
    std::snprintf(line, sizeof line, "%010u 65535 f \n", freed.empty() ? 0u : freed.front());
    out += line;
    size_t next = 0;
    for (unsigned n = 1; n < count; ++n) {
        if (dropped[n]) {
            ++next;
            std::snprintf(line, sizeof line, "%010u 00001 f \n",
                          next < freed.size() ? freed[next] : 0u);
        } else if (pdf[entry + size_t{20} * n + 17] == 'n') {
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[n]);
        } else {
            std::memcpy(line, pdf.data() + entry + size_t{20} * n, 20);
            line[20] = '\0';
        }
        out += line;
    }
    out.append(pdf, trailer, startxref + 9 - trailer);
    out += "\n" + std::to_string(table);
    size_t number = startxref + 9;
    while (number < pdf.size() &&
           (pdf[number] == '\n' || pdf[number] == '\r' || pdf[number] == ' '))
        ++number;
    while (number < pdf.size() && pdf[number] >= '0' && pdf[number] <= '9') ++number;
    out.append(pdf, number, std::string::npos);
    pdf = std::move(out);
    return true;
}
