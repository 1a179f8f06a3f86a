#include "RecoveredChanges.h"

#include "ClientDataSet.h"
#include "Paths.h"

#include <QDir>
#include <QFile>

namespace fennaro {
namespace {
const QString kOffered = QStringLiteral("offered");

QString valueText(const dataset::Field& f, const QVariant& v)
{
    return v.isNull() ? QStringLiteral("(tom)") : f.formatValue(v, false);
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

QString describeRecoveredChanges(const QString& folder)
{
    QStringList lines;
    const QDir dir(folder);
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
