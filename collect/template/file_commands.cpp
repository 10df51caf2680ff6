// File commands: program files, shortcuts, files by pattern, one file's properties and the lines
// of a text file that match a pattern.
#include "collect/template/temp_parser.h"

// TODO: build the file commands; until then each one fails its node and says so.
bool CKlTempParser::DoScanAllExe(const QwXMLNode&) { return Unavailable("ScanAllExe"); }
bool CKlTempParser::DoScanLnk(const QwXMLNode&) { return Unavailable("ScanLnk"); }
bool CKlTempParser::DoScanFile(const QwXMLNode&) { return Unavailable("ScanFile"); }
bool CKlTempParser::DoFileProp(const QwXMLNode&) { return Unavailable("FileProp"); }
bool CKlTempParser::DoScanStrInFile(const QwXMLNode&) { return Unavailable("ScanStrInFile"); }
