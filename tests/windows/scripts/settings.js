// The root object's settings and versions, read back late-bound; the other
// creatable classes by their ProgIDs. Lines as in session.js; the last is END.
var api = new ActiveXObject("Zendra.Api.InvoiceApi.1");
WScript.Echo("ServerUrl=[" + api.ServerUrl + "]");
WScript.Echo("ApiClientId=[" + api.ApiClientId + "]");
api.ServerUrl = "https://api.zendra.example";
api.ApiClientId = "wine-client";
WScript.Echo("ServerUrl=[" + api.ServerUrl + "]");
WScript.Echo("ApiClientId=[" + api.ApiClientId + "]");
WScript.Echo("Version=" + api.GetVersion());
WScript.Echo("FullVersion=" + api.GetFullVersion());
var reflector = new ActiveXObject("AddIn.Zendra.Reflector.1");
WScript.Echo("Reflector=" + typeof reflector);
var creator = new ActiveXObject("AddIn.Zendra.DebugToolCreator.1");
WScript.Echo("DebugToolCreator=" + typeof creator);
WScript.Echo("END");
