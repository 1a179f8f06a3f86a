#include "Application.h"

#include "CrashDialog.h"
#include "ExceptProcessor.h"
#include "QtServices.h"
#include "Services.h"
#include "TranslateForm.h"
#include "UtilsUi.h"
#include "WindowTranslation.h"

namespace fennaro {

TFennaroApplication::TFennaroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TFennaroApplication::notify(QObject* receiver, QEvent* event)
{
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
    CrashDialog::setDevelopmentMode(development);
    installCrashDialog();
    setWindowTranslator([](QWidget* w) { translateNewWindow(w); });
}

} // namespace fennaro
