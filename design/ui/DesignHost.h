#pragma once
// What the design tab and the design wizard need of the window that hosts them:
// the current trial and its design datasets, saving, the server's methods of the
// register's module, and the host's own rules (read-only lock, plan owner,
// measurement data, reloading every page). The register passes an implementation
// in, so field design never looks into the register.

#include <QString>
#include <QVariantList>

namespace fennaro {

namespace dataset {
class ClientDataSet;
}

class IDesignHost {
public:
    virtual ~IDesignHost() = default;

    // The current trial's id; -1 when there is none.
    virtual int currentKardexId() = 0;
    // The register is read only for the shown unit and host year.
    virtual bool readOnly() = 0;
    // cdGrundopl, cdfsDesign, cdDesign, cdDesignLog (the trial's), cdNorm12, cdNorm12re, cdNorm34 (norms).
    virtual dataset::ClientDataSet* dataSet(const QString& name) = 0;
    // Posts and applies a dataset; false when a row was refused (the host told the user why).
    virtual bool updateDataset(dataset::ClientDataSet* ds) = 0;
    // A method of the register's server module; changed arguments come back in args.
    virtual QVariant invoke(const QString& method, QVariantList& args) = 0;
    // The user is the trial's plan owner or more elevated.
    virtual bool isPlanOwnerOrMore(int kardexId) = 0;
    // The trial has measurement data.
    virtual bool anyMeasurementData(int kardexId) = 0;
    // Removes the approval of the trial's design on the server.
    virtual void undoAcceptDesign(int kardexId) = 0;
    // The trial changed on the server: refresh the trial list and reload every page.
    virtual void trialChanged() = 0;
    // A shared command of the host for this page: caption (empty keeps its own) and enabled state.
    virtual void setCommand(const QString& name, const QString& caption, bool enabled) = 0;
    // The host's progress bar around a long step (max 0 ends it).
    virtual void progress(int position, int max, const QString& text) = 0;
    // The program's help on a topic (its help lookup; a message when there is none).
    virtual void showHelp(const QString& topic) = 0;
};

} // namespace fennaro
