#pragma once
// The norm editor's data module: the child connection to the server's norm
// module, an edit dataset per norm table (its items with their common fields
// and texts in the user's language), the current item's texts per language,
// the table's rows per country, and the group and scale lookups.

#include "ClientDataSet.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace fennaro::remote {
class SharedConnection;
}

namespace fennaro::normeditor {

using dataset::ClientDataSet;

class TdtmNormer : public QObject {
    Q_OBJECT
public:
    explicit TdtmNormer(QObject* parent = nullptr);
    ~TdtmNormer() override;

    remote::SharedConnection* shConNormer() const { return m_con.get(); }
    // Connects the child connection (tells the server the role, logs the connect).
    void connectNormer();
    // What the norm editor's remote module is told once connected; the connection is logged as the editor's.
    static void passLoginValues(remote::IAppServer& con);
    void disconnectNormer();

    ClientDataSet* cdNormEdit(int nr) const; // 1 to 13
    ClientDataSet* cdNorm_language() const { return m_language.get(); }
    ClientDataSet* cdNorm_country() const { return m_country.get(); }
    ClientDataSet* cdSortsgrupper() const { return m_lookups.at(0).get(); }
    ClientDataSet* cdNorm01Groups() const { return m_lookups.at(1).get(); }
    ClientDataSet* cdCropScale() const { return m_lookups.at(2).get(); }
    ClientDataSet* cdNorm03Groups() const { return m_lookups.at(3).get(); }
    ClientDataSet* cdNorm05Groups() const { return m_lookups.at(4).get(); }
    ClientDataSet* cdNorm06Groups() const { return m_lookups.at(5).get(); }
    ClientDataSet* cdNorm07Groups() const { return m_lookups.at(6).get(); }
    ClientDataSet* cdNorm07_levels() const { return m_lookups.at(7).get(); }
    ClientDataSet* lookupByName(const QString& name) const;

    bool allSortsGrupper = false;
    int normEditId = 0;
    QString normEditLsnnr;
    std::function<void(ClientDataSet&)> OnNormEditAfterScroll;
    std::function<void(ClientDataSet&)> OnNormEditBeforeScroll;

    // Sets the language and country queries of table nr (for norm02 by allSortsGrupper).
    void prepareTable(int nr);
    // Opens the lookups of the user's language (crop groups, norm01 groups, scales, norm03 groups).
    void openLanguageLookups();
    // Opens what table nr looks up, when not open.
    void openLookupsOf(int nr);
    // Is the item active in the user's country: its country row exists. Moves no cursor.
    bool isActive(const QString& lsnnr) const;
    // Places cdNorm_country on the user's country's row of the item; false when there is none.
    bool locateCountryRow(const QString& lsnnr);
    // Places cdNorm_country on the country's row of the item, making it first when missing
    // (the row takes only the item's code and the country).
    void ensureCountryRow(const QString& lsnnr, const QString& countryId);

private:
    void wire(ClientDataSet* ds, int nr);
    dataset::ReconcileAction reconcile(ClientDataSet& ds, const dataset::ReconcileError& e, dataset::ReconcileRow& row);

    std::unique_ptr<remote::SharedConnection> m_con;
    std::vector<std::unique_ptr<ClientDataSet>> m_edit;
    std::unique_ptr<ClientDataSet> m_language, m_country;
    std::vector<std::unique_ptr<ClientDataSet>> m_lookups;
    QString m_pendingCountry; // the country a new country row is made for
    int m_countryNr = 0;      // the table whose country rows cdNorm_country holds
};

extern TdtmNormer* dtmNormer;

} // namespace fennaro::normeditor
