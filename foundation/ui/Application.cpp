#include "Application.h"

#include "CrashDialog.h"
#include "ExceptProcessor.h"
#include "Guard.h"
#include "QtServices.h"
#include "Services.h"
#include "TranslateForm.h"
#include "UtilsUi.h"
#include "WindowTranslation.h"

namespace fennaro {

TFennaroApplication::TFennaroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TFennaroApplication::notify(QObject* receiver, QEvent* event)
{
    // Our handlers catch at their own boundary (guarded()); this is the last
    // resort for one that does not, so the program still shows the error.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        processCurrentException();
        return false;
    }
}

void installCrashDialog()
{
    ExceptHandling::setCrashHandler([](const ExceptionInfo& info) {
        CrashDialog::setDevelopmentMode(ExceptHandling::developmentMode());
        CrashDialog::show({info.type, info.message, CrashDialog::captureStack(), Services::clock().now()});
    });
}

void installFoundationUi(bool development)
{
    installQtServices();
    installIcons();
    ExceptHandling::setDevelopmentMode(development);
    setExceptionRouter([] { processCurrentException(); });
    CrashDialog::setDevelopmentMode(development);
    installCrashDialog();
    setWindowTranslator([](QWidget* w) { translateNewWindow(w); });
}

} // namespace fennaro
