// "Export" (button_save_locally): a copy of the mod folder in a folder that
// the user chooses.
#include "app/use_cases.h"
#include "window/MyForm.h"
#include "window/WindowFrontEnd.h"

namespace Project1 {

void MyForm::button_save_locally_Click() {
    WindowFrontEnd ui(*this);
    (void)rookvale::app::exportMod(session_->openedMod(), collectSettings(), ui);
}

}  // namespace Project1
