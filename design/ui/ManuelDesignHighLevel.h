#pragma once
// Manual design export and import: a trial's design goes out as the server's
// CSV text in a file a spreadsheet opens, and comes back checked by the server,
// whose findings are shown with their markers in the user's language. The
// client moves the text unchanged; texts under the module "frameDesign".

#include <QString>

class QWidget;

namespace fennaro {

class IDesignHost;

class TManuelDesignHighLevel {
public:
    TManuelDesignHighLevel() = delete;
    // Export of the host's current trial; plannr and lbnr propose the file name.
    static void EksporterDesignTilCSVExcelActionExecute(IDesignHost* host, const QString& aPlanNrString,
                                                        const QString& aLbNr);
    // Import into the host's current trial; title names the operation in the question.
    static void ImporterDesignFraCSVExcelActionExecute(IDesignHost* host, const QString& title);
};

} // namespace fennaro
