/*
 * Holds the widget-free logic behind the plan's basis and design pages. Free functions derive the
 * replicate, row and factor choices of a design type and fill numbered messages. Most TpPlanOps
 * methods call connectTrialPlan on the shared TdtmTrialPlan before invoking a named server method
 * on its trial-plan connection. The refusal checks read the plan record in cdPlanId, so approving
 * goes acceptRefusal first, which reads the record again, then acceptPlan. Changing calls set the
 * dtm's tpChanged or tpLigeGodkendt flags only after the server call returns.
 */
#include "TpPlanOps.h"

#include "ClientDataSet.h"
#include "KeptCalls.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "Utils.h"

#include <QDateTime>
#include <QVariant>
#include <QtMath>

namespace fennaro {

// An unknown type offers nothing. A type with ParcFord_kode 3 offers only its maxF1. Any other
// type offers MinGent to MaxGent inclusive, so 2 and 4 give {2, 3, 4}, and a minimum above the
// maximum gives an empty list.
QList<int> replicateChoices(const TpDesignType& type)
{
    if (!type.found) return {};
    if (type.parcFordKode == 3) return {type.maxF1};
    QList<int> out;
    for (int i = type.minGent; i <= type.maxGent; ++i)
        out.append(i);
    return out;
}

QList<int> rowChoices(const QString& forsnr, int f2, int antGent)
{
    // The strip-plot design offers F2 and, above one replicate, F2 times the replicates: f2 3 with
    // antGent 4 gives {3, 12}, and with antGent 1 gives only {3}.
    if (forsnr.trimmed().toInt() == kStripPlotDesignType) {
        QList<int> out{f2};
        if (antGent > 1) out.append(f2 * antGent);
        return out;
    }
    // Every divisor of the replicate count in rising order: antGent 6 gives {1, 2, 3, 6}, and zero
    // or a negative count gives an empty list.
    QList<int> out;
    for (int i = 1; i <= antGent; ++i)
        if (antGent % i == 0) out.append(i);
    return out;
}

QString fillNumbers(QString text, std::initializer_list<int> numbers)
{
    // The search resumes after the digits just written, so each marker is filled once and in
    // order: "between %d and %d" with {2, 40} gives "between 2 and 40". Numbers left over once the
    // markers run out are ignored, and markers left over stay as they are.
    qsizetype from = 0;
    for (int n : numbers) {
        const qsizetype at = text.indexOf(QStringLiteral("%d"), from);
        if (at < 0) break;
        const QString digits = QString::number(n);
        text.replace(at, 2, digits);
        from = at + digits.size();
    }
    return text;
}

// A count outside 1..4 is never complete, and only the first noOfFaktor entries are checked, so
// levels in unused factors do not matter.
bool factorsComplete(int noOfFaktor, const int (&f)[4])
{
    if (noOfFaktor < 1 || noOfFaktor > 4) return false;
    for (int i = 0; i < noOfFaktor; ++i)
        if (f[i] < 1) return false;
    return true;
}

ShowDesignForPlanFactory& showDesignForPlanFactory()
{
    // A function-local static, so there is one factory for the whole program, built on first use
    // and empty until something assigns it.
    static ShowDesignForPlanFactory factory;
    return factory;
}

namespace {
// Gives 0 when the dataset is closed or has no row, so callers treat a missing plan as one without
// levels or replicates.
int planValue(ClientDataSet* ds, const char* field)
{
    if (!ds->active() || ds->isEmpty()) return 0;
    return ds->fieldByName(QLatin1String(field)).asInteger();
}
} // namespace

// --- numbers ------------------------------------------------------------------------------------

QStringList TpPlanOps::plannumre(const QString& hostaar, const QString& fagomraade, int tvknr)
{
    // Each row's first column, trimmed, in the order the procedure returns them.
    auto ds = dtmCommon->ProduceStoredProcedureWithResultset(
        QStringLiteral("exec pcqv_GetPlannumre :hostaar, :fagomr, :tvknr"), {hostaar, fagomraade.toInt(), tvknr});
    QStringList out;
    for (ds->first(); !ds->eof(); ds->next())
        out.append(ds->field(0).asString().trimmed());
    return out;
}

bool TpPlanOps::plannrExists(const QString& plannr)
{
    m_dtm.connectTrialPlan();
    // The third argument goes in as false and is read back after invoke as the answer.
    QVariantList args{plannr, dtmCommon->countryId(), false};
    m_dtm.shConTrialPlan()->invoke(QStringLiteral("plannrExists"), args);
    return args.value(2).toBool();
}

QString TpPlanOps::ForlaengetPlanNrFromPivotPlanId(int planid)
{
    const QVariant v =
        dtmCommon->GetDBFunctionValue(QStringLiteral("dbo.CalcForlaengetPlanNrFromPivotPlanId(:planid)"), {planid});
    // A null or invalid server value gives the fixed text "FEJL6735/" instead of an empty number.
    return v.isNull() || !v.isValid() ? QStringLiteral("FEJL6735/") : v.toString();
}

QString TpPlanOps::deviationReports(int planid, const std::function<QString(const QString&)>& label)
{
    auto ds = dtmCommon->ProduceStoredProcedureWithResultset(
        QStringLiteral("exec Dbvl_Query_AfvigerRapporterTilInfoVedKopierPlan :planid"), {planid});
    // Each report becomes four labelled blocks (sket, cause, solution, initials) split by blank
    // lines. Reports are split by two blank lines, under the dialog title.
    const QString br = QStringLiteral("\r\n");
    const QString sket = label(QStringLiteral("string.SketLabelText")),
                  aarsag = label(QStringLiteral("string.AarsagLabelText")),
                  loesning = label(QStringLiteral("string.LoesningLabelText")),
                  ini = label(QStringLiteral("string.InitialerLabelText"));
    QStringList entries;
    for (ds->first(); !ds->eof(); ds->next()) {
        // Reads from whichever row the loop currently has, because the lambda captures ds by
        // reference.
        auto f = [&](const char* n) { return ds->fieldByName(QLatin1String(n)).asString(); };
        entries.append(sket + QLatin1Char(':') + br + f("SKET") + br + br + aarsag + QLatin1Char(':') + br +
                       f("AARSAG") + br + br + loesning + QLatin1Char(':') + br + f("LOESNING") + br + br + ini +
                       QStringLiteral(": ") + f("INI"));
    }
    // No reports gives an empty text, title included, so the caller can tell there is nothing to
    // show.
    if (entries.isEmpty()) return QString();
    return label(QStringLiteral("string.InfoDialogTitle")) + br + br + entries.join(br + br + br);
}

// --- plans ---------------------------------------------------------------------------------------

int TpPlanOps::addPlanId(const QString& plannr, const QString& hostaar, int fagomr)
{
    m_dtm.connectTrialPlan();
    QVariantList args{m_dtm.tvknr(), plannr, hostaar, 1, fagomr};
    return m_dtm.shConTrialPlan()->invoke(QStringLiteral("addPlanId"), args).toInt();
}

int TpPlanOps::copyPlanId(int sourceId, const QString& plannr, const QString& hostaar, int fagomr)
{
    m_dtm.connectTrialPlan();
    QVariantList args{sourceId, m_dtm.tvknr(), plannr, hostaar, 1, fagomr};
    return m_dtm.shConTrialPlan()->invoke(QStringLiteral("copyPlanId"), args).toInt();
}

QString TpPlanOps::deleteRefusalKey() const
{
    // The existing-trials check comes first, so its key wins when both refusals hold.
    if (m_dtm.fsExists) return QStringLiteral("string.cannotDeletePlanId");
    if (!m_dtm.sidsteUdfAar) return QStringLiteral("string.cannotDeleteEjSidsteUdfAaar");
    return QString();
}

void TpPlanOps::deletePlanid(int planid)
{
    m_dtm.connectTrialPlan();
    m_dtm.shConTrialPlan()->call(QStringLiteral("deletePlanid"), {planid});
}

int TpPlanOps::minAlphaLed()
{
    // The server value is rounded to the nearest integer, so a fractional answer still gives a
    // whole count.
    return qRound(dtmCommon->scCommon()->call(QStringLiteral("minAlphaLed")).toDouble());
}

int TpPlanOps::maxAlphaLed()
{
    return qRound(dtmCommon->scCommon()->call(QStringLiteral("maxAlphaLed")).toDouble());
}

bool TpPlanOps::planGone() const
{
    const ClientDataSet* p = m_dtm.cdPlanId();
    // A closed dataset is not taken as a deleted plan; only an open one that found no row is.
    return p->active() && p->isEmpty();
}

bool TpPlanOps::planApproved() const
{
    ClientDataSet* p = m_dtm.cdPlanId();
    // An approval is a non-null GODKENDT on the current row.
    return p->active() && !p->isEmpty() && !p->fieldByName(QStringLiteral("GODKENDT")).isNull();
}

QString TpPlanOps::planGoneText(const std::function<QString(const QString&, const QString&)>& text)
{
    return text(QStringLiteral("string.planGone"),
                QStringLiteral("Forsøgsplanen findes ikke længere. En anden bruger har slettet den."));
}

QString TpPlanOps::acceptRefusal(const std::function<QString(const QString&, const QString&)>& text)
{
    // The record is opened and read again before any check, so the checks see what the server
    // holds now. They run in order: deleted, approved, alpha range, then levels and replicates.
    m_dtm.openPlanRecord();
    m_dtm.rereadPlanRecord(); // the level counts as the server keeps them
    ClientDataSet* p = m_dtm.cdPlanId();
    if (planGone()) return planGoneText(text);
    if (planApproved()) {
        // Approved by another person since the list was read: the approval and its deadline stay.
        const QDateTime at = p->fieldByName(QStringLiteral("GODKENDT")).asDateTime();
        return text(QStringLiteral("string.planApprovedMeanwhile"),
                    QStringLiteral("Forsøgsplanen er allerede godkendt (%1). Godkendelsen og dens deadline står "
                                   "uændret."))
            .arg(at.toString(Myshortdateformat + QStringLiteral(" HH:mm"))); // the session's date format
    }
    // 0 when there is no row, which the last check then refuses.
    const int f1 = planValue(p, "F1");
    // The alpha range is checked only for a design whose parcFord is 1. With a range of 6 to 40
    // and f1 5, the person reads the message with "%d and %d" filled as "6 and 40".
    if (p->active() && !p->isEmpty() && m_dtm.parcFord(p->fieldByName(QStringLiteral("FORSNR")).asString()) == 1) {
        const int lo = minAlphaLed(), hi = maxAlphaLed();
        if (f1 < lo || f1 > hi)
            return fillNumbers(text(QStringLiteral("string.messageGodkendPlanidIkkeMuligPgaAlpha"),
                                    QStringLiteral("Du kan ikke godkende en forsøgsplanen, fordi et alphadesign skal "
                                                   "have mellem %d og %d led i faktor 1.")),
                               {lo, hi});
    }
    // A plan with no levels in factor 1 or no replicates cannot be approved.
    if (f1 < 1 || planValue(p, "ANTGENT") < 1)
        return text(QStringLiteral("string.messageGodkendPlanidIkkeMulig"),
                    QStringLiteral("Du kan ikke godkende en forsøgsplan, som ingen forsøgsled har."));
    return QString();
}

KeptCallSpec tpApprovalCall(const QString& caption)
{
    return {QStringLiteral("rdmMidasTrialPlan"), QStringLiteral("godkendPlan"), QStringLiteral("cdGodkendPlan"),
            caption};
}

void TpPlanOps::acceptPlan(int planid, const QDate& deadline, const QString& caption, const QString& words)
{
    // The deadline as the plan's dates are stored; the call goes as plain values.
    const QVariantList args{planid, deadline.isValid() ? QVariant(deadline.toString(Qt::ISODate)) : QVariant()};
    // Named by its words only: the kept line's owner would otherwise read as a trial. The connection
    // is opened within the call, so a connection found gone while the dialog was open keeps it too.
    sendKeptCall(
        [this](const QString& method, QVariantList& a) {
            m_dtm.connectTrialPlan();
            return m_dtm.shConTrialPlan()->invoke(method, a);
        },
        tpApprovalCall(caption), args, 0, words);
    // This is reached only when sendKeptCall returns without throwing, so a failed send leaves the
    // flag as it was.
    m_dtm.tpLigeGodkendt = true;
}

QString TpPlanOps::extendRefusal(const std::function<QString(const QString&, const QString&)>& text) const
{
    // Uses the plan record as last read, without reading it again as acceptRefusal does.
    if (planGone()) return planGoneText(text);
    if (planValue(m_dtm.cdPlanId(), "F1") < 1)
        return text(QStringLiteral("string.messageForlaengPlanidIkkeMulig"),
                    QStringLiteral("Du kan ikke forlænge en forsøgsplan, som ingen forsøgsled har."));
    return QString();
}

int TpPlanOps::forlaengPlan(int planid, const QString& newPlannr)
{
    m_dtm.connectTrialPlan();
    QVariantList args{planid, newPlannr}; // a copy: the caller's current plan stays what it is
    return m_dtm.shConTrialPlan()->invoke(QStringLiteral("forlaengPlan"), args).toInt();
}

QString TpPlanOps::lockWarning(const std::function<QString(const QString&, const QString&)>& text) const
{
    QString msg;
    // The separator goes only between messages, so a single warning is its default or translated
    // text unchanged.
    auto add = [&](const char* key, const char* def) {
        if (!msg.isEmpty()) msg += QStringLiteral(".\n");
        msg += text(QLatin1String(key), QString::fromUtf8(def));
    };
    if (m_dtm.fsExists)
        add("string.messageForsoegOprettet",
            "Der er oprettet enkeltforsøg efter forsøgsplanen. Derfor kan du ikke ændre i forsøgsdesign, antal "
            "forsøgsled eller fjerne og indsætte måletider");
    if (m_dtm.fleraarigPlan)
        add("string.messageFleraarig",
            "Forsøgsplanen er flerårig. Derfor kan du ikke ændre i forsøgsdesign og i antal forsøgsled.");
    // Asking to think before changing is for those who may change the plan; a reader changes nothing.
    if (m_dtm.tpGodkendt && !m_dtm.readOnlyState())
        add("string.messageGodkendt",
            "Forsøgsplanen er godkendt. Tænk dig derfor om inden du ændrer i forsøgsdesign eller antal forsøgsled.");
    return msg;
}

// --- change notes and page upkeep --------------------------------------------------------------

int TpPlanOps::addPlanret(int planid)
{
    m_dtm.connectTrialPlan();
    return m_dtm.shConTrialPlan()->call(QStringLiteral("addPlanret"), {planid}).toInt();
}

void TpPlanOps::deletePlanret(int planretId)
{
    m_dtm.connectTrialPlan();
    m_dtm.shConTrialPlan()->call(QStringLiteral("deletePlanret"), {planretId});
}

void TpPlanOps::deleteFaktorerOver(int planid, int nyAntFak)
{
    m_dtm.connectTrialPlan();
    QVariantList args{planid, nyAntFak};
    m_dtm.shConTrialPlan()->invoke(QStringLiteral("deleteFaktorerOver"), args);
    // Marked changed only after the invoke returns.
    m_dtm.tpChanged = true;
}

KeptCallSpec tpDesignTypeCall()
{
    // The kept line's caption is translated through dtmCommon when there is one, and is the Danish
    // default otherwise.
    return {
        QStringLiteral("rdmMidasTrialPlan"), QStringLiteral("changePlanDesignType"), QStringLiteral("cdPlanDesignType"),
        dtmCommon ? dtmCommon->getTranslation(QStringLiteral("frmTpMain"), QStringLiteral("string.keptForsoegstype"),
                                              QStringLiteral("Forsøgstype"))
                  : QStringLiteral("Forsøgstype")};
}

void TpPlanOps::changeDesignType(int planid, const QString& seen, const QString& chosen, int factors,
                                 bool standardModel, const QString& words)
{
    // The server receives planid, seen, chosen, factors, and standardModel as 1 or 0, in that
    // order.
    remote::SharedConnection* con = m_dtm.shConTrialPlan();
    TdtmTrialPlan* dtm = &m_dtm;
    // Connected inside the call, so that a connection already lost keeps the change too. Named by its
    // words only: the kept line's owner would otherwise read as a trial.
    sendKeptCall(
        [con, dtm](const QString& method, QVariantList& a) {
            dtm->connectTrialPlan();
            return con->invoke(method, a);
        },
        tpDesignTypeCall(), {planid, seen, chosen, factors, standardModel ? 1 : 0}, 0, words);
    m_dtm.tpChanged = true;
}

void TpPlanOps::addFakbetp(int planid, int nyAntFak)
{
    m_dtm.connectTrialPlan();
    QVariantList args{planid, nyAntFak};
    m_dtm.shConTrialPlan()->invoke(QStringLiteral("addFakbetp"), args);
    m_dtm.tpChanged = true;
}

void TpPlanOps::checkAddTilskudstekstp(int planid)
{
    m_dtm.connectTrialPlan();
    m_dtm.shConTrialPlan()->call(QStringLiteral("checkAddTilskudstekstp"), {planid});
}

void TpPlanOps::checkDeleteTilskudstekstp(int planid)
{
    m_dtm.connectTrialPlan();
    m_dtm.shConTrialPlan()->call(QStringLiteral("checkDeleteTilskudstekstp"), {planid});
}

TpDesignType TpPlanOps::designType(const QString& forsnr)
{
    TpDesignType t;
    ClientDataSet* n = m_dtm.cdNorm12();
    // The type stays not found, with every number 0, when the norm is not open or no number is
    // given.
    if (!n->active() || forsnr.isEmpty()) return t;
    const QVariant v = n->lookup(QStringLiteral("lsnnr"), forsnr,
                                 QStringLiteral("ParcFord_kode;MaxF1;MaxF2;MaxF3;MaxF4;MinGent;MaxGent"));
    const QVariantList l = v.toList();
    // The lookup asks for seven fields in the order they are assigned below. Fewer than seven
    // values, as when no row matches, leaves the type not found.
    if (l.size() < 7) return t;
    t.found = true;
    t.parcFordKode = l.at(0).toInt();
    t.maxF1 = l.at(1).toInt();
    t.maxF2 = l.at(2).toInt();
    t.maxF3 = l.at(3).toInt();
    t.maxF4 = l.at(4).toInt();
    t.minGent = l.at(5).toInt();
    t.maxGent = l.at(6).toInt();
    return t;
}

} // namespace fennaro
