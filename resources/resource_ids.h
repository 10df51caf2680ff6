// The ids of the module's resources other than its texts.
#pragma once

// The script that registers the control's class.
#define IDR_QXCASELOOM 6758

// The type library, at the id where COM looks for it by default.
#define IDR_TYPELIB 1
