// htsim: plays the handheld terminal on the folder that stands for its drive.
//   htsim --drive <folder> show
//   htsim --drive <folder> value <trial file> <level F|L|P> <time> <param nr> <unit> <value | d:YYYY-MM-DD>
//   htsim --drive <folder> finish <trial file> <level> <time> <param nr>
//   htsim --drive <folder> note <trial file> <level> <time> <param nr> <text>
//   htsim --drive <folder> add-time <trial file> <time> <description>
//   htsim --drive <folder> add-param <trial file> <time> <level> <parameter code> [operation]
//   htsim --drive <folder> fill <trial file> [seed]     (a value for every unit of every parameter)
//   htsim --drive <folder> resend <trial file>          (offer all the trial's files again)

#include "HtCodes.h"
#include "TerminalSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace fennaro::kvserver;
using namespace fennaro::terminals;

namespace {

int number(const QString& text, const char* what)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok) throw HtFileError(QStringLiteral("%1 \"%2\" is not a number").arg(QLatin1String(what), text));
    return n;
}

int level(const QString& text)
{
    const int code = levelCode(text.left(1).toUpper());
    if (code < 0) throw HtFileError(QStringLiteral("level \"%1\" is not F, L or P").arg(text));
    return code;
}

float value(const QString& text)
{
    if (text.startsWith(QLatin1String("d:"))) {
        const QDate d = QDate::fromString(text.mid(2), Qt::ISODate);
        if (!d.isValid()) throw HtFileError(QStringLiteral("\"%1\" is not a date").arg(text.mid(2)));
        return float(HtGetDate(d));
    }
    bool ok = false;
    const float v = text.toFloat(&ok);
    if (!ok) throw HtFileError(QStringLiteral("value \"%1\" is not a number").arg(text));
    return v;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("htsim"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Handheld-terminal simulator"));
    p.addHelpOption();
    p.addOption({"drive", "Folder standing for the terminal's drive (env KVSERVER_DRIVE).", "folder"});
    p.addPositionalArgument("command", "show, value, finish, note, add-time or add-param");
    p.process(app);
    const QString drive = p.isSet("drive") ? p.value("drive") : qEnvironmentVariable("KVSERVER_DRIVE");
    const QStringList a = p.positionalArguments();
    if (drive.isEmpty() || a.isEmpty()) {
        std::fprintf(stderr, "%s", qPrintable(p.helpText()));
        return 2;
    }
    const auto need = [&](qsizetype n) {
        if (a.size() < n) throw HtFileError(QStringLiteral("%1 needs %2 arguments").arg(a.first()).arg(n - 1));
    };
    try {
        TerminalSimulator sim(drive);
        const QString cmd = a.first();
        if (cmd == QLatin1String("show")) {
            for (const QString& line : sim.describe())
                std::printf("%s\n", line.toUtf8().constData());
        } else if (cmd == QLatin1String("value")) {
            need(7);
            sim.setValue(a[1], level(a[2]), a[3], number(a[4], "parameter number"), number(a[5], "unit"), value(a[6]));
        } else if (cmd == QLatin1String("finish")) {
            need(5);
            sim.finishParameter(a[1], level(a[2]), a[3], number(a[4], "parameter number"));
        } else if (cmd == QLatin1String("note")) {
            need(6);
            sim.setNote(a[1], level(a[2]), a[3], number(a[4], "parameter number"), a[5]);
        } else if (cmd == QLatin1String("add-time")) {
            need(4);
            sim.addMeasurementTime(a[1], a[2], a[3]);
        } else if (cmd == QLatin1String("add-param")) {
            need(5);
            const int nr = sim.addParameter(a[1], a[2], level(a[3]), number(a[4], "parameter code"),
                                            a.size() > 5 && !a[5].isEmpty() ? a[5].at(0) : QChar());
            std::printf("%d\n", nr);
        } else if (cmd == QLatin1String("fill")) {
            need(2);
            std::printf("%d\n", sim.fillAllValues(a[1], a.size() > 2 ? quint32(number(a[2], "seed")) : 1u));
        } else if (cmd == QLatin1String("resend")) {
            need(2);
            sim.resend(a[1]);
        } else {
            throw HtFileError(QStringLiteral("unknown command \"%1\"").arg(cmd));
        }
    } catch (const HtFileError& e) {
        std::fprintf(stderr, "htsim: %s\n", e.text().debugText().toUtf8().constData());
        return 1;
    }
    return 0;
}
