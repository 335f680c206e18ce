#pragma once
// "Upload to Steam" and the Workshop step of "Delete Mod", once for the
// window and the command line. What differs between the two front ends (the
// question, the status line, the marks, the save) goes through UploadFrontEnd.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/ini_files.h"
#include "editor/validation.h"
#include "steam/steam_api.h"
#include "workshop/steam_wait.h"

namespace rookvale {

inline constexpr std::string_view kUploadQuestion = "Do you really want to upload to Steam?";
inline constexpr std::string_view kCannotUpload = "Cannot upload, make sure Steam client is running.";
inline constexpr std::string_view kFillRequiredFields = "Please fill out all the required fields";
inline constexpr std::string_view kShortenFields = "Please correct the marked fields: Steam does not accept them";
inline constexpr std::string_view kUploading = "Uploading to Steam...Please wait...";
inline constexpr std::string_view kReady = "Ready";

// What an upload sends, as narrow (Windows-1252) text; paths as they are.
struct UploadRequest {
    std::string modName;              // metadata
    std::filesystem::path modFolder;  // content; preview.png inside it
    std::string title;                // textBox_steam_name
    std::string author;               // textBox_author
    std::string descriptionOptional;  // textBox_description_optional
    std::string description;          // textBox_steam_description
    std::string changeNotes;          // textBox_patch
    // Entry of comboBox1; -1 keeps the visibility of an existing item (a new
    // item is then hidden).
    int visibility = 0;
    bool modEdit = false;
};

// The question with what the upload will do (narrow): "Do you really want to
// upload to Steam?\n\nPlume updates the Workshop item 123 (Friends only)."
std::string uploadQuestionText(const UploadRequest& request, std::uint64_t editId);
// The details of a successful upload's box (narrow): "Workshop item ID: 123".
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

class UploadFrontEnd : public WaitFrontEnd {
public:
    virtual bool confirmUpload() = 0;                                          // the question; false: stop
    virtual void setStatus(std::string_view narrow) = 0;                       // the status line
    virtual void refuse(std::string_view text, std::string_view caption) = 0;  // a box with OK
    virtual bool hasErrors() = 0;                                              // the upload check, marking what misses
    virtual void markTooLong(const std::vector<TooLongText>& texts) = 0;       // empty: clear the marks
    virtual UploadRequest request() = 0;                                       // the values to send
    // Writes both files (telling the user when one could not be written);
    // the outcome holds the Workshop item ID they hold.
    virtual SaveOutcome saveIni() = 0;
    virtual void setEditingEnabled(bool enabled) = 0;  // the configuration panel
    // The update failed because the item is gone or another account's:
    // `explanation` (narrow) says so; true publishes the mod as a new item.
    virtual bool publishAsNewItem(std::string_view explanation) = 0;
};

enum class UploadEnd { NotConfirmed, SteamNotRunning, MissingFields, TextsTooLong, SaveFailed, Finished };

struct UploadOutcome {
    UploadEnd end = UploadEnd::NotConfirmed;
    bool succeeded = false;
    std::string statusMessage;          // the manager's final text (Finished)
    std::string failureReason;          // why it failed, when it did
    bool created = false;               // a new item was asked for
    bool newItemDeclined = false;       // publishAsNewItem was asked and answered No
    bool legalAgreementNeeded = false;  // Steam wants the Workshop legal agreement accepted
    // A new item whose ID could not be written into steam_metadata.ini: the
    // caller keeps it, and its next save writes it (0: none). The upload is
    // then no success, and failureReason names the ID and the file.
    PublishedFileId_t unsavedItemId = 0;
};

// The final text of an upload whose new item's ID could not be saved.
inline constexpr std::string_view kIdNotSaved = "Uploaded mod to Steam, but its Workshop item ID was not saved";

// Why the ID of the new item `itemId` is not in `file`: names both and the
// system's reason for Windows error `code`.
std::string unsavedIdText(PublishedFileId_t itemId, const std::filesystem::path& file, std::uint32_t code);

// The status line after a save that failed stopped an upload: "Not
// uploaded: " and the save's reason.
inline constexpr std::string_view kNotUploaded = "Not uploaded: ";

// What the user is told when Steam wants the Workshop legal agreement
// accepted (narrow text); the page is kLegalAgreementPage.
inline constexpr std::string_view kLegalAgreementText =
    "Steam says that you must accept the Workshop legal agreement before others can see your mod.";

// The upload command. For a Finished outcome the caller sets modEdit and
// shows statusMessage in "Upload Status".
UploadOutcome uploadToSteam(UploadFrontEnd& frontEnd, const WaitOptions& options);

// The Workshop step of "Delete Mod".
struct WorkshopDeletion {
    bool steamRunning = false;
    bool succeeded = false;
    std::string statusMessage;
    std::string failureReason;
};
WorkshopDeletion deleteFromWorkshop(PublishedFileId_t itemId, WaitFrontEnd& frontEnd, const WaitOptions& options);

// The final box of "Delete Mod": what happened to the mod folder (the local
// deletion's code, for a row with a local copy) and to the row's item. A
// Workshop deletion of an item (ID above 0) that was refused or could not be
// asked is a failure, unless the user chose to keep the item (`localOnly`);
// ID 0 is the request of a mod that was never uploaded.
struct DeleteReport {
    std::string text;      // the box: a first line, then what happened to each half when not all went well
    std::string folder;    // "The mod folder was deleted."; empty without local copy
    std::string workshop;  // "The Workshop item N was deleted ..."; empty for ID 0
    bool failed = false;
};
DeleteReport deleteReport(bool localCopy, std::int32_t localCode, PublishedFileId_t itemId,
                          const WorkshopDeletion& workshop, bool localOnly = false);

}  // namespace rookvale
