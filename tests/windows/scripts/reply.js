// An inbound document read with its status and its sender's signature, then
// a reply task that accepts it, which a password session may make but not
// send (a reply is signed with the user's own certificate). Arguments: the
// service's URL, the document's id.
// Each line is "name=value" (common.js); the last is END.

var api = new ActiveXObject("Zendra.Api.InvoiceApi.1");
api.ServerUrl = WScript.Arguments(0);
api.ApiClientId = "wine-client";
var box = api.CreateConnectionByLogin("maria@example.org", "secret").GetOrganizationList().GetItem(0);

try {
  var document = box.GetDocumentById(WScript.Arguments(1));
  show("Title", document.Title);
  show("Status", document.DocflowStatus.PrimaryStatus.Text);
  show("SenderSignatureStatus", document.SenderSignatureStatus);
  show("Signer", document.GetSenderSignature().Certificate.Name);
  var task = document.CreateReplySendTask2("AcceptDocument");
  show("Content", task.ContentItems.Count);
  task.Send();
  show("Replied", 1);
} catch (e) {
  show("Error", hex(e.number) + " " + e.description);
}
WScript.Echo("END");
