#include "Application.h"

#include "CrashDialog.h"
#include "ExceptProcessor.h"
#include "Frame.h"
#include "Guard.h"
#include "QtServices.h"
#include "ReconcileErrorForm.h"
#include "Services.h"
#include "TranslateForm.h"
#include "UtilsUi.h"
#include "WindowTranslation.h"

#include <QHelpEvent>
#include <QToolTip>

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

namespace {
// Replaces every tool tip while installed.
class TShowNameHints final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        const auto* help = static_cast<QHelpEvent*>(event);
        // The control under the mouse, not the window the event went to first.
        QWidget* under = w->childAt(help->pos());
        QString text = nameHint(under ? under : w);
        QToolTip::showText(help->globalPos(), text.replace(u'\r', u'\n'), under ? under : w);
        return true;
    }
};
} // namespace

QString nameHint(const QWidget* control)
{
    if (!control) return QString();
    const QWidget* owner = control;
    while (owner->parentWidget() && !owner->isWindow() && !qobject_cast<const TFrame*>(owner))
        owner = owner->parentWidget();
    return QStringLiteral("Module=") + owner->objectName() + QStringLiteral("\rName=") + control->objectName();
}

void installShowNameHints()
{
    static TShowNameHints* hints = nullptr;
    if (hints || !qApp) return;
    hints = new TShowNameHints(qApp);
    qApp->installEventFilter(hints);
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
    TReconcileErrorForm::install();
    installIcons();
    ExceptHandling::setDevelopmentMode(development);
    setExceptionRouter([] { processCurrentException(); });
    CrashDialog::setDevelopmentMode(development);
    installCrashDialog();
    setWindowTranslator([](QWidget* w) { translateNewWindow(w); });
}

} // namespace fennaro
