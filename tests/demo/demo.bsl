// The demonstration's session, in the host's language. scripts/demo runs it
// against the loopback test service, which plays a small organization.

Api = New COMObject("Zendra.Api.InvoiceApi");
Message(Api.GetFullVersion());
Api.ServerUrl = "https://api.zendra.example";
Api.ApiClientId = "demo-client";

// Sign in by password.
Connection = Api.CreateConnectionByLogin("maria@example.org", "secret");
Message(Connection.AuthenticateType);
Message(Connection.GetMyUser().LastName);

// The boxes, and the departments of the first.
Boxes = Connection.GetOrganizationList();
Message(Boxes.Count);
Box = Boxes.GetItem(0);
Message(Box.Name + ", INN/KPP " + Box.Inn + "/" + Box.Kpp);
For Each Department In Box.Departments Do
    Message(Department.Name);
EndDo;

// Search the box's documents, then open the first by its id.
Search = Box.GetDocumentsTask();
Search.Top100 = True;
Documents = Search.GetDocuments();
Message(Documents.Count);
Document = Box.GetDocumentById(Documents.GetItem(0).DocumentId);
Message(Document.Type + ": " + Document.Title);
Message(Document.DocflowStatus.PrimaryStatus.Text);
Message(Document.GetBase64Content("Seller"));

// Send a nonformalized document to a counteragent (a test box: a session
// signed in by password sends to it under the test signature).
Task = Box.CreatePackageSendTask2();
Task.CounteragentId = "b0000000-0000-0000-0000-000000000001";
Letter = Task.AddDocumentFromBase64("Nonformalized", "default", "v1", "0J/QuNGB0YzQvNC+");
Package = Task.Send();
Message(Package.Documents.Count);
Message(Package.Documents.GetItem(0).DocumentId);
