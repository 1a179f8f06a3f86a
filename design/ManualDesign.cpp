/*
 * Supports exchanging a design as a CSV file. It builds the proposed file name, tells whether a
 * chosen file is held open elsewhere, and rewrites the server's findings text with translated
 * phrases. The three functions share no state.
 */
#include "ManualDesign.h"

#include "Utils.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>

namespace fennaro {

QString manualDesignFileName(const QString& plannr, const QString& lbnr)
{
    // Both parts are trimmed before joining: " 123" and "4 " give "1234.csv".
    return plannr.trimmed() + lbnr.trimmed() + QStringLiteral(".csv");
}

bool manualDesignFileInUse(const QString& path)
{
    const QFileInfo fi(path);
    // A file that does not exist counts as free.
    if (!fi.exists()) return false;
    const QDir dir = fi.absoluteDir();
    // Lock files beside the file are checked first, so the system check runs only when neither is
    // present.
    if (dir.exists(QStringLiteral(".~lock.") + fi.fileName() + u'#') ||
        dir.exists(QStringLiteral("~$") + fi.fileName()))
        return true;
    return TOSUtils::IsFileInUse(path);
}

QString translateImportFindings(const QString& findings, const std::function<QString(const QString&)>& text)
{
    // In the order they are replaced; the codes end at a digit boundary.
    static const QList<QPair<QString, QString>> markers{
        {QStringLiteral("Error number "), QStringLiteral("string.ImportFromCSVErrorNumber")},
        {QStringLiteral("Other errors (possible follow/consequential errors)"),
         QStringLiteral("string.ImportFromCSVOtherErrorsHeader")},
        {QStringLiteral("Errorcode: 1"), QStringLiteral("string.ErrorCode1_ExtectedIntegerValueNotAnIntegerValue")},
        {QStringLiteral("Errorcode: 2"), QStringLiteral("string.ErrorCode2_NotWellFormedCsv")},
        {QStringLiteral("Errorcode: 3"), QStringLiteral("string._ErrorCode3_NullValueFromCsv")},
        {QStringLiteral("Errorcode: 5"), QStringLiteral("string.ErrorCode5_InternalNumberNotIncreasingByOne")},
        {QStringLiteral("Errorcode: 6"), QStringLiteral("string.ErrorCode6_InternalNumberNotStartingWithOne")},
        {QStringLiteral("Errorcode: 7"), QStringLiteral("string.ErrorCode7_PlanNumberNotEqualOnAllLines")},
        {QStringLiteral("Errorcode: 8"), QStringLiteral("string.ErrorCode8_SerialNumberNotEqualOnAllLines")},
        {QStringLiteral("Errorcode: 9"), QStringLiteral("string.ErrorCode9_DataCellNotUniqueInReplicate")},
        {QStringLiteral("Errorcode: 10"), QStringLiteral("string.ErrorCode10_LFNot0WhenVAERN")},
        {QStringLiteral("Errorcode: 11"), QStringLiteral("string.ErrorCode11_LF1NotNon0WhenALM")},
        // Codes of this server beyond the original eleven.
        {QStringLiteral("Errorcode: 12"), QStringLiteral("string.ErrorCode12_TreatmentNotInTrial")},
        {QStringLiteral("Errorcode: 13"), QStringLiteral("string.ErrorCode13_FileOfAnotherTrial")},
        {QStringLiteral("Errorcode: 14"), QStringLiteral("string.ErrorCode14_UnknownPlotType")},
        {QStringLiteral("Errorcode: 15"), QStringLiteral("string.ErrorCode15_TwoPlotsInOnePlace")},
        {QStringLiteral("Errorcode: 16"), QStringLiteral("string.ErrorCode16_ReplicatesOfDifferentSize")},
    };
    QString out = findings;
    for (const auto& [marker, key] : markers) {
        // Only markers ending in a digit are error codes and need the whole-number check below.
        const bool code = marker.at(marker.size() - 1).isDigit();
        const QString replacement = text(key);
        qsizetype from = 0;
        while ((from = out.indexOf(marker, from)) >= 0) {
            const qsizetype end = from + marker.size();
            // A match followed by another digit belongs to a longer code: in "Errorcode: 11",
            // "Errorcode: 1" ends before the second "1" and is skipped.
            if (code && end < out.size() && out.at(end).isDigit()) {
                from = end;
                continue;
            }
            out.replace(from, marker.size(), replacement);
            // The search resumes after the inserted text, so a replacement that contains its own
            // marker is not replaced again.
            from += replacement.size();
        }
    }
    // Markers run in list order over the text as changed so far, so a replacement that contains a
    // later marker is translated too.
    return out;
}

} // namespace fennaro
