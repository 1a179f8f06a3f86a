#pragma once
// Single-trial operations on the server: delete a trial, move it to another
// trial unit (both kept until the server answers them), and the questions the register and the design tab ask about one
// trial. No state; every value goes to the server as a bound parameter.

#include <QDateTime>

namespace fennaro {

class TKardexData {
public:
    TKardexData() = delete;
    static void Delete(int aKardexId);
    static void FlytTilAndenTvk(int aKardexId, int aTvk_nr);
    static bool GetKardexAnyMaalDataExist(int aKardexId);
    static int GetKardexPlanOwnerTvkNr(int aKardexId);
    // isNull is set, and an invalid date-time returned, when the server has no time.
    static QDateTime GetKardexSidstBeregnetDateTime(int aKardexId, bool& isNull);
    static QDateTime GetKardexSidstUdskrevetDateTime(int aKardexId, bool& isNull);
    static void UndoAcceptDesign(int aKardexId);
};

} // namespace fennaro
