/*
 * Pure rules for the measurement tree and grids: reading time and parameter rows into TMp records,
 * node texts and images, building the two-level tree, and deciding which actions and popup items
 * are enabled. The grid helpers classify rows, map keys, copy a value down and paste clipboard
 * text. Functions that walk a dataset disable its controls during the walk and put the record
 * position back afterwards. The level letters F, L and P are shared by every mapping, and other
 * letters fall to each function's default.
 */
#include "MaalparmLogic.h"

#include "TdtmCommon.h"
#include "ValueFormat.h"

#include <Qt>
#include <vector>

namespace fennaro::maalparm {

namespace {

// A missing field reads as an empty string, so optional columns need no check, and tests such as
// MP_OK == "Ja" are then simply false.
QString str(const ClientDataSet& d, const char* f)
{
    const dataset::Field* fld = d.findField(QLatin1String(f));
    return fld ? fld->asString() : QString();
}

// Keeps the value's type; a missing field gives a null QVariant, which callers turn into their own
// defaults.
QVariant val(const ClientDataSet& d, const char* f)
{
    const dataset::Field* fld = d.findField(QLatin1String(f));
    return fld ? fld->value() : QVariant();
}

bool sameVariant(const QVariant& a, const QVariant& b)
{
    // Two nulls are equal; a null never equals a value.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    // Numbers, numeric strings included, are shifted by 1.0 because qFuzzyCompare does not work
    // with 0.0; 0 and 0.0 become 1.0 and 1.0 and match.
    if (okA && okB) return qFuzzyCompare(x + 1.0, y + 1.0);
    // Date-times match on the date alone; this runs after the number test, so a numeric string is
    // never read as a date.
    if (a.canConvert<QDateTime>() && b.canConvert<QDateTime>()) return a.toDateTime().date() == b.toDateTime().date();
    return a.toString() == b.toString();
}

} // namespace

QChar levelLetter(const QString& niveau)
{
    const QString t = niveau.trimmed();
    // Only the first non-blank character counts, upper-cased: " parcel" gives 'P'. A blank text
    // gives a space, which niveauKode reads as no level.
    return t.isEmpty() ? QChar(u' ') : t.at(0).toUpper();
}

QString levelText(QChar letter)
{
    switch (letter.unicode()) {
    case u'F':
        return QStringLiteral("Forsøg");
    case u'L':
        return QStringLiteral("Led");
    case u'P':
        return QStringLiteral("Parcel");
    default:
        return QString();
    }
}

int levelNumber(QChar letter)
{
    switch (letter.unicode()) {
    case u'F':
        return 1;
    case u'L':
        return 2;
    case u'P':
        return 3;
    default:
        return -1;
    }
}

TNiveauKode niveauKode(QChar letter)
{
    switch (letter.unicode()) {
    case u'F':
        return TNiveauKode::NiveauKode_Forsoeg;
    case u'L':
        return TNiveauKode::NiveauKode_Led;
    case u'P':
        return TNiveauKode::NiveauKode_Parcel;
    // A space (blank text) and a NUL character (a default QChar, as fillMaaltid sets) both mean no
    // level; any other letter is unknown.
    case u' ':
    case 0:
        return TNiveauKode::NiveauKode_Ingen;
    default:
        return TNiveauKode::NiveauKode_UkendtNiveau;
    }
}

TRelatedType relatedType(QChar letter, bool unknownIsOk)
{
    switch (letter.unicode()) {
    case u'P':
        return RelatedType_ParcMaal;
    case u'L':
        return RelatedType_LedMaal;
    // 'R' is accepted here, though the level mappings above do not know it.
    case u'R':
        return RelatedType_ResMaal;
    case u'F':
        return RelatedType_ForcMaal;
    default:
        if (!unknownIsOk)
            throw EAssertionFailed(
                QStringLiteral("Ugyldig værdi \"%1\" for type fundet").arg(QString(letter)).toStdString());
        return RelatedType_Unknown;
    }
}

void fillMaaltid(TMp& mp, ClientDataSet& d)
{
    mp.Maaltid_ID = d.fieldByName(QStringLiteral("id")).asInteger();
    // -1 marks a time node; enableMpActions tells times from parameters by the sign of this id.
    mp.Maalparm_ID = -1;
    mp.Maal_opr = str(d, "MAALTID").left(1);
    mp.Niveau = QChar();
    mp.Udfoert = false;
}

void fillMaalparm(TMp& mp, ClientDataSet& d)
{
    mp.Maaltid_ID = val(d, "maaltid_id").toInt();
    mp.Maalparm_ID = val(d, "id").toInt();
    mp.Maal_opr = str(d, "MAAL_OPR");
    mp.MP_Status = val(d, "MP_STATUS").toInt();
    mp.Niveau = levelLetter(str(d, "NIVEAU"));
    const QVariant std = val(d, "stdflad");
    // A null standard area becomes -1, which is then compared like any other value in
    // multiSelectionKeeps and enableMpActions.
    mp.StdFlad = std.isNull() ? -1 : std.toInt();
    const QString formater = str(d, "formater").trimmed();
    mp.DateField = formater.compare(QLatin1String("dato"), Qt::CaseInsensitive) == 0;
    // Approved only on exactly "Ja", while done holds unless the text is exactly "Nej", so a
    // missing UDFOERT field counts as done.
    mp.MpOK = str(d, "MP_OK") == u"Ja";
    mp.Udfoert = str(d, "UDFOERT") != u"Nej";
    // formater is already trimmed: "5.2" exactly, or "tirna" in any case, sets the TIRNA rule.
    mp.TirnaRegel = formater == u"5.2" || formater.compare(QLatin1String("tirna"), Qt::CaseInsensitive) == 0;
    mp.Lsnnr = str(d, "LSNNR");
    mp.Dec = val(d, "dec").toInt();
    mp.brgntype = val(d, "brgntype").toInt();
    const QVariant mn = val(d, "min"), mx = val(d, "max");
    mp.Min = mn.isNull() ? 0 : mn.toInt();
    // Null bounds become 0 and 99999; enableMpActions compares them before allowing a paste with
    // measurements.
    mp.Max = mx.isNull() ? 99999 : mx.toInt();
    mp.MaalFlad = val(d, "MAALFLAD");
    mp.IndsendtDato = val(d, "IndsendtDato");
}

QString maaltidNodeText(ClientDataSet& d, const TNodeTexts& texts)
{
    const QString code = str(d, "MAALTID");
    const QString letter = code.left(1);
    // The code's first letter is shown through originText, or as itself when that gives nothing,
    // followed by the next two characters, a space and the trimmed description; a code "X05" with
    // no origin text starts "X05 ".
    QString origin = texts.originText ? texts.originText(letter) : QString();
    if (origin.isEmpty()) origin = letter;
    return origin + code.mid(1, 2) + u' ' + str(d, "mtbet").trimmed();
}

QString maalparmNodeText(ClientDataSet& d, const TNodeTexts& texts)
{
    const QString niveau = str(d, "NIVEAU");
    // Rows written with the letter only read as the level's text.
    const QString full = niveau.size() == 1 ? levelText(levelLetter(niveau)) : niveau;
    // The short text falls back to the full one; a single letter other than F, L or P leaves both
    // empty.
    QString level = texts.levelShortText ? texts.levelShortText(full) : QString();
    if (level.isEmpty()) level = full;
    QString s = level;
    // A star marks each parameter whose MAAL_OPR is not "P".
    if (str(d, "MAAL_OPR") != u"P") s += u'*';
    s += QStringLiteral(" - ") + str(d, "lsnnavn");
    const QVariant b = val(d, "BeregnTypeId"), def = val(d, "DefaultBeregnTypeId");
    // The calculation text is left out only when both the chosen and the default calculation type
    // are 1; a null in either counts as not standard.
    const bool standard = !b.isNull() && b.toInt() == 1 && !def.isNull() && def.toInt() == 1;
    const QString extra = str(d, "ExBeregnTypeDisplayText").trimmed();
    if (!standard && !extra.isEmpty()) s += u' ' + extra;
    return s;
}

int maalparmImageIndex(ClientDataSet& d)
{
    // Approved parameters use the image four places on: status 2 gives image 2, or 6 once MP_OK is
    // "Ja".
    return val(d, "MP_STATUS").toInt() + (str(d, "MP_OK") == u"Ja" ? 4 : 0);
}

QList<TMpTreeItem> buildMpTree(ClientDataSet& maaltid, ClientDataSet& maalparm, const TNodeTexts& texts)
{
    QList<TMpTreeItem> roots;
    if (!maaltid.active() || !maalparm.active()) return roots;
    // Parameters by time, in cdMaalparm's order, in one pass.
    QHash<int, QList<TMpTreeItem>> byTime;
    const bool wasFiltered = maalparm.filtered();
    // The filter is lifted for the pass so the tree gets every parameter, not only the shown ones.
    maalparm.setFiltered(false);
    maalparm.disableControls();
    const dataset::Bookmark pb = maalparm.bookmark();
    for (maalparm.first(); !maalparm.eof(); maalparm.next()) {
        if (str(maalparm, "NIVEAU").compare(QLatin1String("Result"), Qt::CaseInsensitive) == 0) continue;
        TMpTreeItem it;
        fillMaalparm(it.mp, maalparm);
        it.text = maalparmNodeText(maalparm, texts);
        it.image = maalparmImageIndex(maalparm);
        byTime[it.mp.Maaltid_ID].append(it);
    }
    // The bookmark is used only when one was taken and it is still valid.
    if (pb && maalparm.bookmarkValid(pb)) maalparm.gotoBookmark(pb);
    maalparm.enableControls();
    maalparm.setFiltered(wasFiltered);

    maaltid.disableControls();
    const dataset::Bookmark tb = maaltid.bookmark();
    for (maaltid.first(); !maaltid.eof(); maaltid.next()) {
        TMpTreeItem t;
        fillMaaltid(t.mp, maaltid);
        t.text = maaltidNodeText(maaltid, texts);
        // Times keep maaltid's order and take their parameters by Maaltid_ID; a parameter whose
        // time is not among those rows appears nowhere.
        t.children = byTime.value(t.mp.Maaltid_ID);
        roots.append(t);
    }
    if (tb && maaltid.bookmarkValid(tb)) maaltid.gotoBookmark(tb);
    maaltid.enableControls();
    return roots;
}

bool multiSelectionKeeps(const QList<const TMp*>& selected, QChar valgtNiveau, const TShownParm& shown,
                         bool withStdFlad)
{
    // Each selected node must be a parameter of the chosen level whose status, area, done,
    // approved and sent-date values equal the shown ones; the first mismatch returns false, and an
    // empty selection returns true.
    for (qsizetype i = selected.size() - 1; i >= 0; --i) {
        const TMp* mp = selected.at(i);
        if (!mp || mp->Maalparm_ID <= 0) return false;
        if (mp->Niveau != valgtNiveau || mp->MP_Status != shown.mpStatus) return false;
        if (!sameVariant(mp->MaalFlad, shown.maalFlad) || mp->Udfoert != shown.udfoert || mp->MpOK != shown.mpOk ||
            !sameVariant(mp->IndsendtDato, shown.indsendtDato))
            return false;
        if (withStdFlad && mp->StdFlad != shown.stdFlad) return false;
    }
    return true;
}

QHash<QString, bool> enableMpActions(const TMp* node, const TMpActionContext& ctx)
{
    QHash<QString, bool> a;
    if (!node) {
        a[QStringLiteral("acAddMaaltid")] = true;
        for (const char* n : {"acChangeMaaltid", "acDeleteMaaltid", "acAdd", "acChangeMaalparm", "acDelete",
                              "acAddMaalinger", "acAcceptMaalinger", "acNulstilMaalinger", "acCopy", "acPaste",
                              "acPasteMpExlsMaalinger", "acPasteMpInclMaalinger", "acAddAsNewMp", "acChangeNiveau"})
            a[QLatin1String(n)] = false;
        return a;
    }
    // A positive id is a parameter and a negative one a time; an id of 0 is neither, so every
    // action needing one of them is off.
    const bool parm = node->Maalparm_ID > 0;
    const bool time = node->Maalparm_ID < 0;
    const bool activated = node->MP_Status > 0;
    const TMp* copy = ctx.copy;
    // self means the copied parameter is this node; codeInTime means its code is in
    // ctx.codesInTime.
    const bool self = copy && parm && copy->Maalparm_ID == node->Maalparm_ID;
    const bool codeInTime = copy && ctx.codesInTime.contains(copy->Lsnnr);

    a[QStringLiteral("acAddMaaltid")] = true;
    // A time can be changed when its Maal_opr is not "P" or the context is read-only, and deleted
    // only when it also has no children.
    const bool changeTime = time && (node->Maal_opr != u"P" || ctx.readOnly);
    a[QStringLiteral("acChangeMaaltid")] = changeTime;
    a[QStringLiteral("acDeleteMaaltid")] = changeTime && !ctx.nodeHasChildren;
    a[QStringLiteral("acAdd")] = true;
    // A parameter can be changed or deleted when it is not approved and either its Maal_opr is not
    // "P" or the user is national.
    const bool changeParm = parm && (node->Maal_opr != u"P" || ctx.nationalUser) && !node->MpOK;
    a[QStringLiteral("acChangeMaalparm")] = changeParm;
    a[QStringLiteral("acDelete")] = changeParm;
    a[QStringLiteral("acChangeNiveau")] = parm && node->MP_Status == 0;
    a[QStringLiteral("acAddMaalinger")] = parm && node->MP_Status == 0;
    a[QStringLiteral("acAcceptMaalinger")] = parm && activated && !node->MpOK;
    a[QStringLiteral("acNulstilMaalinger")] = parm && activated && node->Udfoert && !node->MpOK;
    a[QStringLiteral("acCopy")] = parm;
    // Pasting needs a copy; onto a time it is refused when that time already holds the copied
    // code.
    const bool paste = copy && (!time || !codeInTime);
    a[QStringLiteral("acPaste")] = paste;
    a[QStringLiteral("acPasteMpExlsMaalinger")] = paste && parm && activated && node->Udfoert && !self && !node->MpOK;
    // Pasting with measurements needs the copy's min and max inside the node's range, plus equal
    // standard area, date type and level; copy is non-null here because paste checks it.
    a[QStringLiteral("acPasteMpInclMaalinger")] =
        paste && parm && copy->Min >= node->Min && copy->Max <= node->Max && copy->StdFlad == node->StdFlad &&
        copy->DateField == node->DateField && copy->Niveau == node->Niveau && !self && !node->MpOK;
    a[QStringLiteral("acAddAsNewMp")] = paste && !codeInTime;
    return a;
}

// Only a single plot-level parameter, and only when its brgntype is 3 or the calculation type is
// not 1.
bool canMarkOutlayer(int selectedCount, const TMp& mp, int beregnTypeId)
{
    return selectedCount == 1 && mp.Niveau == u'P' && (mp.brgntype == 3 || beregnTypeId != 1);
}

TOutlierBlock outlierBlock(int selectedCount, const TMp& mp, int beregnTypeId)
{
    // Reasons are tested in this order, so a multi-selection on a led parameter reports the level,
    // not the count.
    if (mp.Niveau != u'P') return TOutlierBlock::NotPlotLevel;
    if (selectedCount != 1) return TOutlierBlock::NotOneSelected;
    // canMarkOutlayer ignores approval, so it is checked here first.
    if (mp.MpOK) return TOutlierBlock::Approved;
    if (!canMarkOutlayer(selectedCount, mp, beregnTypeId)) return TOutlierBlock::Mean;
    return TOutlierBlock::None;
}

TGridPopupState enableDisableActionMaalinger(const TMp& node, int selectedCount, bool clipboardHasText,
                                             bool canMarkOutlier, bool rowIsOutlier)
{
    TGridPopupState s;
    auto& e = s.enabled;
    const QStringList six{QStringLiteral("acCopyAllMaalinger"),
                          QStringLiteral("acCopyAllMaalingerEqualLed"),
                          QStringLiteral("acCopyAllMaalingerEqualGent"),
                          QStringLiteral("acEditLedfra"),
                          QStringLiteral("acPasteMaalingerFromClipboard"),
                          QStringLiteral("acMarkOutlier")};
    // For a time node the map stays empty, so no popup item is set either way.
    if (node.Maalparm_ID <= 0) return s;
    // All six start off; only L and P turn some on, so an F parameter keeps all six off.
    for (const QString& n : six)
        e[n] = false;
    if (node.Niveau == u'L') {
        e[six[0]] = true;
        s.captionKeys[six[0]] = QStringLiteral("string.kopierTilAlleLed");
        e[six[3]] = true;
        e[six[4]] = clipboardHasText;
    } else if (node.Niveau == u'P') {
        e[six[0]] = selectedCount == 1;
        s.captionKeys[six[0]] = QStringLiteral("string.kopierTilAlleParceller");
        e[six[1]] = e[six[2]] = true;
        e[six[3]] = true;
        e[six[4]] = clipboardHasText;
        e[six[5]] = canMarkOutlier;
        s.captionKeys[six[5]] =
            rowIsOutlier ? QStringLiteral("string.undoMarkOutlayer") : QStringLiteral("string.markOutlayer");
    }
    // Approval turns all six off again; captions stay.
    if (node.MpOK)
        for (const QString& n : six)
            e[n] = false;
    return s;
}

bool rowToBeMeasured(const ClientDataSet& grid, bool editLedfra)
{
    // While Ledfra is edited, every row counts as measured; otherwise any Ledfra text closes the
    // row, and a grid without the field has only measured rows.
    if (editLedfra) return true;
    const dataset::Field* f = grid.findField(QStringLiteral("Ledfra"));
    return !f || f->isNull() || f->asString().isEmpty();
}

bool rowIsOrdinary(const ClientDataSet& grid)
{
    const dataset::Field* f = grid.findField(QStringLiteral("Parctype"));
    // Without a Parctype field every row is ordinary; with it only "ALM" is.
    return !f || f->asString() == u"ALM";
}

TCellLook valueCellLook(const ClientDataSet& grid, int viewRow, bool editLedfra)
{
    // Reads cells of the given view row instead of the current record; a missing field reads as
    // null.
    auto at = [&](const QString& name) {
        const dataset::Field* f = grid.findField(name);
        return f ? grid.valueAt(viewRow, f->index()) : QVariant();
    };
    TCellLook look;
    if (grid.findField(QStringLiteral("outlayer"))) look.outlier = at(QStringLiteral("outlayer")).toInt() != 0;
    const QVariant ledfra = editLedfra ? QVariant() : at(QStringLiteral("Ledfra"));
    const bool measured = ledfra.isNull() || ledfra.toString().isEmpty();
    const bool ordinary =
        !grid.findField(QStringLiteral("Parctype")) || at(QStringLiteral("Parctype")).toString() == u"ALM";
    // The same rules as rowToBeMeasured and rowIsOrdinary, plus outliers: any of the three closes
    // the cell.
    look.closed = !measured || !ordinary || look.outlier;
    return look;
}

QString closedCellText(const TMp& mp, const QVariant& value, bool outlier, const QString& outlierWord)
{
    const QString text = measurementText(mp, value);
    // An empty text stays empty even for an outlier; otherwise the word wraps it, as in
    // word(12.5).
    if (text.isEmpty() || !outlier) return text;
    return outlierWord + u'(' + text + u')';
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
           key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_CapsLock;
}

TKeyAction gridKeyAction(int key, bool canEdit, bool measured, bool ordinary)
{
    // Order matters: Enter moves on before any edit check, and navigation keys pass even in a
    // closed row.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return TKeyAction::MoveOn;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape) return TKeyAction::Pass;
    if (isModifierKey(key)) return TKeyAction::Pass;
    // Moving about is no edit.
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right ||
        key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End)
        return TKeyAction::Pass;
    if (key == Qt::Key_Delete) return TKeyAction::Swallow; // rows are never deleted here
    if (!canEdit) return TKeyAction::Swallow;
    // An editable but closed row swallows the key with its own result, apart from a plain refusal.
    if (!measured || !ordinary) return TKeyAction::SwallowNoMeasurement;
    return TKeyAction::Pass;
}

