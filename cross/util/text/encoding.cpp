#include "cross/util/text/encoding.h"

Encoding QxContextEncoding() { return Encoding::kUtf8; }

const char* CharsetOfLocale(LCID locale) {
  switch (locale) {
    case MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL): return "BIG5";
    case MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN): return "ISO-8859-2";
    case MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN): return "ISO-2022-JP";
    case MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN): return "ISO-2022-KR";
    case MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED): return "EUC-CN";
    case MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG):
    case MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE):
    case MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU): return "hz-gb-2312";
    default: return "ISO-8859-1";
  }
}
