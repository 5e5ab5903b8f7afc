// norvela: the address book's windows.
#include "CMyApplication.h"
#include "CMyGlobal.h"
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

    // The data folder as the main window will find it (portable or the user's).
    if (NorvelaProgram::TakeInstance(CMyGlobal().Path().DataFolder()) != 0) {
        SetMessageService(nullptr);
        return 1;
    }
    // Under the lock no other Norvela writes here: what a killed save left can go.
    RemoveStaleTemporaryFiles(CMyGlobal().Path().DataFolder());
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
