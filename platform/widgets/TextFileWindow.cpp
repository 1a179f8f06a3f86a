/*
 * Shows a file through the desktop's opener first; only when that fails and the extension marks
 * plain text does it read the file into a read-only, unwrapped, fixed-width view in a modeless
 * dialog that deletes itself on close. The result tells the caller whether anything was shown.
 */
#include "TextFileWindow.h"

#include "Services.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace fennaro {

bool isPlainTextFile(const QString& path)
{
    // Matched against the lower-cased suffix, so "LOG" counts as "log"; a name without a dot has
    // an empty suffix and never matches.
    static const QStringList text{QStringLiteral("txt"), QStringLiteral("log"), QStringLiteral("csv"),
                                  QStringLiteral("tab"), QStringLiteral("tsv")};
    return text.contains(QFileInfo(path).suffix().toLower());
}

bool showFileOrText(const QString& path, const QString& title, QWidget* parent)
{
    if (Services::shell().openUrl(QUrl::fromLocalFile(path))) return true;
    if (!isPlainTextFile(path)) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Written in the machine's own encoding, as the desktop's editor would read it.
    const QString text = QString::fromLocal8Bit(f.readAll());
    auto* window = new QDialog(parent);
    // Returned at once while shown; the dialog frees itself when closed, so no caller deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("frmTextFile"));
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window);
    auto* view = new QPlainTextEdit(text, window);
    view->setObjectName(QStringLiteral("meText"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(view, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    layout->addWidget(buttons);
    window->resize(760, 520);
    window->show();
    return true;
}

} // namespace fennaro
