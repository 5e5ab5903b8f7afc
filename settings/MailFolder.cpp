/*
 * Picks the existing spelling by asking the disk, creates nothing, and recognises both spellings
 * when given a bare name.
 */
#include "MailFolder.h"

#include "FileSystem.h"

std::string MailFolderIn(const std::string& userFolder) {
    const std::string lower = userFolder + "/mail";
    const std::string windows = userFolder + "/Mail";
    if (!Fs().IsDirectory(lower) && Fs().IsDirectory(windows)) return windows;
    return lower;
}

bool IsMailFolderName(const std::string& name) {
    return name == "mail" || name == "Mail";
}
