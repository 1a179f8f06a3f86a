#pragma once
// The register's basic-data page: crop and after-crop with their filtered
// varieties, the position with its map, publication on the web site, the feed
// evaluations and the trial subsidy; copy, paste and approval of the basic data.

#include "RegisterFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace fennaro {

namespace dataset {
class ClientDataSet;
}
class IMapPage;
class TFieldLinks;
class TwwDBLookupCombo;

class TframeGrundopl : public TRegisterFrame {
    Q_OBJECT
public:
    TframeGrundopl(TfrmMain* host, QWidget* parent = nullptr);
    ~TframeGrundopl() override;

    void createframe() override;
    void initFrame() override; // initGrundopl
    bool validateFrame() override;
    void DoDestroy() override;
    bool runCommand(const QString& actionName) override;
    bool addNotat() override;
    QMenu* editMenuSource() override;

    void applyReadOnly();
    void Enabler();
    void copyGrundopl();
    void pasteGrundopl();
    void acceptGrundopl();
    void RefreshURLForOffentliggoerelseAfCurrentKardex();
    void cbOffentligClick();
    void sbCopyWebLinkClick();
    void sbWebSetupClick();
    // Leaving a position or subsidy field shows the position on the map again.
    void MapEditExit();
    // Opens the basic data of the current trial again when a re-read of the list closed it.
    void ensureOpen();
    // The crop lookup closed: a changed crop is confirmed and empties the variety.
    void cropChosen();

    // The copied basic data (0: none); it outlives trial changes.
    static int copyGrundoplId;
    // The overview-map commands are shown to role 5 only, once the page has been entered.
    bool overviewMapsVisible() const;
    bool entered() const { return m_entered; }

    TwwDBLookupCombo *luAfgroede = nullptr, *luAfgrSort = nullptr, *luEAfgroede = nullptr, *luEAfgrSort = nullptr,
                     *luForfrugt = nullptr, *luOmraade = nullptr;
    QComboBox* cbZone = nullptr;
    QLineEdit *edEasting = nullptr, *edNorthing = nullptr, *edAndenNoegle = nullptr, *edForsoegspladsKode = nullptr,
              *edWebLink = nullptr, *edTilskudEfteraar = nullptr, *edFradragEfteraar = nullptr, *edTilskud = nullptr,
              *edFradrag = nullptr, *edTilskudIalt = nullptr;
    QLabel *CoordLabel = nullptr, *lblAndenNoegle = nullptr, *lblForsoegspladsKode = nullptr;
    QCheckBox *cbOffentlig = nullptr, *chkAEClassic = nullptr, *chkAETravik = nullptr;
    QToolButton *sbWebSetup = nullptr, *sbCopyWebLink = nullptr;
    QPlainTextEdit* meTilskudsTekst = nullptr;
    QGroupBox *grbTravik = nullptr, *grbTilskud = nullptr, *MapPointerGroupBox = nullptr;
    QWidget* WebBrowser = nullptr; // the map view (created when the page is first prepared)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearPlaceWithoutCoordinates(dataset::ClientDataSet& g);
    void fillUtmZones();
    void build();
    void bind();
    void prepareMap();
    QString msg(const QString& key) const; // the main window's message texts
    QString oldafgrnr;
    TFieldLinks* m_links = nullptr;
    IMapPage* m_mapPage = nullptr;
    bool m_entered = false;
    bool m_bound = false;
};

} // namespace fennaro
