#pragma once
// The production implementations of the injectable services: Qt message boxes,
// Qt file dialogs, QDesktopServices and QProcess. The program installs them once
// at start-up; tests install their scripted doubles instead.

#include "Services.h"

#include <QIdentityProxyModel>
#include <memory>

class QMessageBox;
class QWidget;

namespace fennaro {

class QtPromptService final : public IPromptService {
public:
    PromptButton ask(PromptKind kind, const QString& title, const QString& text, const QList<PromptButton>& buttons,
                     PromptButton defaultButton) override;
    PromptButton askEscaping(PromptKind kind, const QString& title, const QString& text,
                             const QList<PromptButton>& buttons, PromptButton defaultButton,
                             PromptButton escapeButton) override;
    bool inputText(const QString& title, const QString& label, QString* value) override;
};

class QtFileDialogService final : public IFileDialogService {
public:
    QString openFileName(const QString& title, const QString& dir, const QString& filter,
                         const QString& defaultSuffix = QString()) override;
    QString saveFileName(const QString& title, const QString& dir, const QString& filter,
                         const QString& defaultSuffix = QString()) override;
    QString existingDirectory(const QString& title, const QString& dir) override;
};

// The file dialog's list with its dates in the program's locale.
class FileDatesInProgramLocale final : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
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

// A message as a prompt shows it: whole, in the box's label up to this many lines or characters,
// in a scrolling read-only field when it is longer.
constexpr int kPromptLines = 12;
constexpr int kPromptChars = 700;
struct PromptText {
    QString text;         // the whole message, as the box shows it
    bool scrolls = false; // too long for the label: shown in a scrolling field
};
PromptText splitPromptText(const QString& text);

// The box the prompt service shows for a message, built but not run (tests measure it).
std::unique_ptr<QMessageBox> makePromptBox(PromptKind kind, const QString& title, const QString& text,
                                           const QList<PromptButton>& buttons, PromptButton defaultButton,
                                           QWidget* parent = nullptr);

// The window a modal prompt belongs to: the active window, when there is one.
QWidget* promptParent();

} // namespace fennaro
