/*
 * Builds the frameless start-up window and runs the start-up sequence. It asks the server for the
 * latest norm-table change, loads the user's language strings and Qt's own translations under a
 * wait cursor, then re-reads its heading in the loaded language. Finally it writes the change
 * time, language id and country id to the user settings store. StartUp needs a data module, and
 * the OK flag is set only after every earlier step has returned, so any exception leaves it false.
 */
#include "Startup.h"

#include "QtTranslations.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "Translation.h"
#include "TranslationServer.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <stdexcept>

namespace fennaro {

TfrmStartup::TfrmStartup(TdtmCommon* dm, QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint), m_dm(dm)
{
    // The object name is the module under which StartUp records and looks up this window's texts,
    // and it is also handed to the data module.
    setObjectName(QStringLiteral("frmStartup"));
    auto* layout = new QVBoxLayout(this);
    m_lblInit = new QLabel(QStringLiteral("Fennaro - initialising"), this);
    m_lblInit->setObjectName(QStringLiteral("lblInit"));
    m_lblTask = new QLabel(this);
    m_lblTask->setObjectName(QStringLiteral("lblTask"));
    m_prbStartup = new QProgressBar(this);
    m_prbStartup->setObjectName(QStringLiteral("prbStartup"));
    layout->addWidget(m_lblInit);
    layout->addWidget(m_lblTask);
    layout->addWidget(m_prbStartup);
    resize(360, 120);
}

QString TfrmStartup::formatMaxRettet(const QDateTime& value)
{
    // The epoch takes the value's own time spec, so msecsTo compares two times of the same kind
    // and no zone offset enters the day count.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), value.timeSpec());
    const double days = double(epoch.msecsTo(value)) / 86400000.0;
    // Worked example: 1900-01-01 00:00 is 2 days after the epoch, giving "2.0000000000", so dot is
    // 1 and digits is 1.
    QString text = QString::number(days, 'f', 10);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype digits = dot - (negative ? 1 : 0);
    // Five zeros go in front of the digits, giving "000002.0000000000". For 1899-12-29 12:00 the
    // text is "-1.5000000000", and the zeros go after the sign, giving "-000001.5000000000". With
    // six or more whole digits nothing is added.
    if (digits < 6) text.insert(negative ? 1 : 0, QString(6 - digits, QLatin1Char('0')));
    return text;
}

void TfrmStartup::LoadLanguageStringsFromDatabase(TdtmCommon* dm)
{
    // Dereferences dm, so callers must pass a non-null data module.
    fennaro::LoadLanguageStringsFromDatabase(*dm);
}

void TfrmStartup::StartUp()
{
    // Every later step reads through the data module, so StartUp refuses to run without one.
    if (!m_dm) throw std::logic_error("dtmCommon does not exist");
    m_dm->setFrmStartupName(objectName());
    // In harvest mode the defaults of every start-up text are recorded under this window's name
    // before any of them is looked up.
    if (m_dm->addTranslateMode()) {
        static const char* const texts[][2] = {{"lblInit", "Fennaro System - starter"},
                                               {"initLanguage", "Åbner sprogtabeller"},
                                               {"initNorm01", "Åbner norm01 - afgrøder"},
                                               {"initNorm02", "Åbner norm02 - sorter"},
                                               {"initNorm03", "Åbner norm03 - handelsgødninger"},
                                               {"initNorm04", "Åbner norm04 - organiske gødninger"},
                                               {"initNorm05", "Åbner norm05 - pesticider"},
                                               {"initNorm06", "Åbner norm06 - maskiner"},
                                               {"initNorm03_06", "Åbner norm03 til norm06 - tekster"},
                                               {"initNorm07", "Åbner norm07 - måleparametre"},
                                               {"initNorm08", "Åbner norm08 - udviklingsstadier"},
                                               {"initNorm09", "Åbner norm09 - Kategorier"},
                                               {"initNorm10", "Åbner norm10 - Designejere"},
                                               {"initNorm11", "Åbner norm11 - Standard tekstafsnit"},
                                               {"initNorm12", "Åbner norm12 - Forsøgsdesigntyper"},
                                               {"initNorm13", "Åbner norm13 - Tidsbeskrivelser"},
                                               {"initNorm14", "Åbner norm14 - Aktiviteter"},
                                               {"initNorm16", "Åbner norm16 - Klassifikationskoder"},
                                               {"initNorm19", "Åbner norm19 - Laboratorier"},
                                               {"initNorm20", "Åbner norm20 - Bestillingstyper"},
                                               {"initNorm22", "Åbner norm22 - Afprøvningstyper"},
                                               {"initNorm27", "Åbner norm27 - Tekster til Organisk gødning"},
                                               {"initNorm31", "Åbner norm31 - Fagområder"},
                                               {"initNorm32", "Åbner norm32 - Vedrørende i notater"},
                                               {"initNorm33", "Åbner norm33 - Typebetegnelser"},
                                               {"initNorm34", "Åbner norm34 - Værnetyper"},
                                               {"initNorm35", "Åbner norm35 - Omfang af grundbehandlinger"},
                                               {"initnorm_Diverse_Tekster", "Åbner norm diverse tekster"},
                                               {"initNormSortgrupper", "Åbner norm sortsgrupper"},
                                               {"initNormPostnr", "Åbner postnummertabel"},
                                               {"initUtmZoner", "Åbner tabel med UTM zoner"}};
        for (const auto& t : texts)
            addTransLation(objectName(), QString::fromLatin1(t[0]), QString::fromUtf8(t[1]));
    }
    // This first lookup uses whatever strings the translator holds before the user's language has
    // been loaded.
    m_lblInit->setText(m_dm->getTranslation(objectName(), QStringLiteral("lblInit"), QStringLiteral("_")));

    QVariantList none;
    // The change time is fetched before the language load and written to the store only after it
    // succeeded.
    const QDateTime maxRettet = m_dm->scCommon()->invoke(QStringLiteral("MaxNormRettet"), none).toDateTime();
    m_prbStartup->setMaximum(33);

    // The wait cursor is pushed here and popped exactly once on each path: in the catch before
    // rethrowing, or after the block. Without the pop in the catch, a failed load would leave the
    // wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        LoadLanguageStringsFromDatabase(m_dm);
        // Qt's own buttons and dialogs follow, at start and at every switch.
        installQtTranslations(m_dm->languageId());
        // Looked up again because the translation table now holds the user's language.
        m_lblInit->setText(m_dm->getTranslation(objectName(), QStringLiteral("lblInit"), QStringLiteral("_")));
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();

    SettingsStore& store = SettingsStore::user();
    // Stored in the day-count form that formatMaxRettet builds, not as a date text.
    store.writeString(QStringLiteral("Normtables"), QStringLiteral("maxrettet"), formatMaxRettet(maxRettet));
    store.writeString(QStringLiteral("Settings"), QStringLiteral("lastLanguageId"), m_dm->languageId());
    store.writeString(QStringLiteral("Settings"), QStringLiteral("lastCountryId"), m_dm->countryId());
    // Flushes the three values before the flag is set, so a true StartupOK means they were written
    // to the store.
    store.sync();
    m_startupOK = true;
}

} // namespace fennaro

#include "moc_Startup.cpp"
