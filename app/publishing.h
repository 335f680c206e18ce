#pragma once
// What "Upload to Steam" (app::uploadMod, upload_mod.cpp) sends and says,
// the limits Steam puts on it, and the Workshop step of "Delete Mod" with
// its report, once for the window and the command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ini_files.h"
#include "editor/validation.h"
#include "platform/failure.h"
#include "steam/connection.h"
#include "workshop/steam_wait.h"

namespace rookvale {

inline constexpr std::string_view kUploadQuestion = "Do you really want to upload to Steam?";
inline constexpr std::string_view kCannotUpload = "Cannot upload, make sure Steam client is running.";
inline constexpr std::string_view kFillRequiredFields = "Please fill out all the required fields";
inline constexpr std::string_view kShortenFields = "Please correct the marked fields: Steam does not accept them";
inline constexpr std::string_view kUploading = "Uploading to Steam...Please wait...";
inline constexpr std::string_view kReady = "Ready";

// A submission's progress in words, its stage and bytes: "uploading
// content, 1024 of 4096 bytes"; empty once it has ended.
std::string uploadProgressText(const SubmissionProgress& progress);
// The status line while a submission runs: kUploading, then its progress.
std::string uploadingStatusText(const SubmissionProgress& progress);

// What an upload sends (UTF-8); paths as they are.
struct UploadRequest {
    std::string modName;              // metadata
    std::filesystem::path modFolder;  // content; preview.png inside it
    std::string title;                // textBox_steam_name
    std::string author;               // textBox_author
    std::string descriptionOptional;  // textBox_description_optional
    std::string description;          // textBox_steam_description
    std::string changeNotes;          // textBox_patch
    // An update leaves the item's title or description as it is: the
    // local text may be the Workshop's with "?" for what Windows-1252 lacks,
    // and the Workshop's could not be read to tell.
    bool keepsTitle = false;
    bool keepsDescription = false;
    // Entry of comboBox1; -1 keeps the visibility of an existing item (a new
    // item is then hidden).
    int visibility = 0;
    bool modEdit = false;
};

// The question with what the upload will do: "Do you really want to
// upload to Steam?\n\nPlume updates the Workshop item 123 (Friends only)."
std::string uploadQuestionText(const UploadRequest& request, std::uint64_t editId);
// The details of a successful upload's box: "Workshop item ID: 123".
std::string uploadedItemText(std::uint64_t itemId);
// The item's page on the Steam Workshop, for the desktop's browser.
std::string workshopItemPage(std::uint64_t itemId);

// The mark of a field that Steam would refuse starts with this.
inline constexpr std::string_view kTooLongMark = "Steam accepts ";

// A field that Steam would refuse and its mark.
struct TooLongText {
    Field field;            // Title, SteamDescription, ChangeNotes, or the preview's Asset
    std::size_t asset = 0;  // for Field::Asset: the index in kAssets
    std::string mark;       // "Steam accepts at most 128 bytes of UTF-8 (an accented letter takes 2)"
};
// The fields of `request` that Steam refuses, in the order of the controls:
// texts over their limits, and a preview.png of under 16 bytes or of 1 MB or
// more (Steam would refuse it only after the item exists).
std::vector<TooLongText> textsTooLongForSteam(const UploadRequest& request);

// The final text of an upload whose new item's ID could not be saved.
inline constexpr std::string_view kIdNotSaved = "Uploaded mod to Steam, but its Workshop item ID was not saved";

// Why the ID of the new item `itemId` is not in `file`: names both and the
// system's reason `why`.
std::string unsavedIdText(PublishedFileId_t itemId, const std::filesystem::path& file, const Failure& why);

// The status line after a save that failed stopped an upload: "Not
// uploaded: " and the save's reason.
inline constexpr std::string_view kNotUploaded = "Not uploaded: ";

// What the user is told when Steam wants the Workshop legal agreement
// accepted; the page is kLegalAgreementPage.
inline constexpr std::string_view kLegalAgreementText =
    "Steam says that you must accept the Workshop legal agreement before others can see your mod.";

// The Workshop step of "Delete Mod".
struct WorkshopDeletion {
    bool steamRunning = false;
    std::optional<Failure> failure;  // why Steam did not delete the item
    std::string statusMessage;       // the manager's final text
    bool ok() const { return steamRunning && !failure; }
};
WorkshopDeletion deleteFromWorkshop(steam::Connection& steam, PublishedFileId_t itemId, WaitFrontEnd& frontEnd,
                                    const WaitOptions& options);

// The final box of "Delete Mod": what happened to the mod folder (for a row
// with a local copy: the local deletion's failure, nothing when it went) and
// to the row's item. A
// Workshop deletion of an item (ID above 0) that was refused or could not be
// asked is a failure, unless the user chose to keep the item (`localOnly`);
// ID 0 is the request of a mod that was never uploaded.
struct DeleteReport {
    std::string text;      // the box: a first line, then what happened to each half when not all went well
    std::string folder;    // "The mod folder was deleted."; empty without local copy
    std::string workshop;  // "The Workshop item N was deleted ..."; empty for ID 0
    bool failed = false;
};
DeleteReport deleteReport(bool localCopy, const std::optional<Failure>& folderFailure, PublishedFileId_t itemId,
                          const WorkshopDeletion& workshop, bool localOnly = false);

}  // namespace rookvale
