/*
 * Carries out the statistics page's logic apart from its widgets. InitForKardex shows the trial's
 * last calculation time and loads its partial classifications. It starts the poll when this run
 * started a calculation for the trial. TGenberegnLogic polls the trial's calculated and printed
 * times every 500 ms until one appears or 15 minutes pass. TKardexKlassifikationLogic derives the
 * final classification from the ticked partial ones, and FinishCurrentKardex saves it onto the
 * trial row before the ticks, then frees the data. TDocumentHandling writes a stored calculation
 * document to the data folder and opens it with the desktop.
 */
#include "StatistiskeBeregninger.h"

#include <QRegularExpression>

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "KardexData.h"
#include "NotatLogic.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace fennaro {

namespace {
// Every text of the page is looked up under this form's name.
const QString kForm = QStringLiteral("frmStatistiskeBeregninger");

QString msg(const QString& module, const QString& key, const QString& def)
{
    return getTranslation(module, key, def);
}
} // namespace

// --- recalculation ------------------------------------------------------------------------

TGenberegnLogic::TGenberegnLogic(std::function<int()> currentKardexId, QObject* parent)
    : QObject(parent), m_current(std::move(currentKardexId))
{
    // Read once here; the label shows it for as long as a calculation is awaited.
    FWaitingForCalculationString = msg(kForm, QStringLiteral("string.labelWaitingForCalculation"),
                                       QStringLiteral("Venter på at beregningen bliver færdig ..."));
}

TGenberegnLogic::~TGenberegnLogic()
{
    StopTimer();
}

void TGenberegnLogic::StopTimer()
{
    // Deleting the timer ends the poll for good; the null pointer is what polling() and tick()
    // test.
    delete FRecalcFinishedPollTimer;
    FRecalcFinishedPollTimer = nullptr;
}

void TGenberegnLogic::StartWaitingForCalc(int KardexId)
{
    // A second start replaces the earlier timer, so only one poll runs and the wait's clock
    // restarts.
    StopTimer();
    FRecalcFinishedPollTimer = new QTimer(this);
    FRecalcFinishedPollTimer->setInterval(kPollMs);
    connect(FRecalcFinishedPollTimer, &QTimer::timeout, this, [this] {
        try {
            tick();
        } catch (...) {
            // A failing server call ends the wait; the central handling shows why.
            StopTimer();
            throw;
        }
    });
    FRecalcFinishedPollTimer->start();
    // The 15-minute limit counts on the monotonic clock, so a change of the wall clock neither
    // shortens nor lengthens the wait.
    m_waitStartedMs = Services::clock().monotonicMs();
    if (GenberegnUIRef) GenberegnUIRef->SetSidstBeregnetLabelText(FWaitingForCalculationString);
    // Remembered, so that coming back to this trial later resumes the wait instead of showing an
    // empty label.
    FCalcStartedKardexList.AddKardexId(KardexId);
}

QString TGenberegnLogic::timeText(const QDateTime& t)
{
    const QLocale l;
    QString s = l.toString(t.date(), QLocale::ShortFormat);
    if (t.time() != QTime(0, 0)) {
        // The long time without its zone: the calculation's time is the person's own clock.
        static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
        QString format = l.timeFormat(QLocale::LongFormat);
        format.remove(zone);
        s += u' ' + l.toString(t.time(), format.trimmed());
    }
    return s;
}

