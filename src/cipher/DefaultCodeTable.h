#pragma once

#include "base/CodeTable.h"

namespace vesk {

// The code table built into the program (see FactorySettings for the one in effect).
const CodeTable& builtInDefaultCodeTable();

} // namespace vesk
