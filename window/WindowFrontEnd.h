/*
 * Lets one object serve a command both as its screen and as its partner during a Steam wait. The
 * wait calls are passed on inline to a SteamWaitWindow member, while the others are carried out on
 * the form itself. Both parts refer to the same MyForm.
 */
#pragma once
// The window as the mod commands' front end: their questions and reports
// become message boxes, their status texts the status line, and their screen
// steps the panels and controls of MyForm.
#include <QPointer>
#include <QWidget>

#include "app/front_end.h"
#include "window/SteamWaitWindow.h"

namespace Project1 {

class MyForm;

class WindowFrontEnd final : public rookvale::app::FrontEnd {
public:
    // Keeps a reference to the form and gives the same one to wait_, so the form must outlive this
    // object.
    explicit WindowFrontEnd(MyForm& form) : f_(form), wait_(form) {}

    bool ask(rookvale::app::Question question, std::string_view text) override;
    std::optional<std::filesystem::path> chooseExportFolder() override;

    void setStatus(std::string_view text) override;
    void report(const rookvale::app::Report& report) override;

    void openEditor(const std::string& modName, bool newMod) override;
    void selectVisibility(int entry) override;
    void showSettings(const rookvale::LoadedMod& loaded) override;
    void showAssets(rookvale::AssetKind kind, const rookvale::AssetPresence& present) override;
    void showWorkshopId(std::uint64_t id) override;
    void showChecks(const rookvale::ValidationResult& checks) override;
    void showSteamLimits(const std::vector<rookvale::TooLongText>& fields) override;
    void showNameMark(std::string_view mark) override;
    void showChangeNotesEmptied() override;
    bool saveEditor() override;
    bool editorChanged() override;
    void keepAsOpened() override;
    void setEditorEnabled(bool enabled) override;
    void closeEditor() override;
    void lockModList() override;
    void unlockModList() override;
    void reloadModList() override;
    bool modsFolderUsable() override;

    // This and the next four methods hand the wait's calls to wait_ unchanged; a change in how a
    // wait looks or is cancelled belongs in SteamWaitWindow.
    void showStatus(std::string_view text) override { wait_.showStatus(text); }
    void showProgress(const rookvale::SubmissionProgress& progress) override { wait_.showProgress(progress); }
    void keepPainted() override { wait_.keepPainted(); }
    bool waitCancelled() override { return wait_.waitCancelled(); }
    rookvale::WaitOptions waitOptions() const override { return wait_.options(); }

private:
    MyForm& f_;
    SteamWaitWindow wait_;
    // The control that had the focus when setEditorEnabled(false) was called. QPointer turns null
    // if that widget is destroyed meanwhile, so enabling the panel again cannot reach a deleted
    // control.
    QPointer<QWidget> focusBeforeDisabling_;
};

}  // namespace Project1
