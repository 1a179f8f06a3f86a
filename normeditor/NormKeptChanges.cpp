/*
 * Registers the norm editor with the kept-changes mechanism. normAddCall describes the add call by
 * remote module, method and dataset names plus a translated label. registerNormEditorKeptChanges
 * registers that spec and a module entry whose callback passes login values on a shared connection
 * through TdtmNormer.
 */
#include "NormKeptChanges.h"

#include "KeptChanges.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmNormer.h"
#include "Translation.h"

namespace fennaro::normeditor {

KeptCallSpec normAddCall()
{
    return {QStringLiteral("rdmMidasNormer"), QStringLiteral("addNorm"), QStringLiteral("cdNormAdd"),
            getTranslation(QStringLiteral("frmNormEdit"), QStringLiteral("string.keptNewItem"),
                           QStringLiteral("Nyt normemne"))};
}

void registerNormEditorKeptChanges()
{
    registerKeptCall(normAddCall());
    registerKeptModule({QStringLiteral("rdmMidasNormer"),
                        [](remote::SharedConnection& con) { TdtmNormer::passLoginValues(con); }, nullptr});
}

} // namespace fennaro::normeditor
