#include "RecoveredChanges.h"

#include "ClientDataSet.h"
#include "KeptChanges.h"
#include "Paths.h"
#include "ShownCaption.h"
#include "Translation.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace fennaro {

const char* const kReadableChangesFile = "changes.txt";
const char* const kRecoveryTrialProperty = "fennaroRecoveryTrialId";
const char* const kRecoveryRowFieldsProperty = "fennaroRecoveryRowFields";
const char* const kRecoveryRowSourceProperty = "fennaroRecoveryRowSource";
const char* const kRecoveryRowMatchProperty = "fennaroRecoveryRowMatch";
const char* const kRecoveryPlanProperty = "fennaroRecoveryPlanId";
const char* const kRecoveryOwnerProperty = "fennaroRecoveryOwner";
const char* const kRecoveryModuleProperty = "fennaroRecoveryModule";
const char* const kRecoveryContextProperty = "fennaroRecoveryContext";
const char* const kRecoveryCaptionSourceProperty = "fennaroRecoveryCaptionSource";
const char* const kRecoveryLinkFieldProperty = "fennaroRecoveryLinkField";
const char* const kRecoveryCallProperty = "fennaroRecoveryCall";
const char* const kRecoveryRowNameProperty = "fennaroRecoveryRowName";
const char* const kRecoveryShownValuesProperty = "fennaroRecoveryShownValues";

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

// A field's caption in a kept line and how its values read.
struct KeptFieldWords {
    QString caption;
    std::function<QString(const QVariant&)> told;
};

// An empty value (null, or a text of blanks) reads "(tom)", whatever the field's type.
QString valueText(const dataset::Field& f, const QVariant& v)
{
    const QString text = v.isNull() ? QString() : f.formatValue(v, true);
    return text.trimmed().isEmpty()
               ? getTranslation(QStringLiteral("global"), QStringLiteral("string.tom"), QStringLiteral("(tom)"))
               : text;
}
// A code the page's list does not hold: said in words, not left as a bare number.
QString notInListText(const QString& code)
{
    return getTranslation(QStringLiteral("global"), QStringLiteral("string.kodeIkkeIListen"),
                          QStringLiteral("%1 (findes ikke i listen)"))
        .arg(code);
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

std::function<QString(qint64)> recoveryTrialNamer()
{
    return trialNamer();
}

std::function<QString(qint64)> recoveryPlanNamer()
{
    return planNamer();
}

QString keptTrialWords(qint64 trialId)
{
    const QString name = trialNamer() ? trialNamer()(trialId) : QString();
    return getTranslation(QStringLiteral("global"), QStringLiteral("string.forsoeg"), QStringLiteral("Forsøg")) + u' ' +
           (name.isEmpty() ? QString::number(trialId) : name);
}

QString keptCallLine(const QString& who, const QString& caption, const QString& words)
{
    QStringList parts;
    for (const QString& p : {who, caption, words})
        if (!p.trimmed().isEmpty()) parts << p.trimmed();
    return parts.join(QStringLiteral(": "));
}

namespace {

// Which row a value belongs to, as the grids show it: the fields a dataset names
// (kRecoveryRowFieldsProperty), else the measurement time, level, treatment and plot it carries.
QStringList rowFieldsOf(const dataset::ClientDataSet& captionsFrom)
{
    const QVariant own = captionsFrom.property(kRecoveryRowFieldsProperty);
    if (own.isValid()) return own.toStringList();
    return {QStringLiteral("MAALTID"), QStringLiteral("LEDNR"), QStringLiteral("BEH_NR"), QStringLiteral("INTNR")};
}

// The view row of the window's dataset that shows the kept row (-1: none): found by the fields the
// dataset names, else by its key, else by every field the kept row did not change.
int shownRowOf(const dataset::ClientDataSet& kept, const dataset::ClientDataSet& shown, const QStringList& match)
{
    QList<std::pair<const dataset::Field*, const dataset::Field*>> pairs; // kept, shown
    auto add = [&](const dataset::Field& k) {
        if (const dataset::Field* f = shown.findField(k.fieldName())) pairs.append(std::make_pair(&k, f));
    };
    if (!match.isEmpty()) {
        for (const QString& name : match) {
            const QString keptName = name.section(u'=', 0, 0), shownName = name.section(u'=', -1);
            const dataset::Field* k = kept.findField(keptName);
            const dataset::Field* f = shown.findField(shownName);
            if (k && f) pairs.append(std::make_pair(k, f));
        }
    } else {
        for (int i = 0; i < kept.fieldCount(); ++i)
            if (kept.field(i).fieldKind() == dataset::FieldKind::Data && kept.field(i).isKey()) add(kept.field(i));
        if (pairs.isEmpty())
            for (int i = 0; i < kept.fieldCount(); ++i) {
                const dataset::Field& k = kept.field(i);
                if (k.fieldKind() == dataset::FieldKind::Data && k.oldValue() == k.value()) add(k);
            }
    }
    if (pairs.isEmpty() || !shown.active()) return -1;
    for (int r = 0; r < shown.viewRowCount(); ++r) {
        bool same = true;
        for (const auto& [k, f] : std::as_const(pairs))
            if (shown.valueAt(r, f->index()) != k->value()) {
                same = false;
                break;
            }
        if (same) return r;
    }
    return -1;
}

// One field of the row's words: its caption and text. A caption that is only the field's name tells
// nothing: the fields a dataset names itself stand together without it (a time's type, number and
// text); one of the common fields says nothing then.
QString rowWordOf(const dataset::Field& f, const QString& caption, const QString& text, bool ownRowFields)
{
    if (text.isEmpty()) return QString();
    if (caption.isEmpty() || caption.compare(f.fieldName(), Qt::CaseInsensitive) == 0)
        return ownRowFields ? text : QString();
    return caption + u' ' + text;
}

// The lookup field that shows a code by its name (a product's number by the product): the one a
// window shows, else any. The window shows names, so a kept line tells the code's values by it.
const dataset::Field* shownLookupOf(const dataset::ClientDataSet& ds, const dataset::Field* f)
{
    if (!f) return nullptr;
    // A code the window shows in a column of its own shows it by a name no other column shows (a
    // product's name, not its unit in the column beside it).
    const bool codeShown = !dataset::windowCaption(*f).isEmpty();
    const dataset::Field* any = nullptr;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const dataset::Field& l = ds.field(i);
        if (l.fieldKind() != dataset::FieldKind::Lookup || !l.lookupDataSet()) continue;
        if (l.keyFields().compare(f->fieldName(), Qt::CaseInsensitive) != 0) continue;
        if (dataset::windowCaption(l).isEmpty() == codeShown) return &l;
        if (!any) any = &l;
    }
    return any;
}

} // namespace

