#include "QtServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace fennaro {
namespace {

QMessageBox::StandardButton toStandard(PromptButton b)
{
    switch (b) {
    case PromptButton::Ok:
        return QMessageBox::Ok;
    case PromptButton::Cancel:
        return QMessageBox::Cancel;
    case PromptButton::Yes:
        return QMessageBox::Yes;
    case PromptButton::No:
        return QMessageBox::No;
    case PromptButton::Abort:
        return QMessageBox::Abort;
    case PromptButton::Retry:
        return QMessageBox::Retry;
    case PromptButton::Ignore:
        return QMessageBox::Ignore;
    case PromptButton::None:
        break;
    }
    return QMessageBox::NoButton;
}

PromptButton fromStandard(int b)
{
    switch (b) {
    case QMessageBox::Ok:
        return PromptButton::Ok;
    case QMessageBox::Cancel:
        return PromptButton::Cancel;
    case QMessageBox::Yes:
        return PromptButton::Yes;
    case QMessageBox::No:
        return PromptButton::No;
    case QMessageBox::Abort:
        return PromptButton::Abort;
    case QMessageBox::Retry:
        return PromptButton::Retry;
    case QMessageBox::Ignore:
        return PromptButton::Ignore;
    default:
        return PromptButton::None;
    }
}

QMessageBox::Icon toIcon(PromptKind k)
{
    switch (k) {
    case PromptKind::Information:
        return QMessageBox::Information;
    case PromptKind::Warning:
        return QMessageBox::Warning;
    case PromptKind::Error:
        return QMessageBox::Critical;
    case PromptKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

} // namespace

QWidget* promptParent()
{
    return QApplication::activeWindow();
}

PromptButton QtPromptService::ask(PromptKind kind, const QString& title, const QString& text,
                                  const QList<PromptButton>& buttons, PromptButton defaultButton)
{
    QMessageBox box(toIcon(kind), titleOr(title), text, QMessageBox::NoButton, promptParent());
    box.setObjectName(QStringLiteral("promptBox"));
    QList<PromptButton> shown = buttons;
    if (shown.isEmpty()) shown.append(PromptButton::Ok);
    for (PromptButton b : shown) {
        const auto sb = toStandard(b);
        if (sb != QMessageBox::NoButton) box.addButton(sb);
    }
    if (defaultButton != PromptButton::None) box.setDefaultButton(toStandard(defaultButton));
    // Closing the box with the window's close button answers the escape button;
    // without one that is the last button (No/Cancel), never a silent Yes.
    box.exec();
    const PromptButton chosen = fromStandard(box.standardButton(box.clickedButton()));
    return chosen == PromptButton::None ? shown.last() : chosen;
}

bool QtPromptService::inputText(const QString& title, const QString& label, QString* value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(promptParent(), titleOr(title), label, QLineEdit::Normal,
                                               value ? *value : QString(), &ok);
    if (ok && value) *value = text;
    return ok;
}

QString QtFileDialogService::openFileName(const QString& title, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(promptParent(), title, dir, filter);
}

QString QtFileDialogService::saveFileName(const QString& title, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(promptParent(), title, dir, filter);
}

QString QtFileDialogService::existingDirectory(const QString& title, const QString& dir)
{
    return QFileDialog::getExistingDirectory(promptParent(), title, dir);
}

bool QtShellService::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool QtShellService::startDetached(const QString& program, const QStringList& args, const QString& workingDir)
{
    return QProcess::startDetached(program, args, workingDir);
}

void QtShellService::beep()
{
    QApplication::beep();
}

void installQtServices()
{
    static QtPromptService prompt;
    static QtFileDialogService fileDialog;
    static QtShellService shell;
    Services::setPrompt(&prompt);
    Services::setFileDialog(&fileDialog);
    Services::setShell(&shell);
}

} // namespace fennaro
