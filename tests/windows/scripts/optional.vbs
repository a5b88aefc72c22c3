' The host's Visual Basic-like side: Err.Number and Err.Description of the
' component's own error, and a call that leaves an optional argument out.
' Argument: the service's URL. The last line is END.
Set api = CreateObject("Zendra.Api.InvoiceApi.1")
api.ServerUrl = WScript.Arguments(0)
Set connection = api.CreateConnectionByLogin("maria@example.org", "secret")
Set box = connection.GetOrganizationList().GetItem(0)
On Error Resume Next
box.GetDocumentById "1234"
WScript.Echo "ShortId=" & Hex(Err.Number) & " " & Replace(Err.Description, vbLf, "\n")
Err.Clear
Set document = box.GetDocumentById(box.GetDocumentsTask().GetDocuments().GetItem(0).DocumentId)
WScript.Echo "Search=" & Hex(Err.Number)
Err.Clear
' The reply's type left out is its default, "AcceptDocument".
' (This document cannot take that reply: both calls fail alike. The console
' shows no Cyrillic, so the descriptions are only compared.)
Set reply = document.CreateReplySendTask2()
omitted = Err.Description
WScript.Echo "Optional=" & Hex(Err.Number)
Err.Clear
Set reply = document.CreateReplySendTask2("AcceptDocument")
WScript.Echo "Given=" & Hex(Err.Number)
WScript.Echo "SameDescription=" & (omitted = Err.Description And Len(omitted) > 0)
WScript.Echo "END"
