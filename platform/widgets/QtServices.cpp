#include "QtServices.h"
#include "TypedDate.h"
#include "WindowPlacement.h"
#include "WindowTitle.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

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
    case PromptButton::YesToAll:
        return QMessageBox::YesToAll;
    case PromptButton::Close:
        return QMessageBox::Close;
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
    case QMessageBox::YesToAll:
        return PromptButton::YesToAll;
    case QMessageBox::Close:
        return PromptButton::Close;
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

// A word longer than this is broken so that it cannot widen the box past the screen.
constexpr int kLongestWord = 80;

QString breakLongWords(const QString& text)
{
    QString out;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWord) {
            out += QChar(0x200B); // a place the label may wrap
            run = 1;
        }
        out += c;
    }
    return out;
}

// While a prompt is open every key goes to it: a key aimed at a window behind it
// (typed before the window system moved the focus, or sent by a shortcut) is dropped
// rather than landing in a text there.
class PromptKeyboard final : public QObject {
public:
    explicit PromptKeyboard(QWidget* prompt) : m_prompt(prompt) { qApp->installEventFilter(this); }
    ~PromptKeyboard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
            break;
        default:
            return false;
        }
        if (!m_prompt || ownsKeys(o)) return false;
        if (e->type() == QEvent::KeyPress && m_prompt->isVisible()) m_prompt->activateWindow();
        return true;
    }

private:
    // The prompt itself, or a window opened over it, takes its keys.
    bool ownsKeys(QObject* o) const
    {
        QWidget* w = qobject_cast<QWidget*>(o);
        if (auto* a = qobject_cast<QAction*>(o)) {
            const auto placed = a->associatedObjects();
            w = placed.isEmpty() ? nullptr : qobject_cast<QWidget*>(placed.first());
            if (!w) return false; // placed nowhere: no window's key
        } else if (!w) {
            w = qobject_cast<QWidget*>(o->parent()); // a shortcut of a window
        }
        if (!w) return true; // the window system's own objects pass the keys on to a widget
        QWidget* top = w->window();
        if (top == m_prompt) return true;
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal != m_prompt && top == modal;
    }

    QPointer<QWidget> m_prompt;
};

int runPrompt(QDialog& dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    PromptKeyboard keys(&dialog);
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
}

} // namespace

PromptText splitPromptText(const QString& text)
{
    PromptText out;
    const QString whole = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    out.text = breakLongWords(whole.trimmed());
    out.scrolls = whole.count(u'\n') + 1 > kPromptLines || whole.size() > kPromptChars;
    return out;
}

namespace {
// A long message's whole text in a scrolling read-only field in place of the box's label, sized to
// show a box-full of it within the screen.
void showPromptScrolling(QMessageBox* box, const QString& text)
{
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!grid || !label) return;
    const int at = grid->indexOf(label);
    if (at < 0) return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    auto* field = new QPlainTextEdit(box);
    field->setObjectName(QStringLiteral("promptText"));
    field->setReadOnly(true);
    field->setPlainText(text);
    field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QFontMetrics fm(field->font());
    QSize want(fm.averageCharWidth() * 72 + 30, fm.lineSpacing() * kPromptLines + 16);
    if (const QScreen* s = box->screen()) want = want.boundedTo(s->availableGeometry().size() * 3 / 4);
    field->setMinimumSize(want);
    label->setText(QString());
    label->hide();
    grid->removeWidget(label);
    grid->addWidget(field, row, column, rows, columns);
}
} // namespace

namespace {
// A message box sizes itself for its text whenever it lays out; room as wide as its whole title as the
// window manager shows it (the box's own measure leaves out the program's name and the frame's
// buttons) is part of that measure, so the box has its width before it is shown and keeps it: a
// window manager still framing the box is never asked to resize it (a resize then can throw the box
// into the screen's corner).
class WholeTitlePromptBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* e) override
    {
        // The room first: the box measures itself as it handles these.
        if (e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) widenToTitle();
        const bool done = QMessageBox::event(e);
        if (e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) keepTitleWidth();
        // Placed at the size it is shown in: centred on the window under it, or with none (at the
        // start) on the screen, not where a window manager puts a window that names no place.
        if (e->type() == QEvent::Show && !e->spontaneous()) {
            if (parentWidget())
                centreOnOwner(this, parentWidget()->window());
            else
                centreOnScreen(this);
        }
        return done;
    }

private:
    void widenToTitle()
    {
        const int need = wholeTitleWidth(this);
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid) return;
        // The box lays itself out anew when its parts change: the room is put back into the new layout.
        auto* room = findChild<QWidget*>(QStringLiteral("promptTitleRoom"), Qt::FindDirectChildrenOnly);
        if (!room) {
            room = new QWidget(this);
            room->setObjectName(QStringLiteral("promptTitleRoom"));
            room->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            room->show();
        }
        const QMargins m = grid->contentsMargins();
        const int inner = std::max(0, need - m.left() - m.right());
        if (room->minimumWidth() != inner) room->setFixedSize(inner, 0);
        if (grid->indexOf(room) < 0) grid->addWidget(room, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    }
    // Should the box's own measure still fall short (a layout it made since), never narrower.
    void keepTitleWidth()
    {
        const int need = wholeTitleWidth(this);
        if (width() < need) setFixedWidth(need);
    }
};
} // namespace

