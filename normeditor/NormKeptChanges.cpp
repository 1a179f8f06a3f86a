#include "NormKeptChanges.h"

#include "KeptChanges.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmNormer.h"

namespace fennaro::normeditor {

void registerNormEditorKeptChanges()
{
    registerKeptModule({QStringLiteral("rdmMidasNormer"),
                        [](remote::SharedConnection& con) { TdtmNormer::passLoginValues(con); }, nullptr});
}

} // namespace fennaro::normeditor
