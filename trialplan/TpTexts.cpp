#include "TpTexts.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "PictureBytes.h"
#include "Services.h"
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

int storeSketch(TdtmTrialPlan& dtm, const TpSketchFile& file)
{
    if (file.refusal != TpSketchFile::Refusal::None || file.bytes.isEmpty()) return 0;
    ClientDataSet* list = dtm.cdSkitse();
    if (!list->active()) list->open();
    list->append();
    list->fieldByName(QStringLiteral("filnavn")).setAsString(file.fileName);
    list->post();
    // The page's own texts, in the user's language.
    auto text = [](const char* key, const QString& def) {
        return dtmCommon ? dtmCommon->getTranslation(QStringLiteral("frSkitse"), QLatin1String(key), def) : def;
    };
    try {
        if (!dtmCommon->updateDataset(list)) {
            list->cancelUpdates();
            return 0;
        }
    } catch (...) {
        // The picture is not in the row: a row kept now would come back without it. The person is
        // told, and the rest (a lost connection kept and restarted) goes on to the one door.
        list->cancelUpdates();
        Services::prompt().warn(
            text("string.sketchNotStored", QStringLiteral("Skitsen \"%1\" blev ikke gemt. Tilføj den igen, når "
                                                          "forbindelsen til serveren er der igen."))
                .arg(file.fileName));
        throw;
    }
    // The server's key of the new row: the bytes go to this sketch and no other.
    const int id = list->fieldByName(QStringLiteral("id")).asInteger();
    list->refresh();
    auto forget = [list, id] {
        if (list->locate(QStringLiteral("id"), id)) {
            list->deleteRecord();
            if (!dtmCommon->updateDataset(list)) list->cancelUpdates();
        }
    };
    if (id <= 0 || !list->locate(QStringLiteral("id"), id))
        throw EAbortWithUserMessage(text("string.sketchNotFoundAfterSave",
                                         QStringLiteral("Skitsen \"%1\" blev ikke fundet, efter den blev gemt."))
                                        .arg(file.fileName));
    ClientDataSet* content = dtm.cdSkitseIndhold();
    content->close();
    content->open(); // by the current sketch: the one just located
    if (content->isEmpty() || content->fieldByName(QStringLiteral("id")).asInteger() != id) {
        content->close();
        forget();
        throw EAbortWithUserMessage(
            text("string.sketchContentNotOpened", QStringLiteral("Indholdet af skitsen \"%1\" kunne ikke åbnes."))
                .arg(file.fileName));
    }
    content->edit();
    content->fieldByName(QStringLiteral("filindhold")).setValue(file.bytes);
    content->post();
    const bool stored = dtmCommon->updateDataset(content);
    if (!stored) content->cancelUpdates();
    content->close();
    if (!stored) {
        forget();
        return 0;
    }
    list->locate(QStringLiteral("id"), id);
    return id;
}

} // namespace fennaro
