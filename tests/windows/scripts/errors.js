// Failures as a script sees them: the component's own error (HRESULT and
// description), an unknown member, a wrong argument type. Each line is
// "what=number description" with the number in hex; the last is END.
function failure(name, f) {
  try {
    f();
    WScript.Echo(name + "=no error");
  } catch (e) {
    WScript.Echo(name + "=" + hex(e.number) + " " + esc(e.description));
  }
}

var api = new ActiveXObject("Zendra.Api.InvoiceApi.1");
api.ServerUrl = WScript.Arguments(0);
var connection = api.CreateConnectionByLogin("maria@example.org", "secret");
var box = connection.GetOrganizationList().GetItem(0);
failure("ShortId", function () { box.GetDocumentById("1234"); });
failure("Unknown", function () { box.NoSuchMember(); });
failure("TypeMismatch", function () { box.GetDocumentById(new ActiveXObject("Zendra.Api.InvoiceApi.1")); });
failure("WrongPassword", function () { api.CreateConnectionByLogin("maria@example.org", "wrong"); });
WScript.Echo("END");
