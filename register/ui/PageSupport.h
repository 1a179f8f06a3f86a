#pragma once
// Small helpers the register's pages share: the hourglass, the error box of a
// failed save, a dataset's field as text, and a month list for the combos.

#include <QApplication>
#include <QString>
#include <memory>

namespace fennaro {

namespace dataset {
class ClientDataSet;
}

struct PageHourglass {
    PageHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~PageHourglass() { QApplication::restoreOverrideCursor(); }
    PageHourglass(const PageHourglass&) = delete;
    PageHourglass& operator=(const PageHourglass&) = delete;
};

// Shows the current exception's message in an error box captioned with the application title; a lost
// connection goes to the exception processor instead (it keeps the changes and restarts).
void showSaveError();
QString fieldText(const dataset::ClientDataSet* ds, const char* field);
int fieldInt(const dataset::ClientDataSet* ds, const char* field);
bool hasRows(const dataset::ClientDataSet* ds);
// The months of the organic forms: 08-12 autumn, 01-05 spring, 06-07 summer (fields kode, tekst).
std::unique_ptr<dataset::ClientDataSet> makeMonthList(const QString& autumn, const QString& spring,
                                                      const QString& summer);
// A copy of a norm list limited to one group (fields as the source's).
std::unique_ptr<dataset::ClientDataSet> makeGroupCopy(dataset::ClientDataSet* source, int grp);
// The translation of a page text (registered in harvest mode).
QString pageText(const QString& module, const QString& key, const QString& def);

} // namespace fennaro
