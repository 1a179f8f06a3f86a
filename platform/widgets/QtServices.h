#pragma once
// The production implementations of the injectable services: Qt message boxes,
// Qt file dialogs, QDesktopServices and QProcess. The program installs them once
// at start-up; tests install their scripted doubles instead.

#include "Services.h"

class QWidget;

namespace fennaro {

class QtPromptService final : public IPromptService {
public:
    PromptButton ask(PromptKind kind, const QString& title, const QString& text, const QList<PromptButton>& buttons,
                     PromptButton defaultButton) override;
    bool inputText(const QString& title, const QString& label, QString* value) override;
};

class QtFileDialogService final : public IFileDialogService {
public:
    QString openFileName(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& dir, const QString& filter) override;
    QString existingDirectory(const QString& title, const QString& dir) override;
};

class QtShellService final : public IShellService {
public:
    bool openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, const QStringList& args, const QString& workingDir) override;
    void beep() override;
};

// Installs the Qt prompt, file-dialog and shell services for the whole process.
// The clock and sleeper keep their defaults, which are already the real ones.
void installQtServices();

// The window a modal prompt belongs to: the active window, when there is one.
QWidget* promptParent();

} // namespace fennaro
