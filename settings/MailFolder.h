// The mail folder of a user folder. Sets and user folders made on Windows call it "Mail",
// this program "mail"; on a file system that tells them apart the one that exists is used, so
// the logs and mail files of either kind are found, and "mail" is made only when neither is
// there. With both present "mail" wins, as the program wrote it last.
#pragma once

#include <string>

// userFolder without '/' at the end; the folder itself, without '/' at the end.
std::string MailFolderIn(const std::string& userFolder);
// Whether a name inside a user folder is a mail folder ("mail" or "Mail").
bool IsMailFolderName(const std::string& name);
