#include "RecoveredChanges.h"

#include "ClientDataSet.h"
#include "Paths.h"
#include "ShownCaption.h"
#include "Translation.h"

#include <QDir>
#include <QFile>

namespace fennaro {

const char* const kReadableChangesFile = "changes.txt";
const char* const kRecoveryTrialProperty = "fennaroRecoveryTrialId";

namespace {
const QString kOffered = QStringLiteral("offered");

std::function<QString(qint64)>& trialNamer()
{
    static std::function<QString(qint64)> namer;
    return namer;
}

std::function<QString(qint64)>& planNamer()
{
    static std::function<QString(qint64)> namer;
    return namer;
}

QString valueText(const dataset::Field& f, const QVariant& v)
{
    return v.isNull() ? getTranslation(QStringLiteral("global"), QStringLiteral("string.tom"), QStringLiteral("(tom)"))
                      : f.formatValue(v, true);
}
} // namespace

QStringList recoveredChangeFolders()
{
    const QDir root(Paths::localDataDir() + QStringLiteral("recovery"));
    QStringList out;
    for (const QString& name : root.entryList({QStringLiteral("unsent-*")}, QDir::Dirs, QDir::Name))
        if (!QFile::exists(root.filePath(name + u'/' + kOffered))) out << root.filePath(name);
    return out;
}

void setRecoveryTrialNamer(std::function<QString(qint64)> namer)
{
    trialNamer() = std::move(namer);
}

void setRecoveryPlanNamer(std::function<QString(qint64)> namer)
{
    planNamer() = std::move(namer);
}

QStringList readableChanges(const QString& packetFile, const dataset::ClientDataSet& captionsFrom)
{
    // Read from the kept packet: the live dataset's cursor is not moved (its scroll handlers would run).
    dataset::ClientDataSet ds;
    ds.loadFromFile(packetFile);
    QStringList lines;
    // Whose row it is: the trial's number, else the plan's.
    const dataset::Field* trial = ds.findField(QStringLiteral("kardex_id"));
    const dataset::Field* planNr = ds.findField(QStringLiteral("PLANNR"));
    const dataset::Field* plan = ds.findField(QStringLiteral("planid_id"));
    const QVariant ownTrial = captionsFrom.property(kRecoveryTrialProperty);
    const QString trialWord =
        getTranslation(QStringLiteral("global"), QStringLiteral("string.forsoeg"), QStringLiteral("Forsøg"));
    const QString planWord =
        getTranslation(QStringLiteral("global"), QStringLiteral("string.plan"), QStringLiteral("Plan"));
    const QString newRow =
        getTranslation(QStringLiteral("global"), QStringLiteral("string.nyRaekke"), QStringLiteral("ny række"));
    auto named = [](const std::function<QString(qint64)>& namer, qint64 id) {
        const QString name = namer ? namer(id) : QString();
        return name.isEmpty() ? QString::number(id) : name;
    };
    for (ds.first(); !ds.eof(); ds.next()) {
        const dataset::UpdateStatus status = ds.updateStatus();
        if (status == dataset::UpdateStatus::Unmodified) continue;
        QString who;
        if (trial && !trial->isNull())
            who = trialWord + u' ' + named(trialNamer(), trial->value().toLongLong());
        else if (ownTrial.isValid() && !ownTrial.isNull())
            who = trialWord + u' ' + named(trialNamer(), ownTrial.toLongLong());
        else if (planNr && !planNr->isNull())
            who = planWord + u' ' + planNr->asString();
        else if (plan && !plan->isNull())
            who = planWord + u' ' + named(planNamer(), plan->value().toLongLong());
        QStringList changed;
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const dataset::Field& f = ds.field(i);
            if (f.fieldKind() != dataset::FieldKind::Data || f.isKey() || &f == trial || &f == plan) continue;
            // As the window shows the field, else as the program names it.
            const dataset::Field* shown = captionsFrom.findField(f.fieldName());
            const QString caption = shown ? dataset::shownCaption(*shown) : f.caption();
            if (status == dataset::UpdateStatus::Inserted) {
                if (!f.isNull()) changed << caption + QStringLiteral(": ") + valueText(f, f.value());
            } else if (f.oldValue() != f.value()) {
                changed << caption + QStringLiteral(": ") + valueText(f, f.oldValue()) + QStringLiteral(" → ") +
                               valueText(f, f.value());
            }
        }
        if (changed.isEmpty()) continue;
        QString line = who;
        if (status == dataset::UpdateStatus::Inserted)
            line += (line.isEmpty() ? QString() : QStringLiteral(", ")) + newRow;
        lines << (line.isEmpty() ? QString() : line + QStringLiteral(": ")) + changed.join(QStringLiteral("; "));
    }
    return lines;
}

QString describeRecoveredChanges(const QString& folder)
{
    QStringList lines;
    const QDir dir(folder);
    // Written when they were kept, with the fields' captions and the trials' numbers.
    QFile readable(dir.filePath(QLatin1String(kReadableChangesFile)));
    if (readable.open(QIODevice::ReadOnly | QIODevice::Text)) return QString::fromUtf8(readable.readAll());
    for (const QString& file : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        dataset::ClientDataSet ds;
        try {
            ds.loadFromFile(dir.filePath(file));
        } catch (const std::exception& e) {
            lines << file + QStringLiteral(": ") + QString::fromUtf8(e.what());
            continue;
        }
        lines << QString() << file.chopped(4);
        for (ds.first(); !ds.eof(); ds.next()) {
            const dataset::UpdateStatus status = ds.updateStatus();
            if (status == dataset::UpdateStatus::Unmodified) continue;
            QStringList key, changed;
            for (int i = 0; i < ds.fieldCount(); ++i) {
                const dataset::Field& f = ds.field(i);
                if (f.fieldKind() != dataset::FieldKind::Data) continue;
                if (f.isKey()) key << f.fieldName() + u'=' + valueText(f, f.value());
                if (status == dataset::UpdateStatus::Inserted) {
                    if (!f.isNull()) changed << f.fieldName() + QStringLiteral(": ") + valueText(f, f.value());
                } else if (f.oldValue() != f.value()) {
                    changed << f.fieldName() + QStringLiteral(": ") + valueText(f, f.oldValue()) +
                                   QStringLiteral(" -> ") + valueText(f, f.value());
                }
            }
            const QString what =
                status == dataset::UpdateStatus::Inserted ? QStringLiteral("+ ") : QStringLiteral("* ");
            lines << what + (key.isEmpty() ? QString() : key.join(QStringLiteral(", ")) + QStringLiteral(": ")) +
                         changed.join(QStringLiteral("; "));
        }
    }
    return QDir::toNativeSeparators(folder) + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void markRecoveredChangesOffered(const QString& folder)
{
    QFile marker(QDir(folder).filePath(kOffered));
    if (marker.open(QIODevice::WriteOnly)) marker.write("1");
}

} // namespace fennaro
