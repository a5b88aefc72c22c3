// A host's session, late-bound: the root object by ProgID, a password
// sign-in, the boxes and departments, a search, one document read with its
// content and status, one document sent. Argument: the service's URL.
// Each line is "name=value" (common.js); the last is END.

var api = new ActiveXObject("Zendra.Api.InvoiceApi.1");
show("FullVersion", api.GetFullVersion());
api.ServerUrl = WScript.Arguments(0);
api.ApiClientId = "wine-client";

var connection = api.CreateConnectionByLogin("maria@example.org", "secret");
show("AuthenticateType", connection.AuthenticateType);
show("LastName", connection.GetMyUser().LastName);

var boxes = connection.GetOrganizationList();
show("Boxes", boxes.Count);
var box = boxes.GetItem(0);
show("Box", box.Name + ", " + box.Inn + "/" + box.Kpp);
var departments = box.Departments;
for (var i = 0; i < departments.Count; i++) show("Department", departments.GetItem(i).Name);

var search = box.GetDocumentsTask();
search.Top100 = true;
var documents = search.GetDocuments();
show("Documents", documents.Count);
var document = box.GetDocumentById(documents.GetItem(0).DocumentId);
show("Document", document.Type + ": " + document.Title);
show("Status", document.DocflowStatus.PrimaryStatus.Text);
show("Content", document.GetBase64Content("Seller"));

var task = box.CreatePackageSendTask2();
task.CounteragentId = "b0000000-0000-0000-0000-000000000001";
task.AddDocumentFromBase64("Nonformalized", "default", "v1", "0J/QuNGB0YzQvNC+");
var sent = task.Send();
show("Sent", sent.Documents.Count);
show("SentId", sent.Documents.GetItem(0).DocumentId);
WScript.Echo("END");
