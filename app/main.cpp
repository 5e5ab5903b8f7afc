// norvela: the address book's windows.
#include "CMyApplication.h"
#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyPath.h"
#include "Messages.h"
#include "NorvelaProgram.h"
#include "ProgramLock.h"
#include "QtMessageService.h"
#include "StaleTemporaryFiles.h"

int main(int argc, char** argv) {
    CMyApplication app(argc, argv);
    NorvelaProgram::SetupApplication(app);
    QtMessageService messages;
    SetMessageService(&messages);

    // The data folder as the main window will find it (portable or the user's). One that
    // cannot be written stops the program before it opens an empty book anywhere else.
    const CMyPath folders;
    if (!folders.DataFolderUsable()) {
        ShowWarning(folders.DataFolderMessage());
        SetMessageService(nullptr);
        return 1;
    }
    if (NorvelaProgram::TakeInstance(folders.DataFolder()) != 0) {
        SetMessageService(nullptr);
        return 1;
    }
    // Under the lock no other Norvela writes here: what a killed save left can go.
    RemoveStaleTemporaryFiles(folders.DataFolder());
    // A damaged table is said once; its readable entries still show.
    if (!Gaiji().Load(folders.DataFolder() + CMyGaiji::kFileName)) ShowWarning(Gaiji().Error());
    int rc = 0;
    {
        NorvelaProgram program;
        program.CreateWindows();
        rc = program.Run(app);
    }
    ProgramLock::Release();
    SetMessageService(nullptr);
    return rc;
}
