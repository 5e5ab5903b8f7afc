// RemoveStaleTemporaryFiles: clears away what a killed process left of AtomicFile's work.
//
// AtomicFile writes "<name>.tmp<PID>_<N>" beside its target and renames it over the target;
// a process killed before the rename (the file-size limit, kill -9, a power cut) leaves that
// file behind, and nothing else would ever remove it. At start-up, under the program's lock,
// such files are removed from the folders the program writes. A file is left alone when its
// PID is this process or a running Norvela (a process whose name begins with "norvela"): that
// process may still be writing it. Names of any other form are never touched.
#pragma once

#include <string>

// Looks in folder (Shift-JIS path) and in its subfolders down to depth levels below it (the
// data folder, the user folders, their mail folder). Returns the number of files removed.
int RemoveStaleTemporaryFiles(const std::string& folder, int depth = 2);

// True when name has the form of AtomicFile's temporary files; pid receives its PID.
bool IsAtomicTemporaryName(const std::string& name, long& pid);