void TGenberegnLogic::tick()
{
    // A tick queued before StopTimer finds no timer and does nothing.
    if (!FRecalcFinishedPollTimer) return;
    // Stopped while the server is asked, and started again only when there is still no answer, so
    // ticks never pile up behind a slow call.
    FRecalcFinishedPollTimer->stop();
    // At shutdown the poll ends quietly, with the timer left stopped.
    if (QCoreApplication::closingDown()) return;
    const int id = m_current();
    // m_current gives -1 when the trial list is closed or empty, and the poll must not outlive the
    // current trial.
    if (id == -1) throw EAssertionFailed("The statistics poll runs without a current trial");
    bool calcNull = true, docNull = true;
    const QDateTime calc = TKardexData::GetKardexSidstBeregnetDateTime(id, calcNull);
    const QDateTime doc = TKardexData::GetKardexSidstUdskrevetDateTime(id, docNull);
    // The wait ends as soon as either time is set.
    if (calcNull && docNull) {
        // Still running; but a server that never answers is not waited for forever.
        if (Services::clock().monotonicMs() - m_waitStartedMs > kMaxWaitMs) {
            StopTimer();
            // Dropped from the started list, so a later visit to the trial does not start the wait
            // again.
            FCalcStartedKardexList.RemoveKardex(id);
            const QString text = msg(kForm, QStringLiteral("string.beregningSvarerIkke"),
                                     QStringLiteral("Beregningen er ikke blevet færdig inden for 15 minutter. "
                                                    "Prøv at opdatere siden senere, eller start beregningen igen."));
            if (GenberegnUIRef) GenberegnUIRef->SetSidstBeregnetLabelText(QString());
            Services::prompt().warn(text);
            return;
        }
        FRecalcFinishedPollTimer->start();
        return;
    }
    // The calculation time is preferred; the printed time is shown only when no calculation time
    // is stored.
    if (GenberegnUIRef) GenberegnUIRef->SetSidstBeregnetLabelText(timeText(calcNull ? doc : calc));
    StopTimer();
    FCalcStartedKardexList.RemoveKardex(id);
}

void TGenberegnLogic::InitSidstBeregnetDato_AndHandlePossibleStartWait(int KardexId)
{
    StopTimer();
    // With no trial the label is cleared and no wait starts.
    if (KardexId == -1) {
        if (GenberegnUIRef) GenberegnUIRef->SetSidstBeregnetLabelText(QString());
        return;
    }
    bool isNull = true;
    const QDateTime calc = TKardexData::GetKardexSidstBeregnetDateTime(KardexId, isNull);
    // A stored calculation time means the calculation is finished, so the trial leaves the started
    // list.
    if (!isNull) {
        if (GenberegnUIRef) GenberegnUIRef->SetSidstBeregnetLabelText(timeText(calc));
        FCalcStartedKardexList.RemoveKardex(KardexId);
    } else if (FCalcStartedKardexList.Exists(KardexId)) {
        StartWaitingForCalc(KardexId);
    } else if (GenberegnUIRef) {
        GenberegnUIRef->SetSidstBeregnetLabelText(QString());
    }
}

// --- classification -------------------------------------------------------------------------

TKardexKlassifikationData::TKardexKlassifikationData(int kardexId) : KardexId(kardexId)
{
    if (dtmCommon) dtmCommon->log(QStringLiteral("TKardexKlassifikationData.Create Value  = %1").arg(kardexId));
}

void TKardexKlassifikationData::load()
{
    // Each load replaces the rows, so calling it again gives the server's current state.
    rows.clear();
    std::unique_ptr<ClientDataSet> ds = dtmCommon->ProduceStoredProcedureWithResultset(
        QStringLiteral("exec pcvl_KardexDelKlassifikationer :kardexId, :languageId, :countryId"),
        {KardexId, dtmCommon->RealLanguageId(), dtmCommon->RealCountryId()});
    for (ds->first(); !ds->eof(); ds->next()) {
        Row r;
        const dataset::Field& id = ds->fieldByName(QStringLiteral("KardexDelKlassifikationerId"));
        // A null id means the trial lacks that partial classification; it is kept as a null
        // QVariant, not 0.
        r.KardexDelKlassifikationerId = id.isNull() ? QVariant() : QVariant(id.asInteger());
        r.DelKlasDisplayText = ds->fieldByName(QStringLiteral("DelKlasDisplayText")).asString();
        r.DelKlasTypeId = ds->fieldByName(QStringLiteral("DelKlasTypeId")).asInteger();
        r.SlutKlasLsnNr = ds->fieldByName(QStringLiteral("SlutKlasLsnNr")).asString();
        rows.append(r);
    }
    // The final code stored on the trial, read apart from the rows; Save compares against it.
    storedSlutKlas =
        dtmCommon->GetDBFunctionValue(QStringLiteral("dbo.fnGetKardexSlutKlassifikationLsnNr(:kardexId)"), {KardexId});
    // A blank stored code counts as none, so it compares equal to an untouched null code in Save.
    if (storedSlutKlas.toString().trimmed().isEmpty()) storedSlutKlas = QVariant();
    SlutKlasLsnNrVariant = storedSlutKlas;
}

