// The path edit of the two CSV dialogs as a program text. A character that Shift-JIS cannot
// carry is refused with a message naming it, never replaced.
#pragma once

#include <QString>
#include <string>

bool PathFromEdit(const QString& typed, std::string& path);
