// WQL blocks: each "CLASS" child of the script is a WMI query whose objects become instances.
#include "collect/template/temp_parser.h"

// TODO: build the WQL block; until then it fails its node and says so.
bool CKlTempParser::RunWqlScript(const QwXMLNode&) { return Unavailable("WQL"); }