std::unique_ptr<QMessageBox> makePromptBox(PromptKind kind, const QString& title, const QString& text,
                                           const QList<PromptButton>& buttons, PromptButton defaultButton,
                                           QWidget* parent)
{
    auto box =
        std::make_unique<WholeTitlePromptBox>(toIcon(kind), titleOr(title), QString(), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("promptBox"));
    // A message may quote what a person typed: it is shown as typed, never as markup.
    box->setTextFormat(Qt::PlainText);
    const PromptText parts = splitPromptText(text);
    box->setText(parts.text);
    QList<PromptButton> shown = buttons;
    if (shown.isEmpty()) shown.append(PromptButton::Ok);
    for (PromptButton b : shown) {
        const auto sb = toStandard(b);
        if (sb != QMessageBox::NoButton) box->addButton(sb);
    }
    if (defaultButton != PromptButton::None) box->setDefaultButton(toStandard(defaultButton));
    // A long message is shown whole, scrolling, never a part of it.
    if (parts.scrolls) showPromptScrolling(box.get(), parts.text);
    return box;
}

QWidget* promptParent()
{
    return QApplication::activeWindow();
}

PromptButton QtPromptService::ask(PromptKind kind, const QString& title, const QString& text,
                                  const QList<PromptButton>& buttons, PromptButton defaultButton)
{
    return askEscaping(kind, title, text, buttons, defaultButton, PromptButton::None);
}

PromptButton QtPromptService::askEscaping(PromptKind kind, const QString& title, const QString& text,
                                          const QList<PromptButton>& buttons, PromptButton defaultButton,
                                          PromptButton escapeButton)
{
    const std::unique_ptr<QMessageBox> box = makePromptBox(kind, title, text, buttons, defaultButton, promptParent());
    if (escapeButton != PromptButton::None)
        if (QAbstractButton* escape = box->button(toStandard(escapeButton))) box->setEscapeButton(escape);
    // Closing the box with the window's close button answers the escape button; without one
    // that is the last button (No/Cancel), never a silent Yes.
    runPrompt(*box);
    const PromptButton chosen = fromStandard(box->standardButton(box->clickedButton()));
    if (chosen != PromptButton::None) return chosen;
    if (escapeButton != PromptButton::None) return escapeButton;
    return buttons.isEmpty() ? PromptButton::Ok : buttons.last();
}

bool QtPromptService::inputText(const QString& title, const QString& label, QString* value)
{
    QInputDialog dialog(promptParent());
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value ? *value : QString());
    // Wide enough for its title and the whole value (an address), within the screen.
    const QFontMetrics fm(dialog.font());
    const int want = std::max(wholeTitleWidth(&dialog), fm.horizontalAdvance(dialog.textValue()) + 80);
    const QSize hint = dialog.sizeHint();
    dialog.resize(std::clamp(want, hint.width(), std::max(hint.width(), 1000)), hint.height());
    const bool ok = runPrompt(dialog) == QDialog::Accepted;
    if (ok && value) *value = dialog.textValue();
    return ok;
}

QVariant FileDatesInProgramLocale::data(const QModelIndex& index, int role) const
{
    // The list's dates as the program shows dates, not in the system's language.
    if (role == Qt::DisplayRole && index.column() == 3) {
        const QString path = QIdentityProxyModel::data(index, QFileSystemModel::FilePathRole).toString();
        const QDateTime modified = QFileInfo(path).lastModified();
        if (modified.isValid()) return dataset::typedDateTimeText(modified, false);
    }
    return QIdentityProxyModel::data(index, role);
}

namespace {

QString runFileDialog(QFileDialog& dialog)
{
    dialog.setProxyModel(new FileDatesInProgramLocale(&dialog));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

} // namespace

QString QtFileDialogService::openFileName(const QString& title, const QString& dir, const QString& filter,
                                          const QString& defaultSuffix)
{
    QFileDialog dialog(promptParent(), title, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    return runFileDialog(dialog);
}

QString QtFileDialogService::saveFileName(const QString& title, const QString& dir, const QString& filter,
                                          const QString& defaultSuffix)
{
    QFileDialog dialog(promptParent(), title, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The suffix is added before the dialog checks the name, so it asks before replacing that file.
    dialog.setDefaultSuffix(defaultSuffix);
    return runFileDialog(dialog);
}

QString QtFileDialogService::existingDirectory(const QString& title, const QString& dir)
{
    QFileDialog dialog(promptParent(), title, dir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return runFileDialog(dialog);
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

#include "moc_QtServices.cpp"
