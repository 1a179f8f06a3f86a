#pragma once
// Command texts and the ":name" markers both ends must find in them: the
// client's parameters and the server's bindings are tested on the same table.

#include <QStringList>

namespace fennaro::testing {

struct MarkerCase {
    const char* text;
    QStringList names;
};

inline const MarkerCase kMarkerCases[] = {
    {"exec p :a, :B_2, :a", {"a", "B_2"}},
    {"select x from t where a = :X and b = :x", {"X"}},
    {"exec p :1, :2", {}},
    {"exec p :#tmp, :$x, :@y", {}},
    {"select x::text from t where a = :a", {"a"}},
    {"select a from t -- where b = :b\nwhere c = :c", {"c"}},
    {"select a /* :b\n :c */ from t where d = :d", {"d"}},
    {"select ':a', N':b', [x:c], \"y:d\", 'it''s :e' from t where f = :f", {"f"}},
    {"exec p :hostaar_1", {"hostaar_1"}},
    {"exec p :æble", {"æble"}},
};

} // namespace fennaro::testing
