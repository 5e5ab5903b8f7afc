// The Qt application of the commands that draw (fonts and painting need one), on the offscreen
// platform unless the caller set another: norvela-cli never needs a display.
#include <QGuiApplication>

#include "CMyPdfDocument.h"
#include "CliCommands.h"

std::unique_ptr<QGuiApplication> CliGuiApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    CMyPdfDocument::KeepPageBuffers();
    static int argc = 1;
    static char name[] = "norvela-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}