void TKardexKlassifikationLogic::InitCurrentKardex(int id)
{
    // The previous trial's data goes first, so for -1 there is no data and a following Save does
    // nothing.
    FKardexKlassifikationData.reset();
    if (id == -1) return;
    FKardexKlassifikationData = std::make_unique<TKardexKlassifikationData>(id);
    IKardexKlassifikationUI* ui = KardexKlassifikationUIRef;
    // A failed load leaves an empty list rather than another trial's items, and the error goes on
    // to the caller.
    try {
        FKardexKlassifikationData->load();
        if (ui) {
            ui->ClearKlasList();
            for (const auto& r : std::as_const(FKardexKlassifikationData->rows))
                ui->AddKlasItem(r.KardexDelKlassifikationerId.isNull() ? -1 : r.KardexDelKlassifikationerId.toInt(),
                                r.DelKlasTypeId, r.DelKlasDisplayText);
        }
    } catch (...) {
        if (ui) ui->ClearKlasList();
        throw;
    }
    bool anyId = false;
    for (const auto& r : std::as_const(FKardexKlassifikationData->rows))
        anyId = anyId || !r.KardexDelKlassifikationerId.isNull();
    // When the trial has a partial classification and the list is writable, the final code is
    // worked out again from the ticks. Otherwise the stored code is shown as it is.
    if (anyId && !(readOnly && readOnly()))
        CalcSlutKlas();
    else
        showSlutKlas(FKardexKlassifikationData->SlutKlasLsnNrVariant);
}

QVariant TKardexKlassifikationLogic::greatestSlutKlas(const QList<TKardexKlassifikationData::Row>& rows,
                                                      const std::function<bool(int)>& ticked)
{
    QVariant result;
    for (const auto& r : rows) {
        if (!ticked(r.DelKlasTypeId)) continue;
        // Codes compare as text, so ticked rows with "120" and "130" give "130", but "9" beats
        // "10". The first ticked row sets the result even when its code is empty.
        if (result.isNull() || r.SlutKlasLsnNr > result.toString()) result = r.SlutKlasLsnNr;
    }
    return result;
}

void TKardexKlassifikationLogic::CalcSlutKlas()
{
    TKardexKlassifikationData* d = FKardexKlassifikationData.get();
    if (!d || !KardexKlassifikationUIRef) return;
    IKardexKlassifikationUI* ui = KardexKlassifikationUIRef;
    // The ticks come from the page, not from the loaded ids, so a click counts before it is saved.
    d->SlutKlasLsnNrVariant = greatestSlutKlas(d->rows, [ui](int type) { return ui->KlasTypeIdSelected(type); });
    // This one code brings a warning before it is shown.
    if (d->SlutKlasLsnNrVariant.toString() == QLatin1String("169001"))
        Services::prompt().warn(msg(kForm, QStringLiteral("string.AdvarselUdgaaetKlassifikation"),
                                    QStringLiteral("Advarsel: Forsøget får slutklassifikationen \"Udgået\".")));
    showSlutKlas(d->SlutKlasLsnNrVariant);
}

void TKardexKlassifikationLogic::showSlutKlas(const QVariant& code)
{
    if (!KardexKlassifikationUIRef) return;
    // A null code clears the text without asking the server.
    if (code.isNull()) {
        KardexKlassifikationUIRef->SetSlutKlasText(QVariant());
        return;
    }
    // The text shown is the server's description of the code in the program's language.
    KardexKlassifikationUIRef->SetSlutKlasText(dtmCommon->GetDBFunctionValue(
        QStringLiteral("dbo.fnGetSlutKlassifikationLsnBet(:lsnnr, :languageId)"), {code, dtmCommon->languageId()}));
}

