// Construction, the status line, the launch check, the mod list and the mod
// commands.
#include "app/ui/MyForm.h"

#include <QEvent>

namespace Project1 {

MyForm::MyForm(Dialogs* dialogs, QWidget* parent) : QWidget(parent) {
    // Without a caller's object the form creates DesktopDialogs and owns it through ownDialogs_;
    // an object passed in is only pointed to, so the caller must keep it alive as long as the form
    // uses it.
    if (!dialogs) {
        ownDialogs_ = std::make_unique<DesktopDialogs>();
        dialogs = ownDialogs_.get();
    }
    dialogs_ = dialogs;
    // Runs last, so the code that builds and wires the controls already finds dialogs_ set.
    InitializeComponent();
}

MyForm::~MyForm() = default;

std::filesystem::path MyForm::modsFolder() const { return Path / rootFolder; }
std::filesystem::path MyForm::modFolder() const { return modsFolder() / modName; }

QString& MyForm::descriptionSlot(int position) {
    switch (position) {
        case 0: return description1;
        case 1: return description2;
        case 2: return description3;
        case 3: return description4;
        // Position 4 and every value outside 0 to 3, negative ones included, end up at the fifth
        // slot; the caller has to keep the range.
        default: return description5;
    }
}

bool MyForm::eventFilter(QObject* watched, QEvent* event) {
    // The first filter that returns true consumes the event, so the naming filter sees only what
    // the editor filter let pass.
    if (editorEventFilter(watched, event)) return true;
    if (namingEventFilter(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

void MyForm::InitializeComponent() {
    buildEditorPages();
    wireEditorPages();
    wireStorageControls();
    wireNamingControls();
}

void MyForm::SetStatus(const std::string&) {}
void MyForm::SetStatus(const QString&) {}
void MyForm::checkLaunchSuccess() {}
void MyForm::checkFolders() {}
std::string MyForm::returnIniValue(std::string text) { return text; }
void MyForm::listView_mods_SelectedIndexChanged() {}
void MyForm::button_quit_Click() { close(); }

}  // namespace Project1
