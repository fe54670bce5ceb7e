// Must not compile: the euro sign has no place in code page 866.
#include "text/cp866.h"

std::string_view euro() { return "цена €"_cp; }