bool TKardexKlassifikationLogic::Save(TdtmMain& dtm)
{
    TKardexKlassifikationData* d = FKardexKlassifikationData.get();
    // Without data or page there is nothing to save, and that counts as success.
    if (!d || !KardexKlassifikationUIRef) return true;
    if (readOnly && readOnly()) return true;
    QList<TKardexKlassifikationData::Row*> changed;
    for (auto& r : d->rows)
        if (KardexKlassifikationUIRef->KlasTypeIdSelected(r.DelKlasTypeId) == r.KardexDelKlassifikationerId.isNull())
            changed.append(&r);
    const QString now = d->SlutKlasLsnNrVariant.toString();
    // Nothing is written when no tick changed and the final code equals the stored one.
    if (changed.isEmpty() && now == d->storedSlutKlas.toString()) return true;
    dtmCommon->log(
        QStringLiteral("TKardexKlassifikationData.SaveSlutKlas dtmMain.CurrentKardexId = %1").arg(d->KardexId));
    ClientDataSet* k = dtm.cdKardex();
    // The trial row must still be the one the data was loaded for; otherwise nothing is written
    // and Save reports success.
    if (!k->active() || k->isEmpty() || dtm.CurrentKardexId() != d->KardexId) return true;
    if (k->state() != dataset::DataSetState::Edit && k->state() != dataset::DataSetState::Insert) k->edit();
    // A null final code writes null into klasnr; otherwise its text is written.
    k->fieldByName(QStringLiteral("klasnr")).setValue(d->SlutKlasLsnNrVariant.isNull() ? QVariant() : QVariant(now));
    k->post();
    // The final classification first, applied at once (a list closed without saving must not lose it):
    // the partial ones it comes from are stored only with it, so the two never disagree.
    if (!dtm.updateDataset(k)) {
        // Given up in the reconcile dialog: the page shows the classification as stored now.
        if (k->changeCount() == 0) InitCurrentKardex(d->KardexId);
        return false;
    }
    for (TKardexKlassifikationData::Row* r : std::as_const(changed)) {
        // A changed row without an id was ticked now, so the procedure gets 1 to add it; a row
        // with an id gets 0 to remove it.
        const bool ticked = r->KardexDelKlassifikationerId.isNull();
        dtmCommon->ExecStoredProcedure(QStringLiteral("exec pcvl_KardexDelKlasSave :kardexId, :typeId, :on"),
                                       {d->KardexId, r->DelKlasTypeId, ticked ? 1 : 0});
        // A placeholder id 0 or null brings the row in line with its tick, so a second Save sees
        // it as unchanged.
        r->KardexDelKlassifikationerId = ticked ? QVariant(0) : QVariant();
    }
    // The saved code becomes the stored one, so an immediate second Save writes nothing.
    d->storedSlutKlas = d->SlutKlasLsnNrVariant;
    return true;
}

// --- documents -------------------------------------------------------------------------------

QString TDocumentHandling::documentFileName(int documentTypeId, const QString& fileExt)
{
    // Types 1 and 2 get their own names, and any other type gets "_1".
    const QString name = documentTypeId == 1   ? QStringLiteral("StatRevision")
                         : documentTypeId == 2 ? QStringLiteral("StatResults")
                                               : QStringLiteral("_1");
    // Dots are removed first; an extension that safeExtension turns empty gives an empty name,
    // which the caller refuses.
    const QString ext = notat::safeExtension(QString(fileExt).remove(u'.'));
    return ext.isEmpty() ? QString() : name + u'.' + ext;
}

