// Drives the registered control as a page's JScript would, and prints what it answers.
function hex(number) {
  return (number >>> 0).toString(16).toUpperCase();
}

function codeOf(call) {
  try {
    call();
    return "0";
  } catch (error) {
    return hex(error.number);
  }
}

try {
  var control = new ActiveXObject("VNTL.Caseloom");
  WScript.Echo("version " + control.ModuleVersion);
  WScript.Echo("exceptions " + control.ErrorExceptionsEnabled());
  var long = new Array(4098).join("x");
  WScript.Echo("too long " + codeOf(function () { control.EnableExtension(long); }));
  WScript.Echo("history " + codeOf(function () { control.GetHistoryFile(); }));
  control.EnableErrorExceptions(false);
  WScript.Echo("exceptions " + control.ErrorExceptionsEnabled());
  WScript.Echo("last error " + control.GetLastError());
  WScript.Echo("ok");
} catch (error) {
  WScript.Echo("failed: " + hex(error.number) + " " + error.description);
  WScript.Quit(1);
}
