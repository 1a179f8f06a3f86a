/*
 * Two static actions move the host's current trial's manual design between the server and a CSV
 * file, with texts looked up under the "frameDesign" module. The export asks the server for the
 * CSV text through getExportToCsv, which fills the second argument, and writes that text unchanged
 * to the chosen file. The import checks rights, measurement data and approval before any file
 * dialog opens. It then asks for confirmation, checks the file, and sends the text in one kept
 * call. It reloads the trial after success or after a refusal, and shows the findings when the
 * server rejects the file's contents.
 */
#include "ManuelDesignHighLevel.h"

#include "ClientDataSet.h"
#include "DesignErrors.h"
#include "DesignHost.h"
#include "DesignUi.h"
#include "ExceptProcessor.h"
#include "KeptCalls.h"
#include "ManualDesign.h"
#include "RemoteErrors.h"
#include "Services.h"
#include "Utils.h"
#include "WaitWindow.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace fennaro {

namespace {
const QString kFrameModule = QStringLiteral("frameDesign");

// Looks up a text under this file's module; def is the text used when the key has no entry.
QString t(const QString& key, const QString& def)
{
    return designText(kFrameModule, key, def);
}

// The current trial; with none a beep and a silent stop.
int currentTrial(IDesignHost* host)
{
    // A null host counts as no trial and gives -1, so every caller stops at its id < 0 check.
    const int id = host ? host->currentKardexId() : -1;
    if (id < 0) Services::shell().beep();
    return id;
}

QString documentsDir()
{
    // The trailing slash lets a file name be appended directly, as the export does with the
    // proposed name.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/';
}

void showLocked()
{
    Services::prompt().warn(t(QStringLiteral("string.msgManuelDesignFilenErLaast"),
                              QStringLiteral("Filen er åben i et andet program (f.eks. Excel). Luk den dér og prøv "
                                             "igen.")));
}
} // namespace

void TManuelDesignHighLevel::EksporterDesignTilCSVExcelActionExecute(IDesignHost* host, const QString& aPlanNrString,
                                                                     const QString& aLbNr)
{
    const int id = currentTrial(host);
    if (id < 0) return;
    const QString proposed = documentsDir() + manualDesignFileName(aPlanNrString, aLbNr);
    const QString file = Services::fileDialog().saveFileName(
        t(QStringLiteral("string.eksportTitel"), QStringLiteral("Eksporter design til Excel (.CSV)")), proposed,
        t(QStringLiteral("string.csvFiler"), QStringLiteral("CSV files")) + QStringLiteral(" (*.csv)"),
        QStringLiteral("csv"));
    if (file.isEmpty()) return;
    // The lock is checked before the server is asked, so no export work is done for a file that
    // could not be written.
    if (manualDesignFileInUse(file)) {
        showLocked();
        return;
    }
    {
        // The wait indicator is ended by the scope guard even when invoke or the save throws, and
        // the braces end it before the closing message is shown.
        stWait();
        const auto restore = qScopeGuard([] { endWait(); });
        // The second slot starts empty and is read back after the call. invoke takes the list by
        // reference, so the server's CSV text arrives in it.
        QVariantList args{id, QString()};
        host->invoke(QStringLiteral("getExportToCsv"), args);
        try {
            TUtils::SaveStringToFile(args.value(1).toString(), file);
        } catch (const std::exception& e) {
            // File errors leave as the design module's own error, which carries the library's
            // message.
            throw EFsDesignError(QString::fromStdString(e.what()));
        }
    }
    Services::prompt().inform(
        t(QStringLiteral("string.msgManuelDesignExportFaerdig"), QStringLiteral("Designet er eksporteret.")));
}

void TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(IDesignHost* host, const QString& title)
{
    const int id = currentTrial(host);
    if (id < 0) return;
    // All three refusals come before the file dialog opens, so a person without rights, or a trial
    // with measurements or an approval, is never asked for a file.
    if (!host->isPlanOwnerOrMore(id)) {
        Services::prompt().inform(t(QStringLiteral("string.msgImporterManuelDesignIkkeRettighed"),
                                    QStringLiteral("Du har ikke rettighed til at importere design i dette forsøg.")));
        return;
    }
    // Measurement data stop the import first, approved or not.
    if (host->anyMeasurementData(id)) {
        Services::prompt().ask(PromptKind::Confirmation, QString(),
                               t(QStringLiteral("string.msgImporterManuelDesignDerFindesData"),
                                 QStringLiteral("Der findes måledata i forsøget; designet kan ikke importeres.")),
                               {PromptButton::Close}, PromptButton::Close);
        return;
    }
    // An approved design changes only once its approval is undone (the server holds to it too).
    if (fieldText(host->dataSet(QStringLiteral("cdGrundopl")), QStringLiteral("DES_GODK")) == QLatin1String("Ja")) {
        Services::prompt().inform(t(QStringLiteral("string.designGodkendt"),
                                    QStringLiteral("Designet er godkendt; fjern godkendelsen først.")));
        return;
    }
    const QString file = Services::fileDialog().openFileName(
        title, documentsDir(),
        t(QStringLiteral("string.csvFiler"), QStringLiteral("CSV files")) + QStringLiteral(" (*.csv)"),
        QStringLiteral("csv"));
    if (file.isEmpty()) return;
    QString question = t(QStringLiteral("string.msgImporterManuelDesignErDuSikker"),
                         QStringLiteral("%FunktionsNavn%: forsøgets design erstattes af filens. Er du sikker?"));
    // The placeholder is replaced by the title, so the question names the operation the person
    // chose.
    question.replace(QStringLiteral("%FunktionsNavn%"), title);
    if (Services::prompt().ask(PromptKind::Confirmation, title, question, {PromptButton::Yes, PromptButton::No},
                               PromptButton::No) != PromptButton::Yes)
        return;
    // The layout the page shows goes with the text: the server refuses to replace a design another
    // person stored since.
    dataset::ClientDataSet* shown = host->dataSet(QStringLiteral("cdDesign"));
    // A stamp goes along only when the page's design data set exists and is open. Otherwise a null
    // value is sent in that slot.
    const QVariant seenLayout = shown && shown->active() ? QVariant(shownLayoutStamp(shown)) : QVariant();
    // The lock is checked only after the confirmation, so a file opened in the meantime is still
    // caught.
    if (manualDesignFileInUse(file)) {
        showLocked();
        return;
    }
    // A design file is small; a large one is something else and is not read whole.
    if (QFileInfo(file).size() > kMaxManualDesignFileBytes) {
        Services::prompt().warn(t(QStringLiteral("string.msgManuelDesignFilenForStor"),
                                  QStringLiteral("Filen er for stor til at være et design (højst %1 kB)."))
                                    .arg(kMaxManualDesignFileBytes / 1024));
        return;
    }
    QString text;
    try {
        // The whole file is read into one string, which goes to the server as it is.
        text = TUtils::LoadStringFromFile(file);
    } catch (const std::exception& e) {
        throw EFsDesignError(QString::fromStdString(e.what()));
    }
    // One call with its own mark: a lost connection keeps the import for its person, and it is stored once.
    try {
        stWait();
        const auto restore = qScopeGuard([] { endWait(); });
        sendKeptCall([host](const QString& method, QVariantList& a) { return host->invoke(method, a); },
                     designImportCall(), {id, text, seenLayout}, id, QFileInfo(file).fileName());
    } catch (const remote::SocketError&) {
        Services::prompt().warn(t(QStringLiteral("string.importForbindelseBevaret"),
                                  QStringLiteral("Forbindelsen til serveren blev afbrudt under importen af designet. "
                                                 "Importen er bevaret og tilbydes dig igen, når du logger på; den "
                                                 "gemmes kun én gang.")));
        throw;
    } catch (const remote::RemoteError& e) {
        // When the lost connection is routed elsewhere, the import ends here without a message or
        // a reload.
        if (routeLostConnection()) return;
        // A file with findings: they are shown, and the design stays as it was.
        if (e.message().startsWith(QLatin1String(kImportFindingsMarker))) {
            const QString msg =
                t(QStringLiteral("string.ImportFromCSVNotSuccess"), QStringLiteral("Designet blev ikke importeret.")) +
                QStringLiteral("\r\n\r\n") + e.message();
            Services::prompt().warn(translateImportFindings(msg, [](const QString& key) { return t(key, key); }));
            return;
        }
        // Refused: the page shows what is stored, and the refusal is told through the one door.
        host->trialChanged();
        throw;
    }
    Services::prompt().inform(
        t(QStringLiteral("string.msgManuelDesignImportFaerdig"), QStringLiteral("Designet er importeret.")));
    // The success message comes first and the reload second, so a reload failure cannot hide that
    // the import was stored.
    host->trialChanged();
}

} // namespace fennaro
