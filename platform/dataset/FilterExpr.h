#pragma once
// The filter texts of client datasets: conditions "field op value" joined by
// "and". Values are quoted texts ('' stands for one quote; dates as texts),
// numbers, true and false, or null with = and <>. A text that does not parse raises a DataSetError saying where.

#include <QString>
#include <QVariant>
#include <vector>

namespace fennaro::dataset {

class ClientDataSet;
class Field;

class FilterExpr {
public:
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge };
    struct Condition {
        QString fieldName;
        Op op = Op::Eq;
        QVariant literal; // null: "= null" / "<> null"
        bool numberLiteral = false;
        const Field* field = nullptr;
        QVariant bound; // the literal in the field's type
    };

    // Throws DataSetError on a bad text.
    static FilterExpr parse(const QString& text);
    // Finds the fields and converts the values; throws DataSetError for an unknown field or a bad value.
    void bind(const ClientDataSet& ds);
    bool matches(const ClientDataSet& ds, int row, Qt::CaseSensitivity cs) const;
    bool isEmpty() const { return m_conditions.empty(); }
    const std::vector<Condition>& conditions() const { return m_conditions; }

private:
    QString m_text;
    std::vector<Condition> m_conditions;
};

} // namespace fennaro::dataset
