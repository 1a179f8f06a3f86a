/*
 * Keeps four page margins as text under one settings section. When read, each margin falls back to
 * its default on its own.
 */
#include "PrintPageSetup.h"

#include "SettingsStore.h"

namespace fennaro::printpagesetup {

namespace {
const QString kSection = QStringLiteral("PrintPageSetup");
// The key order matches the left, top, right, bottom arrays in margins and storeMargins.
const char* const kKeys[] = {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"};

// Written with a point whatever the user's locale.
QString text(double mm)
{
    return QString::number(mm, 'f', 2);
}
} // namespace

QMarginsF defaultMargins()
{
    return QMarginsF(15, 10, 10, 20);
}

QMarginsF margins(const SettingsStore& store)
{
    const QMarginsF d = defaultMargins();
    const double def[] = {d.left(), d.top(), d.right(), d.bottom()};
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double m = store.readString(kSection, QLatin1String(kKeys[i])).toDouble(&ok);
        // A value that is no margin a page can have is the program's own.
        v[i] = ok && m >= 0 && m <= 100 ? m : def[i];
    }
    return QMarginsF(v[0], v[1], v[2], v[3]);
}

void storeMargins(SettingsStore& store, const QMarginsF& mm)
{
    const double v[] = {mm.left(), mm.top(), mm.right(), mm.bottom()};
    for (int i = 0; i < 4; ++i)
        store.writeString(kSection, QLatin1String(kKeys[i]), text(v[i]));
    store.sync();
}

bool reset(SettingsStore& store)
{
    // This is checked before erasing, so the return value tells whether any margins had been
    // stored.
    const bool stored = store.sectionExists(kSection);
    store.eraseSection(kSection);
    store.sync();
    return stored;
}

} // namespace fennaro::printpagesetup