int nextMeasurableRow(ClientDataSet& grid, int fromRecNo, bool editLedfra)
{
    // Returns 0 when no later row is measured and ordinary; the old record is put back only if it
    // was a valid row.
    const int keep = grid.recNo();
    int found = 0;
    grid.disableControls();
    for (int r = fromRecNo + 1; r <= grid.recordCount() && !found; ++r) {
        grid.setRecNo(r);
        if (rowToBeMeasured(grid, editLedfra) && rowIsOrdinary(grid)) found = r;
    }
    if (keep >= 1 && keep <= grid.recordCount()) grid.setRecNo(keep);
    grid.enableControls();
    return found;
}

int copyMaalingerInGrid(ClientDataSet& grid, const QString& valueField, TCopyType type, bool editLedfra,
                        const std::function<void()>& step)
{
    dataset::Field& v = grid.fieldByName(valueField);
    // -1 when there is nothing to copy: an empty grid, or an empty value in the current row.
    if (grid.isEmpty() || v.isNull()) return -1;
    const QVariant value = v.value();
    const dataset::Field* gentF = grid.findField(QStringLiteral("Gent"));
    const dataset::Field* ledF = grid.findField(QStringLiteral("Lednavn"));
    const QVariant gent = gentF ? gentF->value() : QVariant();
    const QString led = ledF ? ledF->asString() : QString();
    // Only rows still empty, measured and ordinary are written, so the source row and filled cells
    // stay as they are; Led and Gent also need the source row's Lednavn or Gent.
    const int keep = grid.recNo();
    int written = 0;
    grid.disableControls();
    try {
        for (grid.first(); !grid.eof(); grid.next()) {
            // step runs once per row, skipped rows included.
            if (step) step();
            if (!v.isNull() || !rowToBeMeasured(grid, editLedfra) || !rowIsOrdinary(grid)) continue;
            if (type == TCopyType::Led && (!ledF || ledF->asString() != led)) continue;
            if (type == TCopyType::Gent && (!gentF || gentF->value() != gent)) continue;
            grid.edit();
            v.setValue(value);
            grid.post();
            ++written;
        }
    } catch (...) {
        // The same restoring steps run before the error is rethrown.
        grid.checkBrowseMode();
        grid.setRecNo(keep);
        grid.enableControls();
        throw;
    }
    grid.checkBrowseMode();
    grid.setRecNo(keep);
    grid.enableControls();
    return written;
}

