// A page of another provider shows a report as its view specification says. The arguments are
// the identity and the report's path; it prints each method's name and what showed that it
// worked.
function hex(number) {
  return (number >>> 0).toString(16).toUpperCase();
}

function say(method, answer) {
  WScript.Echo(method + " " + answer);
}

try {
  var control = new ActiveXObject("VNTL.Caseloom");
  var path = WScript.Arguments(1);
  say("GetModulePath", control.GetModulePath());
  try {
    control.SetIdentity(new Array(66).join("x"));
    say("SetIdentity", "took a long identity");
  } catch (error) {
    say("SetIdentity", "error " + hex(error.number));
  }
  // The identity's settings name its server and hold its view specification.
  control.SetIdentity(WScript.Arguments(0));
  say("GetCurrentServer", control.GetCurrentServer());
  control.StartXMLIO(path);
  say("GetXMLDisplaySections", control.GetXMLDisplaySections("User") + " / " +
      control.GetXMLDisplaySections("analyst"));
  say("GetXMLDisplaySectionName", control.GetXMLDisplaySectionName("printers") + " / " +
      control.GetXMLDisplaySectionName("Notes"));
  say("GetXMLDisplayKeys", control.GetXMLDisplayKeys("Printers", "User") + " / " +
      control.GetXMLDisplayKeys("Printers", "Analyst") + " / [" +
      control.GetXMLDisplayKeys("Secret", "User") + "]");
  say("GetXMLDisplayKeyName", control.GetXMLDisplayKeyName("Printers", "Driver") + " / " +
      control.GetXMLDisplayKeyName("Printers", "Port"));
  say("GetXMLCompatibleClasses", control.GetXMLCompatibleClasses("Printers") + " / [" +
      control.GetXMLCompatibleClasses("Notes") + "]");
  say("GetXMLRequiredSectionFlag", control.GetXMLRequiredSectionFlag("Printers") + " " +
      control.GetXMLRequiredSectionFlag("Drivers") + " " +
      control.GetXMLRequiredSectionFlag("Notes"));
  say("GetXMLSectionVisibility", control.GetXMLSectionVisibility("Secret") + " / [" +
      control.GetXMLSectionVisibility("Notes") + "]");
  say("GetXMLKeyVisibility", control.GetXMLKeyVisibility("Printers", "Port") + " / [" +
      control.GetXMLKeyVisibility("Printers", "Driver") + "]");
  say("GetXMLRequiredSections", control.GetXMLRequiredSections());
  control.EndXMLIO();
  WScript.Echo("ok");
} catch (error) {
  WScript.Echo("failed: " + hex(error.number) + " " + error.description);
  WScript.Quit(1);
}
