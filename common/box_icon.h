// The icon of a message box, as the programs' cores ask for it.
#pragma once

namespace qim {

enum class BoxIcon { None, Information, Stop, Exclamation };

// The buttons of a message box.
enum class BoxButtons { Ok, OkCancel };

}  // namespace qim
