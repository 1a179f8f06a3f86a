#include "Application.h"
#include "DateEdit.h"
#include "FieldLinks.h"
#include "FoundationWiring.h"

#include "ClientDataSet.h"
#include "CrashDialog.h"
#include "EditCommit.h"
#include "EditGrid.h"
#include "ExceptProcessor.h"
#include "Frame.h"
#include "Guard.h"
#include "QtServices.h"
#include "ReadOnlyLook.h"
#include "ReconcileErrorForm.h"
#include "RecoveredChanges.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "Utils.h"
#include "UtilsUi.h"
#include "ValueDelegate.h"
#include "WindowTranslation.h"

#include <QHelpEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolTip>

#include <exception>
#include <typeinfo>

namespace fennaro {

TFennaroApplication::TFennaroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

namespace {

// The failure last told from a paint, until the person next does something outside its message.
QString& paintFailureTold()
{
    static QString told;
    return told;
}

QString failureText(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromLatin1(typeid(x).name()) + QLatin1Char(':') + QString::fromLocal8Bit(x.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

// A key or click of the person's, other than in a message box.
bool personActs(QObject* receiver, QEvent::Type type)
{
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    if (!receiver || !receiver->isWidgetType()) return false;
    return !qobject_cast<QMessageBox*>(static_cast<QWidget*>(receiver)->window());
}

} // namespace

bool TFennaroApplication::notify(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (personActs(receiver, type)) paintFailureTold().clear();
    // Our handlers catch at their own boundary (guarded()); this is the last
    // resort for one that does not, so the program still shows the error.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (type != QEvent::Paint) {
            processCurrentException();
            return false;
        }
        // A failure while a window paints is told after the paint, and once: closing its message
        // paints the window again, which would raise the same failure without end.
        const std::exception_ptr e = std::current_exception();
        const QString text = failureText(e);
        if (text == paintFailureTold()) return false;
        paintFailureTold() = text;
        QTimer::singleShot(0, this, [e] {
            try {
                std::rethrow_exception(e);
            } catch (...) {
                processCurrentException();
            }
        });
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
    // The dialog speaks the session's language, as every other message does.
    CrashDialog::setTextSource([](const QString& key, const QString& defaultText) {
        return getTranslation(QStringLiteral("global"), key, defaultText);
    });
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
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) installReadOnlyLook(*app);
    ExceptHandling::setDevelopmentMode(development);
    setExceptionRouter([] { processCurrentException(); });
    CrashDialog::setDevelopmentMode(development);
    installCrashDialog();
    setWindowTranslator([](QWidget* w) { translateNewWindow(w); });
    // A grid cell's refused value goes the way of every other exception (a message, or
    // the restart of a lost connection), once; the cell stays open with its text.
    TValueDelegate::setRefusalHandler([](std::exception_ptr e) {
        GetExceptProcessor()->ProcessException(e);
        return true;
    });
    installGridKeyRefusal();
    // An empty date field shows the pattern it takes, in the session's language.
    TDateEdit::setPatternText(dateEntryPattern);
    installRecoveryCollector();
}

void installGridKeyRefusal()
{
    // A key typed into a grid cell that takes none is refused naming the cell's column and row.
    TEditGridView::setKeyRefusal([](QTableView* grid, const QModelIndex& cell) {
        const QString column = grid->model()->headerData(cell.column(), Qt::Horizontal).toString().simplified();
        Services::prompt().inform(getTranslation(QStringLiteral("global"),
                                                 QStringLiteral("string.cellenTagerIkkeTekst"),
                                                 QStringLiteral("Der kan ikke skrives i \"%1\" i række %2."))
                                      .arg(column)
                                      .arg(cell.row() + 1));
    });
}

void installRecoveryCollector()
{
    // A lost connection keeps what the windows hold: the value still in an editor
    // and every open window's unsent changes.
    // Kept changes name each field as the window showed it.
    installShownCaptions();
    TdtmCommon::recoveryCollector() = [](TdtmCommon& dm) {
        if (QWidget* w = QApplication::activeWindow()) commitFocusedEditor(w);
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* ds : top->findChildren<dataset::ClientDataSet*>())
                if (!ds->providerName().isEmpty()) dm.watchForRecovery(ds);
    };
}

} // namespace fennaro

#include "moc_Application.cpp"
