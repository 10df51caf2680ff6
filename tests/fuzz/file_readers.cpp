// The readers of files: each input is written to the scratch folder and read from there.
#include <bzlib.h>

#include <ranges>

#include "collect/machine/probe_filter.h"
#include "collect/template/temp_parser.h"
#include "cross/util/archive/archive.h"
#include "cross/util/base/handle.h"
#include "cross/util/image/file_version.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/textfiles/kv_file.h"
#include "cross/util/textfiles/table_file.h"
#include "report/issue_file_reader.h"
#include "report/issue_file_writer.h"
#include "report/view_spec.h"
#include "tests/cross/util/image/image_builder.h"
#include "tests/fuzz/readers.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"

namespace {

// Where each input goes, and where what it expands to goes.
constexpr char kInputName[] = "input";
// Where the template, cabinet and bzip2 readers put what they produce. The name differs from the
// input's, so a result does not land on the file it came from.
constexpr char kOutputName[] = "output";

// The input has the same fixed name for every reader. One of the item list samples relies on it:
// its Include section names "input", the file that the list itself is read from.
QxStr WriteInput(const FuzzScratch& scratch, const std::string& input) {
  return scratch.folder.Write(kInputName, input);
}

// The first sample is short and mixes an escaped attribute, a CDATA section with a "<" in it, an
// empty element and a two-byte UTF-8 character. The second nests kFuzzDeepLevels elements, each
// with an attribute and text, for whatever recurses by depth.
std::vector<std::string> XmlSamples(const FuzzScratch&) {
  return {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root a=\"1\" b=\"&amp;\">text<child>"
      "<![CDATA[<raw>]]></child><empty/>caf\xC3\xA9 &lt;tail&gt;</root>",
      FuzzNested("<a b=\"c\">t", kFuzzDeepLevels, "", "</a>"),
  };
}

// Loads the document, walks it, writes it as markup again, and lets it go. Indented, a document
// of outside depth would be written with the square of its depth in blanks, so the product writes
// only trees of its own shape that way, and this writes without.
void ReadXml(const std::string& input, FuzzScratch& scratch) {
  QwXMLTree tree;
  // Mutated input is often refused, and that is an ordinary outcome. Only a document that still
  // loads gets as far as the walk and the writing.
  if (!tree.LoadFile(WriteInput(scratch, input), XmlTrim::kYes, IfMissing::kFail)) return;
  for (QwXMLNodeEnum walk = tree.EnumNodes(); walk.Next();) walk.GetText();
  tree.GetRoot().GetXml(XmlEscape::kYes, XmlIndent::kNo);
}

std::vector<std::string> IssueSamples(const FuzzScratch& scratch) {
  std::vector<std::string> samples;
  // Both passes save to the same sample.xml, so each must read its bytes back before the next one
  // writes over them.
  for (const bool encode : {false, true}) {
    QxIssueDocument document;
    FillHeader(document);
    document.encode = encode;
    // The values cover plain text, text that is itself markup and, in the instance after this one,
    // an empty string.
    document.AddInstance(
        MakeInstance("Notes", "first",
                     {{"Text", "It stopped after the update"}, {"Markup", "<B>bold</B>", true}}));
    document.AddInstance(MakeInstance("Kl_Printer", "LPT1", {{"Port", "LPT1"}, {"Driver", ""}}));
    const QxStr path = scratch.folder.Path("sample.xml");
    QxWriteIssueFile(path, document);
    samples.push_back(ReadFileBytes(path));
  }
  // A report whose value, and whose instance path, nest deep.
  samples.push_back(
      "<UPLOADINFO><UPLOADDATA/><DataCollection><Snapshot><CIM><DECLARATION><DECLGROUP.WITHPATH>"
      "<VALUE.OBJECTWITHPATH><INSTANCEPATH>" +
      FuzzNested("<NAMESPACEPATH>", kFuzzDeepLevels, "", "</NAMESPACEPATH>") +
      "</INSTANCEPATH><INSTANCE><PROPERTY NAME=\"P\"><VALUE>" +
      FuzzNested("<VALUE>", kFuzzDeepLevels, "v", "</VALUE>") +
      "</VALUE></PROPERTY></INSTANCE></VALUE.OBJECTWITHPATH></DECLGROUP.WITHPATH></DECLARATION>"
      "</CIM></Snapshot></DataCollection></UPLOADINFO>");
  return samples;
}

// The document, the error and the result are all dropped: a refused report is as good an outcome
// as one that was read, since the run looks for faults and not for right answers.
void ReadIssue(const std::string& input, FuzzScratch& scratch) {
  QxIssueDocument document;
  QxStr error;
  QxReadIssueFile(WriteInput(scratch, input), document, error);
}

std::vector<std::string> ViewSpecSamples(const FuzzScratch& scratch) {
  QwXMLTree tree;
  tree.Create();
  QwXMLNode root = tree.CreateRoot("VIEWSPEC");
  // A plain array, because the pointers can only be moved and a vector's initializer list would
  // have to copy them. The loop below takes them by reference for the same reason.
  const std::unique_ptr<QxCimInstance> entries[] = {
      MakeInstance("ZKCDisplay_Printers", "Installed printers",
                   {{"ClassVisibility", "All"},
                    {"CompatibleClasses", "Drives,Ports"},
                    {"Port_Display", ""},
                    {"Driver_Display", "Driver in use"},
                    {"AnalystRequired", "1"}}),
      MakeInstance("ZKCDisplay_Drives", "Drives", {{"ClassVisibility", "Analyst"}}),
  };
  for (const auto& entry : entries) {
    QxWriteCimInstance(root.AddChild("VALUE.OBJECTWITHPATH"), *entry, {});
  }
  const QxStr path = scratch.folder.Path("sample.xml");
  tree.Save(path);
  return {ReadFileBytes(path),
          "<VIEWSPEC>" +
              FuzzNested("<VALUE.OBJECTWITHPATH>", kFuzzDeepLevels, "", "</VALUE.OBJECTWITHPATH>") +
              "</VIEWSPEC>"};
}

// The document gets its Printers and Drives sections first, matching the ZKCDisplay_ names in the
// samples, so that a spec that survives mutation has something to apply to. The queries then ask
// for names the samples use: both visibilities, the Driver key and the compatible classes. They
// also run after a failed read, over whatever it left in the document.
void ReadViewSpec(const std::string& input, FuzzScratch& scratch) {
  QxIssueDocument document;
  document.AddInstance(MakeInstance("Printers", "1", {{"Port", "LPT1"}, {"Driver", "x"}}));
  document.AddInstance(MakeInstance("Drives", "C", {{"Size", "1"}}));
  QxStr error;
  QxReadViewSpec(WriteInput(scratch, input), document, error);
  const QxDisplayView view(document);
  view.GetDisplaySections("User");
  view.GetDisplaySections("Analyst");
  view.GetRequiredSections();
  view.GetDisplayKeys("Printers", "User");
  view.GetCompatibleClasses("Printers");
  view.GetKeyDisplayName("Printers", "Driver");
}

// A literal instance, nested scripts, and scripts whose output nests, each deep, and a registry
// pattern whose child nests.
std::vector<std::string> DeepTemplateSamples() {
  // The head stops inside an open VALUE and instance_tail closes it, so whatever is put between
  // the two becomes the value of property P.
  const std::string instance_head =
      "<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST>"
      "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
      "<INSTANCENAME CLASSNAME=\"Deep\"><KEYBINDING NAME=\"Name\"><KEYVALUE>k</KEYVALUE>"
      "</KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"Deep\">"
      "<PROPERTY NAME=\"P\" TYPE=\"string\"><VALUE>";
  const std::string instance_tail = "</VALUE></PROPERTY></INSTANCE></VALUE.OBJECTWITHPATH>";
  const std::string deep = FuzzNested("<a>", kFuzzDeepLevels, "v", "</a>");
  // In the first two templates the nesting is in the file itself. In the third it sits in CDATA,
  // where the XML parser sees flat text, and turns into elements only when the script's output is
  // read as markup. There the first script gives just a value, while the second gives a whole
  // instance, head and tail included. The registry pattern's child nests 1,000 levels, whatever
  // kFuzzDeepLevels is.
  return {
      "<UPLOADINFO>" + instance_head + deep + instance_tail + "</UPLOADINFO>",
      "<UPLOADINFO>" + instance_head +
          FuzzNested("<SCRIPT>", kFuzzDeepLevels, "UserName", "</SCRIPT>") + instance_tail +
          "</UPLOADINFO>",
      // The runner gives a script's own text as its output.
      "<UPLOADINFO>" + instance_head + "<SCRIPT LANG=\"VBSCRIPT\"><![CDATA[" + deep +
          "]]></SCRIPT>" + instance_tail + "<SCRIPT LANG=\"VBSCRIPT\"><![CDATA[" + instance_head +
          deep + instance_tail +
          "]]></SCRIPT><SCRIPT><RegWildcard PATTERN=\"HKCU\\Environment\\*\">" + instance_head +
          FuzzNested("<a>", 1'000, "%REGDATA%", "</a>") + instance_tail +
          "</RegWildcard></SCRIPT></UPLOADINFO>",
  };
}

// One sample is the example template from the source tree, so editing that file also changes the
// inputs that this reader's seeds give.
std::vector<std::string> TemplateSamples(const FuzzScratch&) {
  std::vector<std::string> samples = {
      ReadFileBytes(SourcePath("examples\\default.xml")),
      "<?xml version=\"1.0\"?><UPLOADINFO><SCRIPT><CLASS NAMESPACE=\"root/cimv2\" "
      "CLASSNAME=\"Kl_Info\" KEYBINDINGVALUE=\"i\">SELECT HostName,UserName"
      "<PROPERTY PROPNAME=\"Product\">RegQueryValue|HKEY_LOCAL_MACHINE|SOFTWARE\\Microsoft\\"
      "Windows NT\\CurrentVersion|ProductName</PROPERTY><PROPERTY PROPNAME=\"Ini\">"
      "IniQueryValue|%WinDir%\\win.ini|fonts|x</PROPERTY></CLASS></SCRIPT>"
      "<SCRIPT LANG=\"VBSCRIPT\"><VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST>"
      "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
      "<INSTANCENAME CLASSNAME=\"Lit\"><KEYBINDING NAME=\"Name\"><KEYVALUE>k</KEYVALUE>"
      "</KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"Lit\"><PROPERTY "
      "NAME=\"P\" TYPE=\"string\"><VALUE>v</VALUE></PROPERTY></INSTANCE></VALUE.OBJECTWITHPATH>"
      "</SCRIPT><SCRIPT><RegEnumValue NAMESPACE=\"root\" CLASSNAME=\"Run\">HKEY_CURRENT_USER|"
      "Software\\Microsoft\\Windows\\CurrentVersion\\Run</RegEnumValue><EnvEnum CLASSNAME=\"E\"/>"
      "</SCRIPT></UPLOADINFO>",
  };
  std::ranges::move(DeepTemplateSamples(), std::back_inserter(samples));
  return samples;
}

// The template's commands that reach the network or search the drives, the WMI queries, and
// what could spell them out of sight (character references and entities), are made unknown.
void Defuse(std::string& text) {
  static constexpr std::string_view kReaching[] = {
      "PingTest", "TestConnect", "UncEnum", "ScanAllExe", "ScanLnk",
      "ScanFile", "WQL",         "&#",      "<!ENTITY",
  };
  for (const std::string_view name : kReaching) {
    // Adding to the position, instead of subtracting from the size, keeps a text shorter than the
    // name from wrapping around. The second character is overwritten, as in "PingTest" to
    // "P_ngTest" or "&#" to "&_", so every name here needs at least two. The text keeps its
    // length, and as no name contains "_", a change cannot spell out another one.
    for (std::size_t at = 0; at + name.size() <= text.size(); ++at) {
      if (EqualsNoCase(std::string_view(text).substr(at, name.size()), name)) text[at + 1] = '_';
    }
  }
}

// Defusing works on a copy and must come before WriteInput, because the parser reads the file and
// not the string. The script runner must likewise be in place before Parse.
void ReadTemplate(const std::string& input, FuzzScratch& scratch) {
  std::string text = input;
  Defuse(text);
  CKlTempParser parser(*scratch.tree, scratch.summary);
  // A script's text stands for what it wrote.
  parser.SetScriptRunner([](const CLSID&, const QxStr& text, QxStr& output, QxStr&) {
    // Nothing is executed. Success is always reported, so the parser goes on to handle the mutated
    // text as output.
    output = text;
    return true;
  });
  QxStr errors;
  // Saving is tried only for a template that parsed, and it takes the resulting report through the
  // writer as well.
  if (parser.Parse(WriteInput(scratch, text), errors)) {
    parser.SaveIssue(scratch.folder.Path(kOutputName));
  }
}

// Three encodings: plain bytes with CRLF, UTF-8 with a byte order mark and bare LF, and UTF-16
// little-endian. The last has its length spelled out, 11 units or 22 bytes, since its zero bytes
// would otherwise end the string early. The first also has a value ending in a backslash, an empty
// value and a line with no key.
std::vector<std::string> KvSamples(const FuzzScratch&) {
  return {
      "; settings\r\n[ZkcContext]\r\nServer=\\\\helpdesk\\support\\\r\nLanguage=1033\r\n\r\n"
      "[Qor Agent]\r\nSecretKey=1b9464f2b7600b42\r\nempty=\r\n=novalue\r\n",
      "\xEF\xBB\xBF[Utf8]\nname=caf\xC3\xA9\n",
      std::string("\xFF\xFE[\0U\0]\0\r\0\n\0a\0=\0b\0\r\0\n\0", 22),
  };
}

void ReadKv(const std::string& input, FuzzScratch& scratch) {
  const QxStr path = WriteInput(scratch, input);
  QxKvFile file(path);
  QxLoadKVListMap(path);
}

// In the UTF-16 sample the zero before the "1" is written with three octal digits, because "\01"
// would be read as a single byte of value 1. The length is 12 units, 24 bytes.
std::vector<std::string> TableSamples(const FuzzScratch&) {
  return {"RI 2\r\na|b|c\r\n||\r\nlast|row\r\n", "first|second\nthird\n",
          std::string("\xFF\xFER\0I\0 \0001\0\r\0\n\0x\0|\0y\0\r\0\n\0", 24)};
}

// The same file is read without and with the name "RI", which begins the first line of two
// samples. Each read fills a map of its own.
void ReadTable(const std::string& input, FuzzScratch& scratch) {
  const QxStr path = WriteInput(scratch, input);
  QxKVListMap table;
  QxReadTableFile(path, '|', table);
  QxKVListMap named;
  QxReadTableFile(path, '|', named, "RI");
}

std::vector<std::string> ItemListSamples(const FuzzScratch& scratch) {
  // A chain of lists, each including the next, far deeper than lists may include each other.
  constexpr int kChain = 100;
  // These files stay in the scratch folder, and the first sample holds only the name of the
  // chain's head, so the samples must be made in the same scratch that the reader later uses. The
  // last link, chain99.flt, includes chain100.flt, which is not written.
  for (int link = 0; link < kChain; ++link) {
    scratch.folder.Write(QxStr::Format("chain%d.flt", link),
                         QxStr::Format("[File]\n%d\n[Include]\nchain%d.flt\n", link, link + 1));
  }
  // The second sample has an item before any section, a comment, blanks inside a section's
  // brackets, an include of itself and an include of a missing file.
  return {
      "[Include]\nchain0.flt\n",
      "before any section\r\n[Dir]\r\nC:\\Windows\r\n;a comment\r\n[ RegKey ]\r\n"
      "HKLM\\Software\\Vendor\r\n[Tree]\r\n%windir%\\*\r\n[File]\r\n*.dll\r\n[RegVal]\r\n"
      "HKCU\\Software\\App-Value\r\n[Include]\r\ninput\r\nmissing.flt\r\n[Ini]\r\nwin.ini|"
      "fonts\r\n",
      "[Drive]\nC:\n[RegTree]\nHKEY_LOCAL_MACHINE\\SOFTWARE\\*\n[Os]\nWindows 7,6.1\n",
  };
}

void ReadItemList(const std::string& input, FuzzScratch& scratch) {
  QxProbeFilter filter;
  filter.ReadItemList(WriteInput(scratch, input), true, true, true);
  // Both lookups suit the second sample, which lists "*.dll" as a file and HKLM\Software\Vendor as
  // a key, so its items have something to be compared with.
  filter.Match("C:\\Windows\\system32\\a.dll", kItemFile);
  filter.MatchRegistry("HKLM\\Software\\Vendor\\Key");
}

// A string of a version resource: UTF-16 with its terminator.
VersionNode VersionString(std::u16string key, std::u16string text) {
  text.push_back(u'\0');
  return {std::move(key),
          std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2),
          {},
          true};
}

// The samples are images built with either flag and the version resource, one built without its
// bytes, and an older executable with the "NE" signature.
std::vector<std::string> ExeSamples(const FuzzScratch&) {
  const VersionNode strings{
      u"040904b0",
      {},
      {VersionString(u"FileVersion", u"1.2.3.4"), VersionString(u"CompanyName", u"Vantrell")},
  };
  const std::string version = BuildVersionResource({strings}, false);
  return {BuildImage(false, version).bytes, BuildImage(true, version).bytes,
          BuildImage(false, "").bytes, BuildOlderImage("NE")};
}

void ReadExe(const std::string& input, FuzzScratch& scratch) {
  const QxStr path = WriteInput(scratch, input);
  // Each file is opened as both widths, whichever it is, so one of the two always meets an image
  // it was not asked to expect.
  for (const bool want_64_bit : {false, true}) {
    const QxPeImage image(path, want_64_bit);
    // A PE header has 16 data directories, numbered 0 to 15, so index 16 asks for one past the
    // end. The addresses come from the mutated file and may point anywhere.
    for (unsigned index = 0; index <= 16; ++index) {
      if (const auto directory = image.GetDataDirectory(index)) {
        image.RvaToFileOffset(directory->address);
      }
    }
  }
  const QxFileVersion version(path);
  version.GetFixedVersion();
  version.QueryValue("FileVersion");
  version.QueryValue("CompanyName");
}

// The repeated phrase gives a compressor something to refer back to, so the packed samples hold
// more than literal bytes.
constexpr char kPacked[] =
    "What an archive holds: a line of text, then a line of text again, a line of text again.\r\n";

std::vector<std::string> CabinetSamples(const FuzzScratch& scratch) {
  const QxStr source = scratch.folder.Write("notes.txt", kPacked);
  // The cabinet keeps the file's time, which is fixed so that the sample is the same every run.
  {
    // Changing the times needs only the right to write attributes. The braces close the handle
    // before the file is compressed.
    const UniqueHandle file(
        CreateFileA(source.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // The low half comes first. A replay depends on fixed bytes, since MakeFuzzInput derives an
    // input from the samples and the seed alone.
    const FILETIME time = {0xd53e8000, 0x01d6a6a3};
    SetFileTime(file.Get(), &time, &time, &time);
  }
  const QxStr cabinet = scratch.folder.Path("sample.cab");
  QxCabCompressFile(source, cabinet, false);
  return {ReadFileBytes(cabinet)};
}

void ReadCabinet(const std::string& input, FuzzScratch& scratch) {
  QxCabExpandFile(WriteInput(scratch, input), scratch.folder.Path(kOutputName), false);
}

std::vector<std::string> Bzip2Samples(const FuzzScratch&) {
  std::vector<std::string> samples;
  // The smallest and largest block sizes that bzip2 accepts, which it records in the stream's
  // header.
  for (const int block_size : {1, 9}) {
    std::string packed(1024, '\0');
    // Goes in as the room available and comes back as the packed size, to which the buffer is then
    // cut. The text is about 90 bytes, and bzip2 asks for 1% more than the input plus 600, so 1024
    // is enough.
    auto length = static_cast<unsigned>(packed.size());
    std::string text = kPacked;
    BZ2_bzBuffToBuffCompress(packed.data(), &length, text.data(),
                             static_cast<unsigned>(text.size()), block_size, 0, 0);
    packed.resize(length);
    samples.push_back(packed);
  }
  return samples;
}

void ReadBzip2(const std::string& input, FuzzScratch& scratch) {
  QxBzip2ExpandFile(WriteInput(scratch, input), scratch.folder.Path(kOutputName), false);
}

}  // namespace

// A reader's name is hashed into its seeds, so renaming an entry changes the input behind each
// seed number, and so does adding, removing or reordering its samples. Every sample function must
// give at least one sample, as MakeFuzzInput picks one without checking. The flag is true for the
// four readers of XML.
std::vector<FuzzReader> FileReaders() {
  return {
      {"xml_tree", true, XmlSamples, ReadXml},
      {"issue_file", true, IssueSamples, ReadIssue},
      {"view_spec", true, ViewSpecSamples, ReadViewSpec},
      {"template", true, TemplateSamples, ReadTemplate},
      {"kv_file", false, KvSamples, ReadKv},
      {"table_file", false, TableSamples, ReadTable},
      {"item_list", false, ItemListSamples, ReadItemList},
      {"executable", false, ExeSamples, ReadExe},
      {"cabinet", false, CabinetSamples, ReadCabinet},
      {"bzip2", false, Bzip2Samples, ReadBzip2},
  };
}
