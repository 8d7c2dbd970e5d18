#include "app/dialog_launchers.h"

namespace tervane::app {

bool JobEditorLauncher::Place(int&, int&) const
{
    return false;
}

} // namespace tervane::app
