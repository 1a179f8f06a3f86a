#pragma once
// The terminal-lists window ("Håndterminallister"): one tab per terminal of the
// unit, the trials of the chosen host year on the terminal (left) and those on no
// terminal (right, optionally by trial group or responsible person), the moves
// between them, the terminals' popup menu and the start of an exchange.

#include "HtLists.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabBar;
class QToolButton;

namespace fennaro {
class TdtmMain;
class TDBGrid;
class RadioGroup;
namespace dataset {
class ClientDataSetModel;
}
} // namespace fennaro

namespace fennaro::terminals {

class TfrmHtLists : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHtLists(TdtmMain& dm, QWidget* parent = nullptr);
    ~TfrmHtLists() override;

    // Set by the opener before showing.
    void sethostaarfra(const QString& y) { m_hostaarfra = y; }
    void sethostaartil(const QString& y) { m_hostaartil = y; }
    void setHostAar(const QString& y) { m_registerHostAar = y; }
    void setforsorder(const QString& f) { m_forsorder = f; }
    QString prgPath() const { return m_prgPath; }
    bool termupdated() const { return m_termupdated; }

    // The register's help ("handterm") and the exchange (true when it succeeded); tests replace them.
    std::function<void(const QString&)> showHelp;
    std::function<bool(qint64 terminalId)> runExchange;

    // Controls (tests drive them).
    QTabBar* tabTerminals() const { return m_tabTerminals; }
    QTabBar* tabInddeling() const { return m_tabInddeling; }
    QSpinBox* edtHostAar() const { return m_edtHostAar; }
    RadioGroup* rgrInddeling() const { return m_rgrInddeling; }
    TDBGrid* grdInTerminal() const { return m_grdInTerminal; }
    TDBGrid* grdNotInTerminal() const { return m_grdNotInTerminal; }
    QAction* action(const char* name) const;
    THtLists& lists() { return m_lists; }
    qint64 selectedTerminal() const;

    // The operations of the buttons and the popup menu.
    void moveIn(bool all);
    void moveOut(bool all);
    void createTerminal();
    void renameTerminal();
    void deleteTerminal();
    void updateTerminal();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    QString txt(const char* key) const;
    bool needTerminal();
    // The terminal is still on the server; else the person is told and the tabs are rebuilt.
    bool terminalStillThere(qint64 id);
    bool terminalStillThereForMove(qint64 id);
    void SaetTabs(qint64 select = 0);
    void tabTerminalsChange();
    void rgrInddelingClick();
    void readPlacement();
    void writePlacement();

    TdtmMain& m_dm;
    THtLists m_lists;
    QString m_hostaarfra, m_hostaartil, m_registerHostAar, m_forsorder, m_prgPath;
    bool m_termupdated = false;
    bool m_shown = false;
    bool m_filling = false;
    QList<TID> m_terminalTabs, m_groupTabs;

    QLabel* m_lblHostAar;
    QSpinBox* m_edtHostAar;
    QWidget* m_tabStrip;
    QTabBar* m_tabTerminals;
    QMenu* m_pupHandTerm;
    QSplitter* m_splitter;
    QLabel* m_lblInTerminal;
    QLabel* m_lblNotInTerminal;
    TDBGrid* m_grdInTerminal;
    TDBGrid* m_grdNotInTerminal;
    RadioGroup* m_rgrInddeling;
    QTabBar* m_tabInddeling;
    QToolButton *m_btnMoveInAll, *m_btnMoveIn, *m_btnMoveOutAll, *m_btnMoveOut;
    QPushButton *m_btnOpdater, *m_btnHjaelp, *m_btnLuk;
    dataset::ClientDataSetModel* m_modelIn;
    dataset::ClientDataSetModel* m_modelNotIn;
};

} // namespace fennaro::terminals
