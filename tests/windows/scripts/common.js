// What every JScript session shares; the harness runs it ahead of each
// script. Text outside ASCII is shown as \uXXXX and a line feed as \n, so that
// each value stays on its line.
function esc(s) {
  s = String(s);
  var out = "";
  for (var i = 0; i < s.length; i++) {
    var c = s.charCodeAt(i);
    out += c < 128 ? (c == 10 ? "\\n" : s.charAt(i)) : "\\u" + ("000" + c.toString(16).toUpperCase()).slice(-4);
  }
  return out;
}
function show(name, value) { WScript.Echo(name + "=" + esc(value)); }
function hex(number) { return (number >>> 0).toString(16).toUpperCase(); }
