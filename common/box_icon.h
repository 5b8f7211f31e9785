// The icon of a message box, as the programs' cores ask for it.
#pragma once

namespace qim {

enum class BoxIcon { None, Information, Stop };

}  // namespace qim
