#pragma once
// The reporting portal of an encyclopedia linked to a Korvane reporting server, and web pages
// opened in the user's browser. The link is the XML file "KorvaneServerInfo" stored in the
// encyclopedia; its first ServerName and PortNumber elements give the portal's address. The
// text comes from the repository, so the address is opened only as an http or https address
// with a host and a numeric port, handed to the desktop's handler as one argument.
#include <QString>

namespace qx::main {

// True when the open encyclopedia holds "KorvaneServerInfo"; False on any error.
bool HasKorvaneServerInfo();

// The portal's address; empty on any error (no encyclopedia, no file, text that is not XML,
// a missing element) and when the address would not be an http address with a host and a
// numeric port. The caller shows message 805 for an empty address.
void BuildKorvanePortalAddress(QString& address);

// Opens a web address in the user's browser; an address that does not begin with "http"
// (any case) gets "http://" in front. Only http and https addresses with a host (and a numeric
// port, when one is given) are opened. True when the browser was started.
bool OpenURL(const QString& address);

}  // namespace qx::main