QStringList readableChanges(const QString& packetFile, const dataset::ClientDataSet& captionsFrom, QList<int>* rows,
                            QHash<QString, QString>* names, QStringList* heads)
{
    // Read from the kept packet: the live dataset's cursor is not moved (its scroll handlers would run).
    dataset::ClientDataSet ds;
    ds.loadFromFile(packetFile);
    QStringList lines;
    // Whose row it is: the trial by its plan number and serial, else the plan by its number.
    const dataset::Field* trial = ds.findField(QStringLiteral("kardex_id"));
    const dataset::Field* planNr = ds.findField(QStringLiteral("PLANNR"));
    const dataset::Field* serial = ds.findField(QStringLiteral("LBNR"));
    const dataset::Field* plan = ds.findField(QStringLiteral("planid_id"));
    const QVariant ownTrial = captionsFrom.property(kRecoveryTrialProperty);
    const QVariant ownPlan = captionsFrom.property(kRecoveryPlanProperty);
    const QString owner = captionsFrom.property(kRecoveryOwnerProperty).toString().trimmed();
    const QString context = captionsFrom.property(kRecoveryContextProperty).toString().trimmed();
    const QString trialWord =
        getTranslation(QStringLiteral("global"), QStringLiteral("string.forsoeg"), QStringLiteral("Forsøg"));
    const QString planWord =
        getTranslation(QStringLiteral("global"), QStringLiteral("string.plan"), QStringLiteral("Plan"));
    const QString newRow =
        getTranslation(QStringLiteral("global"), QStringLiteral("string.nyRaekke"), QStringLiteral("ny række"));
    auto named = [names](const std::function<QString(qint64)>& namer, qint64 id) {
        const QString name = namer ? namer(id) : QString();
        if (names && !name.isEmpty())
            names->insert((&namer == &trialNamer() ? QStringLiteral("t") : QStringLiteral("p")) + QString::number(id),
                          name);
        return name.isEmpty() ? QString::number(id) : name;
    };
    // The row as the window shows it: its words are read where the window shows the rows.
    const QStringList rowFieldNames = rowFieldsOf(captionsFrom);
    const auto* rowsShownIn = qobject_cast<const dataset::ClientDataSet*>(
        captionsFrom.property(kRecoveryRowSourceProperty).value<QObject*>());
    if (!rowsShownIn) rowsShownIn = &captionsFrom;
    const QStringList rowMatch = captionsFrom.property(kRecoveryRowMatchProperty).toStringList();
    const bool ownRowFields = captionsFrom.property(kRecoveryRowFieldsProperty).isValid();
    auto rowWord = [ownRowFields](const dataset::Field& f, const QString& caption, const QString& text) {
        return rowWordOf(f, caption, text, ownRowFields);
    };
    // As the window shows the field, else as the window of the rows it belongs to shows it, else as
    // the program names it.
    const auto* captionSource = qobject_cast<const dataset::ClientDataSet*>(
        captionsFrom.property(kRecoveryCaptionSourceProperty).value<QObject*>());
    auto captionOf = [&captionsFrom, captionSource, rowsShownIn](const dataset::Field& f) {
        const dataset::Field* shown = captionsFrom.findField(f.fieldName());
        if (shown && !dataset::windowCaption(*shown).isEmpty()) return dataset::windowCaption(*shown);
        for (const dataset::ClientDataSet* other : {captionSource, rowsShownIn}) {
            if (!other || other == &captionsFrom) continue;
            if (const dataset::Field* o = other->findField(f.fieldName()); o && !dataset::windowCaption(*o).isEmpty())
                return dataset::windowCaption(*o);
        }
        return shown ? dataset::shownCaption(*shown) : f.caption();
    };
    // The fields a line lists: the row's own values, not its key, trial, plan or link to its master row.
    const QString link = captionsFrom.property(kRecoveryLinkFieldProperty).toString();
    auto listed = [trial, plan, &link](const dataset::Field& f) {
        return f.fieldKind() == dataset::FieldKind::Data && !f.isKey() && &f != trial && &f != plan &&
               (link.isEmpty() || f.fieldName().compare(link, Qt::CaseInsensitive) != 0);
    };
    // A field's caption and its values as the window shows them (a code by its name).
    auto wordsOf = [&captionsFrom, &captionOf](const dataset::Field& f) {
        KeptFieldWords w;
        w.caption = captionOf(f);
        auto text = [&f](const QVariant& v) { return valueText(f, v); };
        w.told = text;
        if (const dataset::Field* l = shownLookupOf(captionsFrom, captionsFrom.findField(f.fieldName()))) {
            // Named as the window shows it: the code's own label when it has one, else its name's.
            const dataset::Field* code = captionsFrom.findField(f.fieldName());
            if (dataset::windowCaption(*code).isEmpty() && !dataset::windowCaption(*l).isEmpty())
                w.caption = dataset::windowCaption(*l);
            w.told = [l, text](const QVariant& v) {
                if (v.isNull() || v.toString().trimmed().isEmpty() || !l->lookupDataSet()->active()) return text(v);
                const QString looked =
                    l->lookupDataSet()->lookup(l->lookupKeyFields(), v, l->lookupResultField()).toString();
                return looked.isEmpty() ? notInListText(text(v)) : looked;
            };
        }
        // A code the page shows by a text of its own (a month with its season).
        const QVariantMap shownAs = captionsFrom.property(kRecoveryShownValuesProperty).toMap();
        for (auto it = shownAs.cbegin(); it != shownAs.cend(); ++it) {
            if (it.key().compare(f.fieldName(), Qt::CaseInsensitive) != 0) continue;
            w.told = [texts = it.value().toMap(), text](const QVariant& v) {
                const QString code = v.isNull() ? QString() : v.toString().trimmed();
                if (code.isEmpty()) return text(v);
                if (const auto found = texts.constFind(code); found != texts.cend()) return found->toString();
                // A month stored without its leading zero is the page's month all the same.
                bool number = false;
                const int n = code.toInt(&number);
                if (const auto padded = texts.constFind(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
                    number && padded != texts.cend())
                    return padded->toString();
                return notInListText(text(v));
            };
        }
        return w;
    };
    // Whose row a line is about: its trial, else the trial of the row it is shown with, else its plan
    // number and serial, else the window's own trial or plan, else the window's owner.
    auto whoOf = [&](const QVariant& trialId, const QVariant& shownTrialId, const QVariant& planNrValue,
                     const QVariant& serialValue, const QVariant& planId) {
        auto has = [](const QVariant& v) { return v.isValid() && !v.isNull(); };
        if (has(trialId)) return trialWord + u' ' + named(trialNamer(), trialId.toLongLong());
        if (has(shownTrialId)) return trialWord + u' ' + named(trialNamer(), shownTrialId.toLongLong());
        if (has(planNrValue) && has(serialValue))
            return trialWord + u' ' + planNrValue.toString().trimmed() + u'-' + serialValue.toString().trimmed();
        if (has(ownTrial)) return trialWord + u' ' + named(trialNamer(), ownTrial.toLongLong());
        if (has(planNrValue)) return planWord + u' ' + planNrValue.toString();
        if (has(planId)) return planWord + u' ' + named(planNamer(), planId.toLongLong());
        if (has(ownPlan)) return planWord + u' ' + named(planNamer(), ownPlan.toLongLong());
        return owner;
    };
    int at = -1; // the row's place in the packet
    const bool call = captionsFrom.property(kRecoveryCallProperty).toBool();
    for (ds.first(); !ds.eof(); ds.next()) {
        ++at;
        const dataset::UpdateStatus status = ds.updateStatus();
        if (status == dataset::UpdateStatus::Unmodified) continue;
        // A kept call is no row of a window: its trial, what it does and what it changes, once each.
        if (call) {
            // A call that carries no trial is named by the plan it was sent for, when it names one.
            const QString who = trial && !trial->isNull() ? whoOf(trial->value(), {}, {}, {}, {})
                                : ownPlan.isValid()       ? whoOf({}, {}, {}, {}, ownPlan)
                                                          : owner;
            const dataset::Field* words = ds.findField(QStringLiteral("words"));
            const dataset::Field* shown = captionsFrom.findField(QStringLiteral("words"));
            lines << keptCallLine(who, shown ? shown->displayLabel() : QString(),
                                  words && !words->isNull() ? words->asString() : QString());
            if (rows) rows->append(at);
            if (heads) heads->append(who);
            continue;
        }
        const int shownRow = shownRowOf(ds, *rowsShownIn, rowMatch);
        // A row that carries no trial (a note's text in one language) has the trial of the row it is shown with.
        const dataset::Field* shownTrial =
            rowsShownIn != &captionsFrom ? rowsShownIn->findField(QStringLiteral("kardex_id")) : nullptr;
        const QVariant trialOfShown =
            shownRow >= 0 && shownTrial ? rowsShownIn->valueAt(shownRow, shownTrial->index()) : QVariant();
        auto valueOf = [](const dataset::Field* f) { return f && !f->isNull() ? QVariant(f->asString()) : QVariant(); };
        const QString who =
            whoOf(trial && !trial->isNull() ? trial->value() : QVariant(), trialOfShown, valueOf(planNr),
                  valueOf(serial), plan && !plan->isNull() ? plan->value() : QVariant());
        QStringList where;
        if (!context.isEmpty()) where << context;
        for (const QString& name : rowFieldNames) {
            const dataset::Field* live = rowsShownIn->findField(name);
            // A field the kept row carries itself is its own, not the row it is shown with (a text's language).
            const bool ownField = rowsShownIn != &captionsFrom && ds.findField(name);
            QString word;
            if (shownRow >= 0 && live && !ownField)
                word = rowWord(*live, dataset::shownCaption(*live),
                               rowsShownIn->textAt(shownRow, live->index()).trimmed());
            else if (const dataset::Field* f = ds.findField(name); f && !f->isNull())
                word = rowWord(*f, captionOf(*f), valueText(*f, f->value()));
            if (!word.isEmpty()) where << word;
        }
        QStringList changed;
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const dataset::Field& f = ds.field(i);
            if (!listed(f)) continue;
            // A field that names the row is listed too when it changed: every kept change is listed.
            const bool inserted = status == dataset::UpdateStatus::Inserted;
            if (inserted ? f.isNull() : f.oldValue() == f.value()) continue;
            const KeptFieldWords w = wordsOf(f);
            if (inserted)
                changed << w.caption + QStringLiteral(": ") + w.told(f.value());
            else
                changed << w.caption + QStringLiteral(": ") + w.told(f.oldValue()) + QStringLiteral(" → ") +
                               w.told(f.value());
        }
        if (changed.isEmpty()) continue;
        QStringList line;
        if (!who.isEmpty()) line << who;
        if (status == dataset::UpdateStatus::Inserted) line << newRow;
        line << where;
        const QString head = line.join(QStringLiteral(", "));
        lines << (head.isEmpty() ? QString() : head + QStringLiteral(": ")) + changed.join(QStringLiteral("; "));
        if (rows) rows->append(at);
        if (heads) heads->append(head);
    }
    // Deleted rows are in no view: named by the values they were read with; their place follows the
    // shown rows' (the saver counts them the same way).
    const QString deletedWord = getTranslation(QStringLiteral("global"), QStringLiteral("string.raekkeSlettet"),
                                               QStringLiteral("række slettet"));
    // A code whose name the row is named by (a year by its text) is said once, in the row's name.
    auto namesRow = [&captionsFrom, &rowFieldNames](const dataset::Field& f) {
        for (const QString& name : rowFieldNames)
            if (const dataset::Field* l = captionsFrom.findField(name);
                l && l->fieldKind() == dataset::FieldKind::Lookup &&
                l->keyFields().compare(f.fieldName(), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const dataset::ClientDataSet::DeletedRow& d : ds.deletedRows()) {
        ++at;
        auto value = [&d](const QString& name) {
            for (auto it = d.values.cbegin(); it != d.values.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
            return QVariant();
        };
        const QString who = whoOf(value(QStringLiteral("kardex_id")), QVariant(), value(QStringLiteral("PLANNR")),
                                  value(QStringLiteral("LBNR")), value(QStringLiteral("planid_id")));
        QStringList where;
        if (!context.isEmpty()) where << context;
        for (const QString& name : rowFieldNames) {
            const dataset::Field* f = ds.findField(name);
            const QVariant v = value(name);
            if (f && !v.isNull() && v.isValid()) {
                const QString word = rowWord(*f, captionOf(*f), valueText(*f, v));
                if (!word.isEmpty()) where << word;
                continue;
            }
            // A name the window looks up by the row's code (a year by its text) is not in the packet:
            // looked up as the window does, from the code the row held.
            const dataset::Field* l = captionsFrom.findField(name);
            if (!l || l->fieldKind() != dataset::FieldKind::Lookup || !l->lookupDataSet() ||
                !l->lookupDataSet()->active() || l->keyFields().contains(u';'))
                continue;
            const QVariant code = value(l->keyFields());
            if (code.isNull() || !code.isValid()) continue;
            const QString looked =
                l->lookupDataSet()->lookup(l->lookupKeyFields(), code, l->lookupResultField()).toString().trimmed();
            const QString word = rowWord(*l, captionOf(*l), looked);
            if (!word.isEmpty()) where << word;
        }
        // Without words that name it, the row is named by its key.
        if (where.isEmpty())
            for (int i = 0; i < ds.fieldCount(); ++i) {
                const dataset::Field& f = ds.field(i);
                const QVariant v = value(f.fieldName());
                if (f.isKey() && !v.isNull() && v.isValid())
                    where << captionOf(f) + QStringLiteral(": ") + valueText(f, v);
            }
        // What the row held, as its changes would be listed, so the person sees what goes.
        QStringList held;
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const dataset::Field& f = ds.field(i);
            if (!listed(f) || rowFieldNames.contains(f.fieldName(), Qt::CaseInsensitive) || namesRow(f)) continue;
            const QVariant v = value(f.fieldName());
            if (v.isNull() || !v.isValid()) continue;
            const KeptFieldWords w = wordsOf(f);
            held << w.caption + QStringLiteral(": ") + w.told(v);
        }
        held << deletedWord;
        QStringList line;
        if (!who.isEmpty()) line << who;
        line << where;
        const QString head = line.join(QStringLiteral(", "));
        lines << (head.isEmpty() ? QString() : head + QStringLiteral(": ")) + held.join(QStringLiteral("; "));
        if (rows) rows->append(at);
        if (heads) heads->append(head);
    }
    return lines;
}

void setRecoveryShownValues(dataset::ClientDataSet& ds, const QString& field, dataset::ClientDataSet& list,
                            const QString& codeField, const QString& textField)
{
    QVariantMap texts;
    const dataset::Field* code = list.findField(codeField);
    const dataset::Field* text = list.findField(textField);
    if (code && text && list.active())
        for (int r = 0; r < list.viewRowCount(); ++r)
            texts.insert(list.valueAt(r, code->index()).toString().trimmed(), list.valueAt(r, text->index()));
    QVariantMap all = ds.property(kRecoveryShownValuesProperty).toMap();
    all.insert(field, texts);
    ds.setProperty(kRecoveryShownValuesProperty, all);
}

QString rowAsShown(const dataset::ClientDataSet& ds, const std::function<QVariant(const QString&)>& valueOf)
{
    // A change stored again is named as its kept line named it.
    if (const QString kept = ds.property(kRecoveryRowNameProperty).toString(); !kept.isEmpty()) return kept;
    auto value = [&](const QString& name) { return ds.findField(name) ? valueOf(name) : QVariant(); };
    QStringList words;
    // The trial, by its number.
    QVariant trial = value(QStringLiteral("kardex_id"));
    if (trial.isNull()) trial = ds.property(kRecoveryTrialProperty);
    if (trial.isValid() && !trial.isNull()) {
        const QString name = trialNamer() ? trialNamer()(trial.toLongLong()) : QString();
        words << getTranslation(QStringLiteral("global"), QStringLiteral("string.forsoeg"), QStringLiteral("Forsøg")) +
                     u' ' + (name.isEmpty() ? trial.toString() : name);
    }
    // What the rows belong to as the window names it (the section a text is of).
    if (const QString context = ds.property(kRecoveryContextProperty).toString().trimmed(); !context.isEmpty())
        words << context;
    // The row where the window shows it, found by the fields that find it there.
    const auto* shown =
        qobject_cast<const dataset::ClientDataSet*>(ds.property(kRecoveryRowSourceProperty).value<QObject*>());
    if (!shown) shown = &ds;
    QStringList match = ds.property(kRecoveryRowMatchProperty).toStringList();
    if (match.isEmpty())
        for (int i = 0; i < ds.fieldCount(); ++i)
            if (ds.field(i).fieldKind() == dataset::FieldKind::Data && ds.field(i).isKey())
                match << ds.field(i).fieldName();
    int row = -1;
    if (!match.isEmpty() && shown->active())
        for (int r = 0; r < shown->viewRowCount() && row < 0; ++r) {
            bool same = true;
            for (const QString& m : std::as_const(match)) {
                const QString keptName = m.section(u'=', 0, 0);
                const dataset::Field* f = shown->findField(m.section(u'=', -1));
                if (!f || value(keptName).isNull() || shown->valueAt(r, f->index()) != value(keptName)) {
                    same = false;
                    break;
                }
            }
            if (same) row = r;
        }
    const bool ownRowFields = ds.property(kRecoveryRowFieldsProperty).isValid();
    for (const QString& name : rowFieldsOf(ds)) {
        QString word;
        if (const dataset::Field* live = shown->findField(name); live && row >= 0)
            word = rowWordOf(*live, dataset::shownCaption(*live), shown->textAt(row, live->index()).trimmed(),
                             ownRowFields);
        else if (const dataset::Field* f = ds.findField(name); f && !value(name).isNull())
            word = rowWordOf(*f, dataset::shownCaption(*f), valueText(*f, value(name)), ownRowFields);
        if (!word.isEmpty()) words << word;
    }
    return words.join(QStringLiteral(", "));
}

QString describeRecoveredChanges(const QString& folder)
{
    QStringList lines;
    const QDir dir(folder);
    // Written when they were kept, with the fields' captions and the trials' numbers.
    if (const auto kept = KeptFolder::read(folder)) {
        for (const KeptPacket& p : kept->packets)
            lines << p.lines;
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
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

QString recoveryText(RecoveryText which)
{
    return which == RecoveryText::Question
               ? getTranslation(QStringLiteral("global"), QStringLiteral("string.aendringerGemtVedAfbrydelse"),
                                QStringLiteral("Forbindelsen til serveren blev afbrudt, før nogle ændringer var "
                                               "gemt. De er gemt i mappen %1.\n\nVil du se dem nu og gemme dem igen?"))
               : getTranslation(QStringLiteral("global"), QStringLiteral("string.aendringerIkkeGemt"),
                                QStringLiteral("Ændringer, der ikke blev gemt"));
}

void markRecoveredChangesOffered(const QString& folder)
{
    QFile marker(QDir(folder).filePath(kOffered));
    if (marker.open(QIODevice::WriteOnly)) marker.write("1");
}

} // namespace fennaro
