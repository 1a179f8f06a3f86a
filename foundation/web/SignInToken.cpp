/*
 * Reads a user name out of a sign-in token's XML text. ExtractUserNameFromToken parses the text,
 * and GetUserNameFromXMLNode walks the tree depth first. For each child it searches the child's
 * subtree before checking whether the child itself is a saml:Attribute named upn or
 * windowsaccountname. The two extractors take that attribute's first saml:AttributeValue text and
 * drop its domain part. "-" means nothing was found, and the walk stops at the first child that
 * yields a name.
 */
#include "SignInToken.h"

#include "Exceptions.h"

#include <QDomDocument>

namespace fennaro {
namespace {

// Result when no name is found; the walk's loop also compares against it to know when to stop.
const QString kNone = QStringLiteral("-");

// An element whose only content is one text node.
bool isTextOnlyElement(const QDomNode& n)
{
    // Such a child is skipped entirely, even when it is itself a saml:Attribute; only elements
    // with element children or mixed content are searched.
    return n.isElement() && n.childNodes().count() == 1 && n.firstChild().isText();
}

QString attributeValueText(const QDomNode& attribute)
{
    const QDomElement value = attribute.firstChildElement(QStringLiteral("saml:AttributeValue"));
    // The throw passes up through every level of the walk to ExtractUserNameFromToken, which
    // catches it.
    if (value.isNull()) throw std::runtime_error("attribute without saml:AttributeValue");
    const QDomNode text = value.firstChild();
    // An empty AttributeValue gives an empty string, which the walk treats as no value and
    // ignores.
    return text.isNull() ? QString() : text.nodeValue();
}

} // namespace

QString ExtractFromUPN(const QDomNode& attribute)
{
    const QString text = attributeValueText(attribute);
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    return at >= 0 ? text.left(at) : text;
}

QString ExtractFromWindowsAccountName(const QDomNode& attribute)
{
    const QString text = attributeValueText(attribute);
    const qsizetype at = text.indexOf(QLatin1Char('\\'));
    // "CORP\anna" gives "anna"; a value with no backslash is returned whole.
    return at >= 0 ? text.mid(at + 1, 10000) : text;
}

QString GetUserNameFromXMLNode(const QDomNode& node)
{
    QString result = kNone;
    const QDomNodeList children = node.childNodes();
    // The loop ends as soon as any child has set a name.
    for (int i = 0; i < children.count() && result == kNone; ++i) {
        const QDomNode child = children.at(i);
        if (isTextOnlyElement(child)) continue;
        const QString inner = GetUserNameFromXMLNode(child);
        if (inner != kNone) result = inner;
        // When both the attribute and something inside it yield a name, the attribute's own value
        // wins, because it is assigned last.
        if (child.nodeName() == QLatin1String("saml:Attribute")) {
            const QString name = child.toElement().attribute(QStringLiteral("AttributeName"));
            QString value;
            if (name == QLatin1String("upn"))
                value = ExtractFromUPN(child);
            else if (name == QLatin1String("windowsaccountname"))
                value = ExtractFromWindowsAccountName(child);
            if (!value.isEmpty()) result = value;
        }
    }
    return result;
}

QString ExtractUserNameFromToken(const QString& tokenXml)
{
    QDomDocument doc;
    QString error;
    int line = 0;
    // Malformed XML is reported with the parser's message and line number, instead of returning
    // "-".
    if (!doc.setContent(tokenXml, &error, &line))
        throw ENonFatalError(
            QStringLiteral("Svaret fra log-på-siden kan ikke læses (%1, linje %2)").arg(error).arg(line));
    QString result = kNone;
    // Any exception from the walk skips this assignment, so the result stays "-".
    try {
        result = GetUserNameFromXMLNode(doc.documentElement());
    } catch (...) {
        // A token the walk cannot follow keeps what was found before.
    }
    return result;
}

} // namespace fennaro
