#pragma once
// Scripted services for tests: queue the answers, read back what was asked.
// Install them with ScopedServices so every test restores the defaults.

#include "Services.h"

#include <QQueue>
#include <QStringList>

namespace fennaro {

class ScriptedPrompt final : public IPromptService {
public:
    struct Asked {
        PromptKind kind;
        QString title;
        QString text;
        QList<PromptButton> buttons; // of a question
    };
    QQueue<PromptButton> answers; // empty: the default button
    QQueue<QString> texts;        // answers of inputText; empty: cancelled
    QList<Asked> asked;

    PromptButton ask(PromptKind kind, const QString& title, const QString& text, const QList<PromptButton>& buttons,
                     PromptButton def) override
    {
        asked.append({kind, title, text, buttons});
        if (!answers.isEmpty()) return answers.dequeue();
        if (def != PromptButton::None) return def;
        return buttons.isEmpty() ? PromptButton::Ok : buttons.first();
    }
    // The answer Escape would give, per question asked with one (None for the others).
    QList<PromptButton> escapes;
    PromptButton askEscaping(PromptKind kind, const QString& title, const QString& text,
                             const QList<PromptButton>& buttons, PromptButton def, PromptButton escape) override
    {
        escapes.append(escape);
        return ask(kind, title, text, buttons, def);
    }
    bool inputText(const QString& title, const QString& label, QString* value) override
    {
        asked.append({PromptKind::Information, title, label, {}});
        if (texts.isEmpty()) return false;
        *value = texts.dequeue();
        return true;
    }
};

class ScriptedFileDialog final : public IFileDialogService {
public:
    QQueue<QString> names; // empty: cancelled
    QStringList suffixes;  // the default suffix each open or save dialog was asked with
    QStringList filters;   // the filters each open dialog was shown with
    QString openFileName(const QString&, const QString&, const QString& filter,
                         const QString& suffix = QString()) override
    {
        suffixes.append(suffix);
        filters.append(filter);
        return next();
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString& suffix = QString()) override
    {
        suffixes.append(suffix);
        return next();
    }
    QString existingDirectory(const QString&, const QString&) override { return next(); }

private:
    QString next() { return names.isEmpty() ? QString() : names.dequeue(); }
};

class RecordingShell final : public IShellService {
public:
    QList<QUrl> opened;
    struct Started {
        QString program;
        QStringList args;
        QString workingDir;
    };
    QList<Started> started;
    int beeps = 0;
    bool startResult = true;
    bool openResult = true; // false: the desktop has no program for what was opened

    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return openResult;
    }
    bool startDetached(const QString& program, const QStringList& args, const QString& workingDir) override
    {
        started.append({program, args, workingDir});
        return startResult;
    }
    void beep() override { ++beeps; }
};

class FakeClock final : public IClock {
public:
    QDateTime current = QDateTime(QDate(2026, 6, 1), QTime(12, 0));
    qint64 ms = 0;
    QDateTime now() const override { return current; }
    qint64 monotonicMs() const override { return ms; }
    void advance(qint64 deltaMs)
    {
        ms += deltaMs;
        current = current.addMSecs(deltaMs);
    }
};

class RecordingSleeper final : public ISleeper {
public:
    QList<int> slept;
    FakeClock* clock = nullptr; // advanced by each sleep when set
    void sleepMs(int ms) override
    {
        slept.append(ms);
        if (clock) clock->advance(ms);
    }
};

// Installs the given doubles for one scope and restores the defaults after.
class ScopedServices {
public:
    ScopedServices(IPromptService* p = nullptr, IShellService* s = nullptr, IClock* c = nullptr, ISleeper* sl = nullptr,
                   IFileDialogService* f = nullptr)
    {
        if (p) Services::setPrompt(p);
        if (s) Services::setShell(s);
        if (c) Services::setClock(c);
        if (sl) Services::setSleeper(sl);
        if (f) Services::setFileDialog(f);
    }
    ~ScopedServices()
    {
        Services::setPrompt(nullptr);
        Services::setShell(nullptr);
        Services::setClock(nullptr);
        Services::setSleeper(nullptr);
        Services::setFileDialog(nullptr);
    }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;
};

} // namespace fennaro