void TDocumentHandling::OpenOneTrialDocumentInStdExternalViewer(int aDocumentTypeId, int aTrialId, bool aLegacyODS,
                                                                bool aLegacySASLog, const QString& formName)
{
    if (aTrialId == -1) return;
    // At least one flag must be set, and the revision plot's procedure wins when both are.
    if (!aLegacyODS && !aLegacySASLog) throw EAssertionFailed("A document is either the revision plot or the log");
    std::unique_ptr<ClientDataSet> ds = dtmCommon->ProduceStoredProcedureWithResultset(
        aLegacyODS ? QStringLiteral("exec pcvl_GetKardexSASODS_Proc :kardexId")
                   : QStringLiteral("exec pcvl_GetKardexSASBeregningLogText_Proc :kardexId"),
        {aTrialId});
    // No stored document: the person is told, and nothing is written.
    if (ds->isEmpty()) {
        Services::prompt().inform(aLegacyODS ? msg(formName, QStringLiteral("string.visODSFejlIngen"),
                                                   QStringLiteral("Der findes ingen revisionsplot for forsøget."))
                                             : msg(formName, QStringLiteral("string.ShowSASLogTextNone"),
                                                   QStringLiteral("Der findes ingen beregningslog for forsøget.")));
        return;
    }
    const QString ext = QString(ds->fieldByName(QStringLiteral("FileExt")).asString()).remove(u'.');
    const QString fileName = documentFileName(aDocumentTypeId, ext);
    // Only known document types leave the program, under a name made of letters and digits.
    if (fileName.isEmpty() || !notat::isAllowedToOpen(ext)) {
        Services::prompt().warn(msg(formName, QStringLiteral("string.visDokumentTypeIkkeTilladt"),
                                    QStringLiteral("Dokumenter af typen \"%1\" kan ikke åbnes fra programmet."))
                                    .arg(ext.left(10)));
        return;
    }
    const QString target = QDir(dtmCommon->fnrFolder()).filePath(fileName);
    // The folder is made when missing, and an older file of the same name is removed before the
    // new one is written.
    QDir().mkpath(dtmCommon->fnrFolder());
    QFile::remove(target);
    QFile f(target);
    // A failed open or write stops with a message that names the target path in the platform's
    // separators.
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(ds->fieldByName(QStringLiteral("DocumentData")).value().toByteArray()) < 0)
        throw EAbortWithUserMessage(msg(formName, QStringLiteral("string.visDokumentKunneIkkeGemmes"),
                                        QStringLiteral("Dokumentet kunne ikke gemmes som %1."))
                                        .arg(QDir::toNativeSeparators(target)));
    f.close();
    // The result set is freed before the desktop opens the file.
    ds.reset();
    // When the desktop cannot open it, the file stays, and the warning tells where it was saved.
    if (!Services::shell().openUrl(QUrl::fromLocalFile(target)))
        Services::prompt().warn(msg(formName, QStringLiteral("string.visODSFejlVedEksternVisning"),
                                    QStringLiteral("Dokumentet kunne ikke vises. Det er gemt som %1."))
                                    .arg(QDir::toNativeSeparators(target)));
}

// --- the page's logic ---------------------------------------------------------------------------

TStatistiskeBeregningerLogic::TStatistiskeBeregningerLogic(TdtmMain& dtm)
    : m_dtm(dtm), m_genberegn(std::make_unique<TGenberegnLogic>([&dtm] {
          // -1 when the trial dataset is closed or empty, so the poll never asks about a trial the
          // list no longer shows.
          return dtm.cdKardex()->active() && !dtm.cdKardex()->isEmpty() ? dtm.CurrentKardexId() : -1;
      }))
{
    // Read at each use, so a lock that changes later is seen by the next Save or load.
    m_klas.readOnly = [&dtm] { return dtm.readOnlyState(); };
}

void TStatistiskeBeregningerLogic::SetUI(IGenberegnUI* g, IKardexKlassifikationUI* k)
{
    // Either may be null; each logic checks its reference before use.
    m_genberegn->GenberegnUIRef = g;
    m_klas.KardexKlassifikationUIRef = k;
}

int TStatistiskeBeregningerLogic::KardexId() const
{
    // The same rule as the poll's current-trial function in the constructor.
    const int current = m_dtm.cdKardex()->active() && !m_dtm.cdKardex()->isEmpty() ? m_dtm.CurrentKardexId() : -1;
    // A page that asks for its trial while another trial is current is treated as a programming
    // error.
    if (FKardexId != current) throw EAssertionFailed("The statistics page belongs to another trial");
    return FKardexId;
}

void TStatistiskeBeregningerLogic::InitForKardex(int aKardexId)
{
    // Remembered so that KardexId() can check the page still belongs to this trial.
    FKardexId = aKardexId;
    m_genberegn->InitSidstBeregnetDato_AndHandlePossibleStartWait(aKardexId);
    m_klas.InitCurrentKardex(aKardexId);
}

void TStatistiskeBeregningerLogic::FinishCurrentKardex()
{
    m_dtm.cdKardex_Forholdstalsled()->close();
    // Stopping the poll keeps the trial in the started list, so coming back resumes the wait.
    m_genberegn->StopTimer();
    m_klas.Save(m_dtm);
    // The data is freed after Save whatever it returns.
    m_klas.Free();
}

} // namespace fennaro

#include "moc_StatistiskeBeregninger.cpp"
