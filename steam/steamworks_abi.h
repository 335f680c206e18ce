#pragma once
// Steam's flat C interface as libsteam_api.so lays it out on Linux x86-64,
// declared by us: the records Steam writes (packed to 4 bytes on Linux), the
// callback numbers, the function types we resolve with dlsym, and the
// interface versions of each SDK generation. Every size and offset is
// checked below at compile time.
#include <cstddef>
#include <cstdint>

namespace rookvale::steam::abi {

using uint8 = std::uint8_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using HSteamPipe = int32;
using HSteamUser = int32;

// Steam's invalid query and update handles have every bit set; an invalid
// call handle is 0.
inline constexpr uint64 kInvalidQueryHandle = ~0ull;
inline constexpr uint64 kInvalidUpdateHandle = ~0ull;

// Results of SteamAPI_InitFlat and SteamInternal_SteamAPI_Init.
enum InitResult : int32 { kInitOK = 0, kInitFailedGeneric = 1, kInitNoSteamClient = 2, kInitVersionMismatch = 3 };
inline constexpr std::size_t kErrMsgSize = 1024;  // SteamErrMsg

// Callback numbers.
inline constexpr int kCallCompleted = 703;
inline constexpr int kQueryCompleted = 3401;
inline constexpr int kCreateItemResult = 3403;
inline constexpr int kSubmitItemUpdateResult = 3404;
inline constexpr int kDeleteItemResult = 3417;
inline constexpr int kDownloadItemResult = 3406;  // a callback of its own, not a call result

// An item's metadata holds at most 5000 bytes in every SDK up to 1.64
// (10000 from 1.65 on); the buffer has room for either and its zero.
inline constexpr uint32 kMetadataBuffer = 16 * 1024;

#pragma pack(push, 4)

struct CallbackMsg_t {
    HSteamUser m_hSteamUser;
    int32 m_iCallback;
    uint8* m_pubParam;
    int32 m_cubParam;
};

struct SteamAPICallCompleted_t {
    uint64 m_hAsyncCall;
    int32 m_iCallback;
    uint32 m_cubParam;
};

struct SteamUGCQueryCompleted_t {
    uint64 m_handle;
    int32 m_eResult;
    uint32 m_unNumResultsReturned;
    uint32 m_unTotalMatchingResults;
    bool m_bCachedData;
    char m_rgchNextCursor[256];
};

struct CreateItemResult_t {
    int32 m_eResult;
    uint64 m_nPublishedFileId;
    bool m_bUserNeedsToAcceptWorkshopLegalAgreement;
};

struct SubmitItemUpdateResult_t {
    int32 m_eResult;
    bool m_bUserNeedsToAcceptWorkshopLegalAgreement;
    uint64 m_nPublishedFileId;
};

struct DeleteItemResult_t {
    int32 m_eResult;
    uint64 m_nPublishedFileId;
};

struct DownloadItemResult_t {
    uint32 m_unAppID;
    uint64 m_nPublishedFileId;
    int32 m_eResult;
};

struct SteamParamStringArray_t {
    const char** m_ppStrings;
    int32 m_nNumStrings;
};

// One query result, as interfaces UGC 014 to 018 fill it.
struct SteamUGCDetails_018 {
    uint64 m_nPublishedFileId;
    int32 m_eResult;
    int32 m_eFileType;
    uint32 m_nCreatorAppID;
    uint32 m_nConsumerAppID;
    char m_rgchTitle[129];
    char m_rgchDescription[8000];
    uint64 m_ulSteamIDOwner;
    uint32 m_rtimeCreated;
    uint32 m_rtimeUpdated;
    uint32 m_rtimeAddedToUserList;
    int32 m_eVisibility;
    bool m_bBanned;
    bool m_bAcceptedForUse;
    bool m_bTagsTruncated;
    char m_rgchTags[1025];
    uint64 m_hFile;
    uint64 m_hPreviewFile;
    char m_pchFileName[260];
    int32 m_nFileSize;
    int32 m_nPreviewFileSize;
    char m_rgchURL[256];
    uint32 m_unVotesUp;
    uint32 m_unVotesDown;
    float m_flScore;
    uint32 m_unNumChildren;
};

// From UGC 020 (SDK 1.60) on, the same with the total size appended.
struct SteamUGCDetails_020 {
    SteamUGCDetails_018 m_details;
    uint64 m_ulTotalFilesSize;
};

#pragma pack(pop)

static_assert(sizeof(CallbackMsg_t) == 20);
static_assert(offsetof(CallbackMsg_t, m_iCallback) == 4 && offsetof(CallbackMsg_t, m_pubParam) == 8 &&
              offsetof(CallbackMsg_t, m_cubParam) == 16);
static_assert(sizeof(SteamAPICallCompleted_t) == 16);
static_assert(offsetof(SteamAPICallCompleted_t, m_iCallback) == 8 &&
              offsetof(SteamAPICallCompleted_t, m_cubParam) == 12);
static_assert(sizeof(SteamUGCQueryCompleted_t) == 280);
static_assert(offsetof(SteamUGCQueryCompleted_t, m_eResult) == 8 &&
              offsetof(SteamUGCQueryCompleted_t, m_unNumResultsReturned) == 12 &&
              offsetof(SteamUGCQueryCompleted_t, m_unTotalMatchingResults) == 16 &&
              offsetof(SteamUGCQueryCompleted_t, m_bCachedData) == 20 &&
              offsetof(SteamUGCQueryCompleted_t, m_rgchNextCursor) == 21);
static_assert(sizeof(CreateItemResult_t) == 16);
static_assert(offsetof(CreateItemResult_t, m_nPublishedFileId) == 4 &&
              offsetof(CreateItemResult_t, m_bUserNeedsToAcceptWorkshopLegalAgreement) == 12);
static_assert(sizeof(SubmitItemUpdateResult_t) == 16);
static_assert(offsetof(SubmitItemUpdateResult_t, m_bUserNeedsToAcceptWorkshopLegalAgreement) == 4 &&
              offsetof(SubmitItemUpdateResult_t, m_nPublishedFileId) == 8);
static_assert(sizeof(DeleteItemResult_t) == 12);
static_assert(offsetof(DeleteItemResult_t, m_nPublishedFileId) == 4);
static_assert(sizeof(DownloadItemResult_t) == 16);
static_assert(offsetof(DownloadItemResult_t, m_nPublishedFileId) == 4 &&
              offsetof(DownloadItemResult_t, m_eResult) == 12);
static_assert(sizeof(SteamParamStringArray_t) == 12);
static_assert(offsetof(SteamParamStringArray_t, m_nNumStrings) == 8);
static_assert(sizeof(SteamUGCDetails_018) == 9764);
static_assert(sizeof(SteamUGCDetails_020) == 9772);
static_assert(offsetof(SteamUGCDetails_020, m_ulTotalFilesSize) == 9764);
#define ROOKVALE_DETAILS_AT(field, offset) static_assert(offsetof(SteamUGCDetails_018, field) == offset, #field)
ROOKVALE_DETAILS_AT(m_eResult, 8);
ROOKVALE_DETAILS_AT(m_eFileType, 12);
ROOKVALE_DETAILS_AT(m_nCreatorAppID, 16);
ROOKVALE_DETAILS_AT(m_nConsumerAppID, 20);
ROOKVALE_DETAILS_AT(m_rgchTitle, 24);
ROOKVALE_DETAILS_AT(m_rgchDescription, 153);
ROOKVALE_DETAILS_AT(m_ulSteamIDOwner, 8156);
ROOKVALE_DETAILS_AT(m_rtimeCreated, 8164);
ROOKVALE_DETAILS_AT(m_rtimeUpdated, 8168);
ROOKVALE_DETAILS_AT(m_rtimeAddedToUserList, 8172);
ROOKVALE_DETAILS_AT(m_eVisibility, 8176);
ROOKVALE_DETAILS_AT(m_bBanned, 8180);
ROOKVALE_DETAILS_AT(m_bAcceptedForUse, 8181);
ROOKVALE_DETAILS_AT(m_bTagsTruncated, 8182);
ROOKVALE_DETAILS_AT(m_rgchTags, 8183);
ROOKVALE_DETAILS_AT(m_hFile, 9208);
ROOKVALE_DETAILS_AT(m_hPreviewFile, 9216);
ROOKVALE_DETAILS_AT(m_pchFileName, 9224);
ROOKVALE_DETAILS_AT(m_nFileSize, 9484);
ROOKVALE_DETAILS_AT(m_nPreviewFileSize, 9488);
ROOKVALE_DETAILS_AT(m_rgchURL, 9492);
ROOKVALE_DETAILS_AT(m_unVotesUp, 9748);
ROOKVALE_DETAILS_AT(m_unVotesDown, 9752);
ROOKVALE_DETAILS_AT(m_flScore, 9756);
ROOKVALE_DETAILS_AT(m_unNumChildren, 9760);
#undef ROOKVALE_DETAILS_AT

// The size of a query result for a UGC interface version.
constexpr std::size_t detailsSize(int ugcVersion) {
    return ugcVersion >= 20 ? sizeof(SteamUGCDetails_020) : sizeof(SteamUGCDetails_018);
}
// SetItemTags takes bAllowAdminTags from UGC 018 (SDK 1.58a) on.
constexpr bool tagsTakeAdminFlag(int ugcVersion) { return ugcVersion >= 18; }

// Interface versions a library may export an accessor for, newest first
// (UGC 019 never shipped). A Valve library exports exactly one per interface.
inline constexpr int kUgcVersions[] = {21, 20, 18, 17, 16, 15, 14};
inline constexpr int kUserVersions[] = {23, 22, 21, 20};
inline constexpr int kFriendsVersions[] = {18, 17};
inline constexpr int kUtilsVersions[] = {11, 10, 9};

// The ways to initialise, in the order a program that loads the library at
// run time takes them: the flat init (SDK 1.59 on), the checked init (1.58
// on), then the older ones. The first one exported is used.
inline constexpr const char* kInitSymbols[] = {"SteamAPI_InitFlat", "SteamInternal_SteamAPI_Init", "SteamAPI_InitSafe",
                                               "SteamAPI_Init"};

// Function types. bool is C++'s one-byte bool: only the low byte of the
// return register counts.
using InitBool = bool (*)();
using InitFlat = InitResult (*)(char* errMsg);
using InitChecked = InitResult (*)(const char* versions, char* errMsg);
using VoidFn = void (*)();
using GetPipe = HSteamPipe (*)();
using Accessor = void* (*)();
using RunFrame = void (*)(HSteamPipe);
using GetNextCallback = bool (*)(HSteamPipe, CallbackMsg_t*);
using FreeLastCallback = void (*)(HSteamPipe);
using GetAPICallResult = bool (*)(HSteamPipe, uint64 call, void* result, int32 size, int32 callback, bool* failed);
using GetSteamID = uint64 (*)(void* user);
using ActivateOverlay = void (*)(void* friends, const char* url, int32 mode);
using CreateQuery = uint64 (*)(void* ugc, uint32 account, int32 list, int32 matching, int32 sort, uint32 creator,
                               uint32 consumer, uint32 page);
using SetQueryFlag = bool (*)(void* ugc, uint64 query, bool value);
using SendQuery = uint64 (*)(void* ugc, uint64 query);
using GetQueryResult = bool (*)(void* ugc, uint64 query, uint32 index, void* details);
using GetQueryMetadata = bool (*)(void* ugc, uint64 query, uint32 index, char* metadata, uint32 size);
using ReleaseQuery = bool (*)(void* ugc, uint64 query);
using CreateItem = uint64 (*)(void* ugc, uint32 app, int32 type);
using StartItemUpdate = uint64 (*)(void* ugc, uint32 app, uint64 item);
using SetItemText = bool (*)(void* ugc, uint64 update, const char* text);
using SetItemVisibility = bool (*)(void* ugc, uint64 update, int32 visibility);
using SetItemTags2 = bool (*)(void* ugc, uint64 update, const SteamParamStringArray_t* tags);
using SetItemTags3 = bool (*)(void* ugc, uint64 update, const SteamParamStringArray_t* tags, bool allowAdminTags);
using SubmitItemUpdate = uint64 (*)(void* ugc, uint64 update, const char* changeNote);
using GetItemUpdateProgress = int32 (*)(void* ugc, uint64 update, uint64* processed, uint64* total);
using DeleteItem = uint64 (*)(void* ugc, uint64 item);
using DownloadItem = bool (*)(void* ugc, uint64 item, bool highPriority);
using GetItemInstallInfo = bool (*)(void* ugc, uint64 item, uint64* sizeOnDisk, char* folder, uint32 folderSize,
                                    uint32* timeStamp);

}  // namespace rookvale::steam::abi
