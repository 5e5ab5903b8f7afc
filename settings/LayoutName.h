// The rule of a layout's name, which becomes the file names of its layout and printer files in
// the user folder: one rule for a name typed in the layout windows and a name read from the
// list file KivRepList.dat (a line "../../evil" there must not reach outside the user folder).
#pragma once

#include <string>

// The key filter of the name edits: false for space and ! " # $ % & ' ( ) * + , - . /
// (0x20-0x2F), : ; < = > ? (0x3A-0x3F) and [ \ ] ^ (0x5B-0x5E).
bool IsLayoutNameKey(unsigned char c);
// Not empty, at most 30 bytes, whole double-byte characters, no control byte, no byte the key
// filter refuses and none of \ / : * ? " < > |. A listed name (read from KivRepList.dat) may
// also hold ( and ), which the built-in names carry ("普通はがき(１)") though no one can type them.
bool IsValidLayoutName(const std::string& name, bool listed = false);
