#include "TpTexts.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "KeptCalls.h"
#include "PictureBytes.h"
#include "RemoteErrors.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"

#include <QFile>
#include <QFileInfo>

namespace fennaro {

const char* const kValgtxtPlacementKeys[kValgtxtPlacements][2] = {
    {"string.foerBehandlinger", "Før behandlinger"},
    {"string.forsoegsBetingelser", "Forsøgsbetingelser"},
    {"string.foerMaaleparametre", "Før måleparametre"},
    {"string.efterMaaleparametre", "Efter måleparametre"}};

using dataset::ClientDataSet;

TValgtxt valgtxtTarget(const TValgtxt& node, int lastTekstnr)
{
    TValgtxt t;
    t.placering = node.placering;
    t.tekstnr = node.tekstnr;
    if (t.tekstnr == 0 && lastTekstnr > 0) t.tekstnr = lastTekstnr + 1;
    if (t.tekstnr == 0) t.tekstnr = 1;
    return t;
}

TValgtxtDrop valgtxtDropCheck(const TValgtxt* dragged, const TValgtxt* target)
{
    if (!dragged) return TValgtxtDrop::NothingDragged;
    if (!dragged->isSection()) return TValgtxtDrop::PlacementDragged;
    if (!target || target->placering < 1 || target->placering > kValgtxtPlacements) return TValgtxtDrop::NoTarget;
    if (target->isSection() && target->Valgtxt_id == dragged->Valgtxt_id) return TValgtxtDrop::OnItself;
    return TValgtxtDrop::Accepted;
}

TpSketchFile readSketchFile(const QString& path)
{
    TpSketchFile f;
    f.fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        f.refusal = TpSketchFile::Refusal::Unreadable;
        f.error = file.errorString();
        return f;
    }
    if (file.size() > remote::kMaxPictureBytes) {
        f.refusal = TpSketchFile::Refusal::TooBig;
        return f;
    }
    if (!remote::isPlainFileName(f.fileName, 50)) {
        // The true reason: a name of 50 characters or fewer is refused for a character it holds.
        f.refusal = f.fileName.size() > 50 ? TpSketchFile::Refusal::NameTooLong : TpSketchFile::Refusal::NameNotPlain;
        return f;
    }
    f.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        f.refusal = TpSketchFile::Refusal::Unreadable;
        f.error = file.errorString();
        f.bytes.clear();
        return f;
    }
    if (remote::pictureFormat(f.bytes) == remote::PictureFormat::None) {
        f.refusal = TpSketchFile::Refusal::NotPicture;
        f.bytes.clear();
    }
    return f;
}

KeptCallSpec tpSketchCall()
{
    return {QStringLiteral("rdmMidasTrialPlan"), QStringLiteral("addSkitseFil"), QStringLiteral("cdSkitseFil"),
            dtmCommon ? dtmCommon->getTranslation(QStringLiteral("frSkitse"), QStringLiteral("string.keptSketch"),
                                                  QStringLiteral("Skitse"))
                      : QStringLiteral("Skitse")};
}

int storeSketch(TdtmTrialPlan& dtm, const TpSketchFile& file)
{
    if (file.refusal != TpSketchFile::Refusal::None || file.bytes.isEmpty()) return 0;
    // The page's own texts, in the user's language.
    auto text = [](const char* key, const QString& def) {
        return dtmCommon ? dtmCommon->getTranslation(QStringLiteral("frSkitse"), QLatin1String(key), def) : def;
    };
    const int plan = dtm.planid_id();
    remote::SharedConnection* con = dtm.shConTrialPlan();
    TdtmTrialPlan* via = &dtm;
    // The row and its picture in one call: stored whole or not at all. A lost connection keeps the call
    // (named by the plan and the file) for this person's next sign-in, where it is stored once.
    QVariant answer;
    try {
        answer = sendKeptCall(
            [con, via](const QString& method, QVariantList& a) {
                via->connectTrialPlan(); // inside the call: a connection already gone keeps it too
                return con->invoke(method, a);
            },
            tpSketchCall(), {plan, file.fileName, QString::fromLatin1(file.bytes.toBase64())}, 0, file.fileName, plan);
    } catch (const remote::SocketError&) {
        Services::prompt().warn(
            text("string.sketchKept", QStringLiteral("Forbindelsen til serveren blev afbrudt, mens skitsen \"%1\" blev "
                                                     "sendt. Skitsen og dens billede er bevaret og tilbydes dig igen, "
                                                     "når du logger på; de gemmes kun én gang."))
                .arg(file.fileName));
        throw;
    } catch (const remote::RemoteError& e) {
        // Refused: nothing was stored, and the person reads why. The list then shows what is stored (a
        // plan another person deleted has no sketches left).
        Services::prompt().warn(text("string.sketchRefused", QStringLiteral("Skitsen \"%1\" blev ikke gemt: %2"))
                                    .arg(file.fileName, e.message()));
        if (ClientDataSet* list = dtm.cdSkitse(); list->active()) list->refresh();
        return 0;
    }
    dtm.tpChanged = true; // the plan's change date, and the note an approved plan's change asks for
    const int id = answer.toInt();
    ClientDataSet* list = dtm.cdSkitse();
    if (list->active())
        list->refresh();
    else
        list->open();
    if (id <= 0 || !list->locate(QStringLiteral("id"), id))
        throw EAbortWithUserMessage(text("string.sketchNotFoundAfterSave",
                                         QStringLiteral("Skitsen \"%1\" blev ikke fundet, efter den blev gemt."))
                                        .arg(file.fileName));
    return id;
}

} // namespace fennaro
