// Certificate sign-in, late-bound: the personal certificate found in the
// current user's store by its thumbprint, the service's envelope decrypted
// with its key, then the boxes listed; then the same through the certificate
// object the root lists; then an envelope the key cannot open, and a
// thumbprint no store has. Arguments: the service's URL, the thumbprint, the PIN.

var api = new ActiveXObject("Zendra.Api.InvoiceApi.1");
api.ServerUrl = WScript.Arguments(0);
api.ApiClientId = "wine-client";
var thumbprint = WScript.Arguments(1);
var pin = WScript.Arguments(2);

var personal = api.GetPersonalCertificates(true);
for (var i = 0; i < personal.Count; i++) {
  var listed = personal.GetItem(i);
  if (listed.Thumbprint.toLowerCase() == thumbprint) show("Listed", listed.Name);
}

// A failure shows its code and description, so that the harness can say why.
try {
var connection = api.CreateConnectionByCertificate(thumbprint, pin);
show("AuthenticateType", connection.AuthenticateType);
show("Token", connection.Token);
show("Login", connection.Login);
show("Certificate", connection.Certificate.Name);
var boxes = connection.GetOrganizationList();
show("Boxes", boxes.Count);
show("Box", boxes.GetItem(0).Name);

var certificate = api.GetPersonalCertificate(thumbprint);
certificate.SetPin(pin);
show("Again", api.CreateConnectionByCertificate2(certificate).AuthenticateType);
} catch (e) {
  show("Error", hex(e.number) + " " + e.description);
}

// The third envelope names the certificate but was made for another key.
try {
  api.CreateConnectionByCertificate(thumbprint, pin);
  show("OtherKey", "signed in");
} catch (e) {
  show("OtherKey", hex(e.number) + " " + e.description);
}

// Its first digit changed, so that it is never the real thumbprint.
var unknown = (parseInt(thumbprint.charAt(0), 16) ^ 1).toString(16) + thumbprint.substring(1);
try {
  api.CreateConnectionByCertificate(unknown, pin);
  show("Unknown", "signed in");
} catch (e) {
  show("Unknown", hex(e.number));
}
WScript.Echo("END");
