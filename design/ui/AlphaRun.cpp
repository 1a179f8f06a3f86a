/*
 * Makes an alpha design on a worker thread while the GUI thread shows a modal progress window,
 * then reports the outcome. The window is a progress bar from 0 to 1000 that a 100 ms timer
 * redraws from the library caller's callsDone and callsTotal counters, which are reset before the
 * worker starts. An exception the worker throws is carried back as an exception_ptr and rethrown
 * only after the thread is joined and the window closed. When no error comes back, the caller's
 * notices are translated, duplicates are dropped, and they are shown in a single warning.
 */
#include "AlphaRun.h"

#include "DesignErrors.h"
#include "DesignUi.h"
#include "FsDesign.h"
#include "LattixCaller.h"
#include "Services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace fennaro {

namespace {

// The number of library calls the search needs for the list's factors 2 to 4, taken from
// TLattixCaller::callCount.
int alphaRunCalls(const TParcList& l)
{
    return TLattixCaller::callCount(l.antFak(), l.antLedF2(), l.antLedF3(), l.antLedF4());
}

// What the library said of a design it made all the same, in the session's language.
QString libraryNoticeText(const QString& module, const QString& said)
{
    // Known notices are matched on their leading text only, so any detail after it does not
    // matter; any other notice is wrapped whole into the generic text at %1.
    if (said.startsWith(QLatin1String("The time limit ran out before the design was scored")))
        return designText(module, QStringLiteral("string.designIkkeVurderet"),
                          QStringLiteral("Tiden løb ud, før designbiblioteket nåede at vurdere designet: "
                                         "dets effektivitet kendes ikke."));
    if (said.startsWith(QLatin1String("The efficiency of the cut design was not computed")))
        return designText(module, QStringLiteral("string.designSkaaretIkkeVurderet"),
                          QStringLiteral("Effektiviteten af det beskårne design blev ikke beregnet i den "
                                         "tilladte tid."));
    return designText(module, QStringLiteral("string.designbibliotekMeddeler"),
                      QStringLiteral("Designbiblioteket meddeler: %1"))
        .arg(said);
}

} // namespace

// Example: stageTime 0.5 minutes with antFak 2 and antLedF2 3 gives lrint(0.5 * 60 * 3) = 90
// seconds; with antFak 1 it is 30; with antFak 2 and antLedF2 0, std::max counts 1 level.
long alphaEstimateSeconds(const TParcList& l)
{
    // One stage time per level of factor 2; the further factors' levels are not counted.
    const int levels = l.antFak() > 1 ? std::max(l.antLedF2(), 1) : 1;
    return std::lrint(l.stageTime() * 60.0 * levels);
}

// The worker touches only the plot list; this thread waits in an event loop that
// paints, and the wait window is modal, so nothing else changes meanwhile.
void runAlphaWithWait(QWidget* parent, TParcList& l, const QString& title, const QString& module)
{
    const QString log = TLattixCaller::defaultLogFile();
    QDir().mkpath(QFileInfo(log).absolutePath());
    // The old log is removed so the listing holds only this run.
    if (QFile::exists(log)) QFile::remove(log);
    l.setLogfil(log);
    QString why;
    // A library that fails to load throws with its reason before any window is shown.
    if (!TLattixCaller::instance().load(&why)) throw EFsDesignError(why);
    const int calls = alphaRunCalls(l);
    const double secondsPerCall = l.stageTime() * 60.0;
    auto t = [&module](const char* key, const char* def) {
        return designText(module, QLatin1String(key), QString::fromUtf8(def));
    };
    QProgressDialog wait(parent);
    wait.setObjectName(QStringLiteral("frmWait"));
    wait.setWindowTitle(title);
    wait.setLabelText(t("string.soegerDesign", "Designbiblioteket søger et alpha design ..."));
    wait.setCancelButton(nullptr);
    wait.setRange(0, 1000);
    wait.setMinimumDuration(0);
    wait.setWindowModality(Qt::ApplicationModal);
    wait.setValue(0);
    wait.show();
    QApplication::processEvents();

    std::exception_ptr error;
    TLattixCaller& caller = TLattixCaller::instance();
    // Reset before the worker starts, so the first tick does not read the previous run's counts.
    caller.callsDone = 0;
    caller.callsTotal = calls;
    // Exceptions cannot cross threads, so the worker stores any of them in error; it is rethrown
    // on this thread below.
    QThread* worker = QThread::create([&l, &error] {
        try {
            l.makeDesign();
        } catch (...) {
            error = std::current_exception();
        }
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    int lastDone = 0;
    // When callsDone last changed, in ms since clock started; the fraction of the current call is
    // measured from here.
    qint64 callStart = 0;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &wait, [&] {
        const int doneCalls = caller.callsDone.load(), total = std::max(1, caller.callsTotal.load());
        if (doneCalls != lastDone) {
            lastDone = doneCalls;
            callStart = clock.elapsed();
        }
        // The current call's share is estimated from elapsed time against secondsPerCall, floored
        // at 0.1 s to avoid dividing by zero, and capped at 0.95 so the bar never shows a call
        // finished before the counter moves. Example: total 4, 1 done, 15 s into a 30 s call gives
        // within 0.5 and a value of 1000 * 1.5 / 4 = 375.
        const double within = std::min(0.95, (clock.elapsed() - callStart) / 1000.0 / std::max(secondsPerCall, 0.1));
        wait.setValue(int(1000.0 * (doneCalls + within) / total));
        wait.setLabelText(t("string.soegerDesignNiveau", "Designbiblioteket søger: kald %1 af %2")
                              .arg(std::min(doneCalls + 1, total))
                              .arg(total));
    });
    tick.start();
    worker->start();
    // The loop is skipped when the worker has already finished; wait() joins the thread in either
    // case before it is deleted.
    if (!worker->isFinished()) loop.exec();
    worker->wait();
    delete worker;
    tick.stop();
    wait.close();
    if (error) std::rethrow_exception(error);
    // A design made all the same may come with the library's word on it: the person
    // reads it before approving the design.
    QStringList notices;
    for (const QString& said : caller.lastNotices())
        if (const QString text = libraryNoticeText(module, said); !notices.contains(text)) notices << text;
    if (!notices.isEmpty()) Services::prompt().warn(notices.join(QStringLiteral("\n\n")));
}

} // namespace fennaro
