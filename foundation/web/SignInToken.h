#pragma once
// Reading the user name out of the identity provider's answer (the token text
// from the field "wresult"): the first "upn" or "windowsaccountname" attribute
// in depth-first order; "-" when there is none.

#include <QString>

class QDomNode;

namespace fennaro {

// Throws ENonFatalError when the text is not well-formed XML.
QString ExtractUserNameFromToken(const QString& tokenXml);

QString GetUserNameFromXMLNode(const QDomNode& node);
QString ExtractFromUPN(const QDomNode& attribute);
QString ExtractFromWindowsAccountName(const QDomNode& attribute);

} // namespace fennaro
