// CMyProfile: a settings (INI) file in Shift-JIS, read and written with the rules of the Windows
// profile functions, so that kiv.ini and KivUser.ini move between this program and the Windows
// one without losing anything.
//
// - A line "[name]" opens a section; "key=value" holds a value; a line starting with ';' is a
//   comment. Sections and keys match without regard to ASCII case; double-byte characters are
//   compared whole, so a second byte is never folded as if it were a letter.
// - The first section of a name and the first key of a name inside it win, as on Windows.
// - A value is read as at most 2047 bytes (cut on a character boundary), with the blanks around
//   it removed and one pair of enclosing quotes taken off.
// - Set replaces a key in its own line, adds a missing key after the last line of its section,
//   and adds a missing section at the end of the file. Every other line stays as it was, byte
//   for byte; lines are written back ended by CR LF.
//
// The object holds the file in memory; nothing touches the disk until Save, which replaces the
// file atomically (a failed Save leaves the earlier file whole).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CMyProfile {
  public:
    static constexpr size_t kMaxValue = 2047;

    // Reads the file; false (and an empty profile) when it is missing or unreadable.
    bool Load(const std::string& path);
    // Takes the bytes of a file already read.
    void Parse(std::string_view bytes);

    // The value, or fallback when the section or key is missing.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view fallback = {}) const;
    // An integer in decimal with an optional sign, or hexadecimal after "$", "0x" or "0X";
    // fallback when the key is missing or its value is no integer of 32 bits.
    int GetInt(std::string_view section, std::string_view key, int fallback) const;
    bool GetBool(std::string_view section, std::string_view key, bool fallback) const {
        return GetInt(section, key, fallback ? 1 : 0) != 0;
    }
    bool HasKey(std::string_view section, std::string_view key) const;

    // The value is cut before its first line break or other control byte (a tab stays), so no
    // value can ever add a line of its own to the file.
    void SetString(std::string_view section, std::string_view key, std::string_view value);
    void SetInt(std::string_view section, std::string_view key, int value);
    void SetBool(std::string_view section, std::string_view key, bool value) {
        SetInt(section, key, value ? 1 : 0);
    }

    // The file as Save writes it.
    std::string Text() const;
    // Atomic replace through the file layer; false when the file could not be written.
    bool Save(const std::string& path) const;

    // Reads an integer with the rules of GetInt; false when text is no integer.
    static bool ParseInt(std::string_view text, int& value);

  private:
    // Line index of the section header, or -1.
    int FindSection(std::string_view section) const;
    // Line index of the key inside the section that starts at line sectionLine, or -1.
    int FindKey(int sectionLine, std::string_view key) const;

    std::vector<std::string> lines_;
};
