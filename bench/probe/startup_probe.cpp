// Starts a window and writes one byte to file descriptor 3 once the window
// is shown, painted and, for the editor, its status line says "Ready"; then
// exits. The start-up benchmark measures the time to that byte and the
// process's peak memory.
//
//     rookvale_startup_probe editor   the editor, on the mods of $XDG_DATA_HOME
//     rookvale_startup_probe bare     a bare Qt window of the editor's size
//     rookvale_startup_probe text     the same with one line of text in it
//                                     (what showing any text costs: fonts)
//     rookvale_startup_probe textread the text window, after a minimal read
//                                     (open, read, close) of each mod's
//                                     steam_metadata.ini: the least a start
//                                     showing the list can cost
#include <malloc.h>
#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/process_environment.h"
#include "minimal_read.h"
#include "steam/connection.h"
#include "window/FontCell.h"
#include "window/MyForm.h"

namespace {

// Reports once the first paint of the window is done.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(std::function<bool()> ready) : ready_(std::move(ready)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            // After the paint has been handled: report, then leave.
            QTimer::singleShot(0, [this] {
                const char byte = ready_() ? 'R' : 'N';
                // For finding where the memory goes: the mappings at ready.
                if (const char* smaps = std::getenv("ROOKVALE_PROBE_SMAPS")) {
                    std::ofstream(smaps) << std::ifstream("/proc/self/smaps").rdbuf();
                }
                [[maybe_unused]] const auto written = ::write(3, &byte, 1);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> ready_;
    bool reported_ = false;
};

// The minimal read of the mods folder of $XDG_DATA_HOME.
void minimalReadOfTheModsFolder() {
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Rookvale/mods";
    (void)rookvale_minimal_read(folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const bool editor = argc > 1 && std::strcmp(argv[1], "editor") == 0;
    // As rookvale-editor starts: its threads' shared heap, the environment
    // read first, the run's Steam connection, and the mod list read ahead.
    if (editor) mallopt(M_ARENA_MAX, 2);
    const auto environment = rookvale::app::ProcessEnvironment::read();
    rookvale::steam::Connection steam(environment.steam);
    if (editor) {
        Project1::MyForm::readModListEarly(environment.locate);
    }
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    std::function<bool()> ready;
    const Project1::RunSetup run{environment.locate, steam};
    if (editor) {
        auto form = std::make_unique<Project1::MyForm>(nullptr, nullptr, Project1::MyForm::FirstListing::Now, &run);
        const QLabel* status = form->findChild<QLabel*>(QStringLiteral("toolStripStatusLabel1"));
        if (!status) return 2;
        ready = [status] { return status->text() == QStringLiteral("Ready"); };
        window = std::move(form);
    } else {
        window = std::make_unique<QWidget>();
        // The editor's size at the same font.
        window->setFixedSize(Project1::MyForm::clientSize(Project1::FontCell(QApplication::font())));
        const bool read = argc > 1 && std::strcmp(argv[1], "textread") == 0;
        if (read) minimalReadOfTheModsFolder();
        if (read || (argc > 1 && std::strcmp(argv[1], "text") == 0)) new QLabel(QStringLiteral("Ready"), window.get());
        window->setWindowTitle(QStringLiteral("Rookvale Character Editor v1.1"));
        ready = [] { return true; };
    }
    FirstPaint firstPaint(ready);
    window->installEventFilter(&firstPaint);
    window->show();
    return app.exec();
}
