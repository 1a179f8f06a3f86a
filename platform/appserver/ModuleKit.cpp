#include "ModuleKit.h"

namespace fennaro::appserver::kit {

QString moduleName(Module module)
{
    switch (module) {
    case Module::Common:
        return QString();
    case Module::Register:
        return QStringLiteral("rdmMidasServer");
    case Module::TrialPlan:
        return QStringLiteral("rdmMidasTrialPlan");
    case Module::Norms:
        return QStringLiteral("rdmMidasNormer");
    }
    return QString();
}

QList<TableColumn> columns(const QString& list)
{
    QList<TableColumn> out;
    for (const QString& item : list.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.simplified().split(u' ');
        if (parts.size() < 2) continue;
        const QString& t = parts.at(1);
        FieldDesc d;
        d.name = parts.at(0);
        d.flags = remote::FlagInUpdate | remote::FlagInWhere;
        switch (t.at(0).toLatin1()) {
        case 'A':
            d.type = FieldType::Integer;
            d.flags = remote::FlagKey | remote::FlagInWhere | remote::FlagAutoKey;
            break;
        case 'K':
            d.type = FieldType::Integer;
            d.flags = remote::FlagKey | remote::FlagInWhere | remote::FlagInUpdate;
            break;
        case 'T':
            d.type = FieldType::String;
            d.size = t.mid(1).toInt();
            d.flags = remote::FlagKey | remote::FlagInWhere | remote::FlagInUpdate;
            break;
        case 'I':
            d.type = FieldType::Integer;
            break;
        case 'S':
            d.type = FieldType::String;
            d.size = t.mid(1).toInt();
            break;
        case 'M':
            d.type = FieldType::Memo;
            break;
        case 'F':
            d.type = FieldType::Float;
            break;
        case 'B':
            d.type = FieldType::Boolean;
            break;
        case 'D':
            d.type = FieldType::DateTime;
            break;
        case 'Y':
            d.type = FieldType::Blob;
            break;
        default:
            continue;
        }
        for (int i = 2; i < parts.size(); ++i) {
            if (parts.at(i) == u"ro")
                d.flags = (d.flags & ~(remote::FlagInUpdate | remote::FlagInWhere)) | remote::FlagReadOnly;
        }
        out.append({d, {}});
    }
    return out;
}

QList<FieldDesc> fieldsOf(const QString& list)
{
    QList<FieldDesc> out;
    for (const TableColumn& c : columns(list))
        out.append(c.field);
    return out;
}

void MethodsOf::operator()(Registry& r, const QString& name, std::function<QVariant(MethodCall&)> call, int minArgs,
                           int maxArgs) const
{
    addMethod(r, moduleName(module), name, std::move(call), minArgs, maxArgs);
}

void setArg(MethodCall& c, int i, const QVariant& v)
{
    while (c.args.size() <= i)
        c.args.append(QVariant());
    c.args[i] = v;
}

QString staleMessage()
{
    return QStringLiteral("The record was not found or was changed by another user");
}

} // namespace fennaro::appserver::kit