QStringList clipboardLines(const QString& text)
{
    QString t = text;
    // CR LF and lone CR become LF; only one trailing blank line is dropped, so "1\r\n2\r\n" gives
    // two lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    return lines;
}

int pasteColumnCount(const QString& firstLine)
{
    QStringList parts = firstLine.split(u'\t');
    // Trailing empty columns do not count, but at least one does: "1\t2\t\t" gives 2 and an empty
    // line gives 1.
    while (parts.size() > 1 && parts.last().trimmed().isEmpty())
        parts.removeLast();
    return std::max<int>(1, int(parts.size()));
}

TPasteResult pasteIntoGrid(ClientDataSet& grid, const QStringList& lines, int columns, int start,
                           const QList<TPasteTarget>& targets, bool editLedfra, const QLocale& locale,
                           const std::function<QString(double, double)>& rangeError)
{
    TPasteResult res;
    // Nothing is stored into an empty grid; this is a failure only when there were lines.
    if (grid.isEmpty()) {
        res.failed = !lines.isEmpty();
        return res;
    }
    const int keep = grid.recNo();
    int line = 0;
    // Fields found once: this runs per pasted value.
    std::vector<dataset::Field*> fields;
    fields.reserve(size_t(targets.size()));
    for (const TPasteTarget& t : targets)
        fields.push_back(&grid.fieldByName(t.field));
    const dataset::Field* led = grid.findField(QStringLiteral("lednavn"));
    const dataset::Field* ledfra = grid.findField(QStringLiteral("ledfra"));
    const dataset::Field* parctype = grid.findField(QStringLiteral("parctype"));
    grid.disableControls();
    auto restore = [&] {
        grid.checkBrowseMode();
        grid.setRecNo(keep);
        grid.enableControls();
    };
    try {
        // Lines fill consecutive rows from the current one until rows or lines run out.
        for (int r = keep; r <= grid.recordCount() && line < lines.size(); ++r) {
            grid.setRecNo(r);
            const bool guard = led && led->asString() == u"Værn";
            const bool measured = editLedfra || !ledfra || ledfra->isNull() || ledfra->asString().isEmpty();
            const bool ordinary = !parctype || parctype->asString() == u"ALM";
            // A guard row (Lednavn "Værn"), a not-measured row or a non-ordinary one is skipped
            // and marks the paste failed.
            if (!measured || guard || !ordinary) {
                res.failed = true; // the line waits for the next row
                continue;
            }
            // Every column keeps its place: an empty part in the middle is an empty cell, not a shift.
            const QStringList parts = lines.at(line).split(u'\t');
            grid.edit();
            for (int c = 0; c < columns; ++c) {
                // Column c goes to target start + c; columns past the line's parts are empty.
                const QString part = c < parts.size() ? parts.at(c).trimmed() : QString();
                if (part.isEmpty()) continue;
                // Columns beyond the last target, text the locale cannot read as a number, and
                // values out of range are skipped, each marking the paste failed.
                if (start + c >= targets.size()) {
                    res.failed = true;
                    continue;
                }
                const TPasteTarget& t = targets.at(start + c);
                bool ok = false;
                const double x = locale.toDouble(part, &ok);
                if (!ok) {
                    res.failed = true;
                    continue;
                }
                if (x < t.min || x > t.max) {
                    res.failed = true;
                    // rangeError gets max before min; its texts are joined with CR.
                    if (rangeError) res.rangeErrors += rangeError(t.max, t.min) + u'\r';
                    continue;
                }
                fields[size_t(start + c)]->setValue(x);
                ++res.stored;
            }
            // The row is posted and its line used even when none of its cells was stored.
            grid.post();
            ++line;
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    res.linesUsed = line;
    // Lines left when the rows ran out also mark the paste failed.
    if (line < lines.size()) res.failed = true;
    return res;
}

} // namespace fennaro::maalparm
