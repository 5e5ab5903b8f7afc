// norvela: the address book's windows.
#include "CMyApplication.h"
#include "CMyGlobal.h"
#include "Messages.h"
#include "NorvelaProgram.h"
#include "QtMessageService.h"
#include "SingleInstanceLock.h"
#include "StaleTemporaryFiles.h"

int main(int argc, char** argv) {
    CMyApplication app(argc, argv);
    NorvelaProgram::SetupApplication(app);
    QtMessageService messages;
    SetMessageService(&messages);

    SingleInstanceLock lock;
    if (NorvelaProgram::TakeInstance(lock, SingleInstanceLock::DefaultPath()) != 0) {
        SetMessageService(nullptr);
        return 1;
    }
    // Under the lock no other Norvela writes here: what a killed save left can go.
    RemoveStaleTemporaryFiles(CMyGlobal().DataFolder());
    int rc = 0;
    {
        NorvelaProgram program;
        program.CreateWindows();
        rc = program.Run(app);
    }
    lock.Release();
    SetMessageService(nullptr);
    return rc;
}
