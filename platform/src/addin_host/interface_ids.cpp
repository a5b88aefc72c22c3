#include "platform/addin_com.h"

// The host's own interface ids, which no system library defines: the Windows
// build compiles this file too. Declared with C linkage in the header; these
// definitions take that linkage.
const IID IID_IInitDone = {0xAB634001, 0xF13D, 0x11D0, {0xA4, 0x59, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
const IID IID_ILanguageExtender = {0xAB634003, 0xF13D, 0x11D0, {0xA4, 0x59, 0x00, 0x40, 0x95, 0xE1, 0xDA, 0xEA}};
