/*
 * Keeps the start label of each layout as a "row,column" text in the user's settings file. Get,
 * Set, Rename and Forget each load the file into a CMyProfile of their own, and the last three
 * save it after a change, so the object itself holds nothing but the path. Layout names become
 * keys through CMyPrintCalibration::Key.
 */
#include "CMyLabelStart.h"

#include <cstdio>
#include <cstdlib>

#include "CMyGlobal.h"
#include "CMyPrintCalibration.h"
#include "CMyProfile.h"

namespace {
const char kSection[] = "LABELSTART";

// Accepts 1 to 99 in one or two digits, so atoi cannot overflow; 00 fails the last test.
bool Number(const std::string& text, int& value) {
    if (text.empty() || text.size() > 2) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoi(text.c_str());
    return value >= 1;
}
}  // namespace

CMyLabelStart::CMyLabelStart(const CMyGlobal& global)
    : file_(global.Path().UserFile("KivUser.ini")) {}

// "3,2" gives row 3, column 2. In "3,2,1" the part after the first comma is "2,1", too long for
// Number, so it is refused. start changes only on success.
bool CMyLabelStart::Parse(const std::string& text, LabelStart& start) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    LabelStart s;
    if (!Number(text.substr(0, comma), s.row) || !Number(text.substr(comma + 1), s.column))
        return false;
    start = s;
    return true;
}

LabelStart CMyLabelStart::Get(const std::string& layout, int rows, int columns) const {
    CMyProfile profile;
    if (layout.empty() || !profile.Load(file_)) return {};
    LabelStart s;
    if (!Parse(profile.GetString(kSection, CMyPrintCalibration::Key(layout)), s)) return {};
    if (s.row > rows || s.column > columns) return {};
    return s;
}

bool CMyLabelStart::Set(const std::string& layout, LabelStart start) {
    if (layout.empty()) return false;
    CMyProfile profile;
    profile.Load(file_);
    char text[16];
    std::snprintf(text, sizeof text, "%d,%d", start.row, start.column);
    profile.SetString(kSection, CMyPrintCalibration::Key(layout), text);
    return profile.Save(file_);
}

bool CMyLabelStart::Rename(const std::string& from, const std::string& to) {
    CMyProfile profile;
    if (from.empty() || to.empty() || !profile.Load(file_)) return true;
    const std::string key = CMyPrintCalibration::Key(from);
    if (!profile.HasKey(kSection, key)) return true;
    // from and to must give different keys, or the blanking below would wipe the value just
    // copied.
    profile.SetString(kSection, CMyPrintCalibration::Key(to), profile.GetString(kSection, key));
    profile.SetString(kSection, key, "");
    return profile.Save(file_);
}

bool CMyLabelStart::Forget(const std::string& layout) {
    CMyProfile profile;
    if (layout.empty() || !profile.Load(file_)) return true;
    const std::string key = CMyPrintCalibration::Key(layout);
    if (!profile.HasKey(kSection, key)) return true;
    profile.SetString(kSection, key, "");
    return profile.Save(file_);
}
