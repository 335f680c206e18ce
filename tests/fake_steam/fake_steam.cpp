// A stand-in libsteam_api.so for the tests, built from our own code in three
// generations (FAKE_UGC_VERSION 17: SteamAPI_Init only, two-argument
// SetItemTags, the 9764-byte details record; 18: the checked init only,
// three-argument SetItemTags, the 9764-byte record; 21: SteamAPI_InitFlat and
// the checked init, three-argument SetItemTags, the 9772-byte record). The
// linker's version script exports exactly the flat symbols of the generation.
//
// Behind the flat calls stands a real rookvale-workshop (through the
// service client), so the service's fault switches reach the Steamworks
// back end too. Completions are queued as Steam queues them under manual
// dispatch, 4-byte packed: the call-completed notice (703), then the result
// for SteamAPI_ManualDispatch_GetAPICallResult.
//
// Every call is logged with its arguments, one line each, to the file named
// by ROOKVALE_FAKE_STEAM_LOG. Faults of Steam itself come from
// ROOKVALE_FAKE_STEAM_FAULT: "no-client" (init: NoSteamClient),
// "null-interface" (the UGC accessor returns null), "wrong-size" and
// "wrong-number" (a notice that does not match its result), "short-notice"
// (a 703 message of the wrong size). ROOKVALE_FAKE_STEAM_CLIENT_LACKS names an
// interface version the running Steam lacks: the checked init answers
// VersionMismatch, the flat init succeeds and the accessor gives null. Init
// prints a line on each standard stream, as Valve's library does.
// ROOKVALE_FAKE_STEAM_REFUSE names item setters ("SetItemTitle,SetItemTags")
// that return false and set nothing. ROOKVALE_FAKE_STEAM_BLOCK_AFTER_CREATE
// names a file that is replaced by a folder of that name when CreateItem
// completes, so that nothing can write it any more.
// Every flat bool is returned with garbage in the upper bits of the register.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/text.h"
#include "steam/backend.h"
#include "steam/call_results.h"
#include "steam/steamworks_abi.h"
#include "steam/wire.h"

#ifndef FAKE_UGC_VERSION
#error FAKE_UGC_VERSION must be 17, 18 or 21
#endif

// C linkage keeps the names unmangled, as callers look them up, and default visibility keeps them
// exported even where the build hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
// For the three names the editor's own surface declares as C++ functions.
#define FAKE_EXPORT_AS(name) __asm__(#name) __attribute__((visibility("default")))

namespace {

namespace abi = rookvale::steam::abi;
using rookvale::steam::callResults;

// Steam's own connection to the service, on the socket the environment names
// now (each test has a service of its own): made again when that changes.
rookvale::steam::Backend& serviceClient() {
    // A plain pointer, so no destructor runs at exit. The reference returned is good only until a
    // later call finds another socket path and deletes the client, so callers fetch it anew each
    // time and do not store it.
    static rookvale::steam::Backend* client = nullptr;  // left at exit: Steam outlives its callers
    static std::string socket;
    const std::string now = rookvale::steam::wire::defaultSocketPath();
    if (!client || now != socket) {
        delete client;
        // The new client is not connected yet; start() calls init() on it.
        client = rookvale::steam::makeServiceClient(now).release();
        socket = now;
    }
    return *client;
}

// What the caller sees of a flat bool: only the low byte is the value.
using SteamBool = std::uint32_t;
// False comes out as 0x5A5A5A00, which is not zero. A caller that declares the function as
// returning int, or tests the whole register, takes it for true; one that reads only the low byte
// gets 0.
SteamBool steamBool(bool value) { return value ? 0x5A5A5A01u : 0x5A5A5A00u; }

// The flat interface marks an invalid handle with all bits set, the service client with 0. The two
// functions below translate just that value, and each handle crosses through one of them: handle 7
// stays 7, a failed 0 from the client leaves as all ones, and all ones comes in as 0.
constexpr std::uint64_t kInvalid = ~0ull;
std::uint64_t clientHandle(std::uint64_t steam) { return steam == kInvalid ? 0 : steam; }
std::uint64_t steamHandle(std::uint64_t client) { return client == 0 ? kInvalid : client; }

// Searches for the name anywhere in the variable, so several faults can be set at once in any
// notation. It also means that no fault's name may be contained in another's.
bool fault(const char* name) {
    const char* faults = ::getenv("ROOKVALE_FAKE_STEAM_FAULT");
    return faults && std::strstr(faults, name);
}

// A setter the test wants refused.
bool refused(const char* setter) {
    // Read at each call, so a test can change the list while the library is loaded.
    const char* names = ::getenv("ROOKVALE_FAKE_STEAM_REFUSE");
    if (!names) return false;
    const std::string_view list(names), name(setter);
    // Compares whole entries, without trimming spaces. In "SetItemTitle,SetItemTags" the first
    // entry is 0 to 12; pos becomes 13 and, with no further comma, end is the length 24, which
    // gives "SetItemTags". Then pos is 25 and the loop ends. An empty list is looked at once, as
    // one empty entry that matches no setter.
    for (std::size_t pos = 0; pos <= list.size();) {
        const std::size_t end = std::min(list.find(',', pos), list.size());
        if (list.substr(pos, end - pos) == name) return true;
        pos = end + 1;
    }
    return false;
}

// Opens, appends and closes for each line, so a test can read the log while the process runs and
// nothing is lost in a buffer if it dies. Without a path nothing is logged.
void log(const std::string& line) {
    const char* path = ::getenv("ROOKVALE_FAKE_STEAM_LOG");
    if (!path || !*path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// A null pointer gives null without quotation marks, which keeps it apart in the log from the text
// "null" and from an empty text.
std::string quoted(const char* text) {
    if (!text) return "null";
    std::string result(1, '"');
    result.append(text).push_back('"');
    return result;
}

// Steam takes and gives UTF-8, as the service's client does: texts pass
// between them unchanged.
bool isUtf8(const char* text) {
    // Null counts as an empty text and passes; callers that must refuse null check for it
    // themselves.
    const std::string_view view(text ? text : "");
    for (std::size_t pos = 0; pos < view.size();)
        if (!rookvale::platform::decodeUtf8(view, pos)) return false;
    return true;
}

// Steam keeps the texts in UTF-8, the service behind the fake in
// Windows-1252 (each character it lacks a "?"). So the fake remembers every
// title and description (and metadata) it handed on, in the file ROOKVALE_FAKE_STEAM_TEXTS
// (one line each: item, field, the text in hexadecimal; shared by the runs of
// a test), and a query gives the remembered text where the service holds it
// narrowed, as Steam would.
std::map<std::uint64_t, std::uint64_t>& itemsOfUpdates() {
    // Maps an update handle, in the form the caller sees, to its item. StartItemUpdate fills it,
    // because the setters get only the handle while texts are remembered by item. A handle handed
    // out again simply takes its new item.
    static std::map<std::uint64_t, std::uint64_t> items;
    return items;
}

// The field is the setter's own name: title "Hi" of item 42 becomes "42 SetItemTitle 4869".
// Hexadecimal keeps spaces and line breaks in a text from upsetting the line format.
void rememberText(std::uint64_t update, const char* field, const char* text) {
    const char* path = ::getenv("ROOKVALE_FAKE_STEAM_TEXTS");
    const auto item = itemsOfUpdates().find(update);
    if (!path || !*path || item == itemsOfUpdates().end()) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%llu %s ", static_cast<unsigned long long>(item->second), field);
        // The cast matters for bytes from 0x80 up: a signed char would be widened with its sign
        // and print as eight digits instead of two.
        for (const char* c = text; *c; ++c) std::fprintf(file, "%02x", static_cast<unsigned char>(*c));
        std::fprintf(file, "\n");
        std::fclose(file);
    }
}

// Replaces the text the service gave by the remembered one, in place, and leaves it alone if
// nothing fits. N is the size of the caller's array, taken from its type.
template <std::size_t N>
void giveRememberedText(std::uint64_t item, const char* field, char (&text)[N]) {
    const char* path = ::getenv("ROOKVALE_FAKE_STEAM_TEXTS");
    FILE* file = path && *path ? std::fopen(path, "r") : nullptr;
    if (!file) return;
    std::string remembered;
    bool found = false;
    unsigned long long id = 0;
    char name[32];
    // Room for 32769 digits and the final null. The width in the scan format below has to follow
    // if this size changes.
    char hex[2 * 16384 + 2];
    for (hex[0] = '\0'; std::fscanf(file, "%llu %31s %32769[0-9a-f]", &id, name, hex) >= 2; hex[0] = '\0') {
        if (id != item || std::string_view(name) != field) continue;
        // Runs on to the end of the file instead of stopping at the first hit, so the latest text
        // remembered for this item and field wins.
        remembered.clear();
        // Takes two digits at a time, so "4869" gives the bytes 0x48 and 0x69, "Hi".
        for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2)
            remembered.push_back(static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
        found = true;
    }
    std::fclose(file);
    using rookvale::platform::ansiToUtf8, rookvale::platform::utf8ToAnsi;
    // A text is remembered when it is set, not when it is submitted, so it may differ from what
    // the service holds. It is used only if narrowing it gives just what the service returned:
    // "Żółw" narrows to "?ó?w", and if the service says "?ó?w" the full text replaces it. A text
    // that would not fit with its final null is left out.
    if (!found || remembered.size() >= N || ansiToUtf8(utf8ToAnsi(remembered)) != text) return;
    std::memcpy(text, remembered.data(), remembered.size());
    text[remembered.size()] = '\0';
}

template <std::size_t N>
void copyUtf8(char (&target)[N], const char* utf8, std::size_t capacity) {
    // Bounded on both sides: strnlen reads no further than the source array even if it lacks a
    // null, and N - 1 leaves room for one in the target. The cut counts bytes, not characters.
    const std::size_t n = std::min(::strnlen(utf8, capacity), N - 1);
    std::memcpy(target, utf8, n);
    target[n] = '\0';
}

// One entry of the queue that GetNextCallback empties: the callback number and the packed bytes
// its reader will see.
struct Message {
    int callback;
    std::vector<unsigned char> bytes;
};

// The outcome of a finished call, kept under its call handle until GetAPICallResult collects it.
struct Result {
    int callback;
    std::vector<unsigned char> bytes;
    bool failed;
};

// Gives catchers of different result types one base, so that a single map can own them all.
class CatcherBase : public CCallbackBase {
public:
    SteamAPICall_t call = 0;
};

// State of the library between init and shutdown. A call starts in catchers; when it completes,
// its catcher adds a notice to queue and the packed outcome to results, and is then destroyed. The
// caller takes the notice first and uses the call handle in it to fetch the result.
struct Fake {
    bool started = false;
    bool manualDispatch = false;
    bool holding = false;  // GetNextCallback gave a message not yet freed
    // Owns the bytes that the caller's message points to, so it has to stay unchanged until the
    // message is freed.
    Message current;
    std::deque<Message> queue;
    std::map<std::uint64_t, Result> results;
    std::map<std::uint64_t, std::unique_ptr<CatcherBase>> catchers;

    // Queues the notice and files the result under the same call. The size in the notice is taken
    // before the bytes are moved away; after the move it would no longer be right.
    void queueCompletion(std::uint64_t call, int callback, std::vector<unsigned char> bytes, bool failed) {
        abi::SteamAPICallCompleted_t notice{call, callback, static_cast<std::uint32_t>(bytes.size())};
        // These faults falsify only the notice, while the stored result stays correct. A caller
        // that passes the false size or number on to GetAPICallResult is therefore turned down
        // there.
        if (fault("wrong-size")) notice.m_cubParam += 4;
        if (fault("wrong-number")) notice.m_iCallback += 1;
        Message message{abi::kCallCompleted, std::vector<unsigned char>(sizeof(notice))};
        std::memcpy(message.bytes.data(), &notice, sizeof(notice));
        // A whole notice is 16 bytes: 8 for the call, 4 for the callback number, 4 for the size.
        // Cut to 12 it lacks the size, so a reader must check the length before it reads that
        // field.
        if (fault("short-notice")) message.bytes.resize(12);
        queue.push_back(std::move(message));
        results[call] = Result{callback, std::move(bytes), failed};
    }

    // Unregisters each catcher before the map destroys it; otherwise the registry of call results
    // would keep pointers to freed objects. Undelivered messages and results are dropped, and
    // manual dispatch has to be switched on again after the next init.
    void reset() {
        for (auto& [call, catcher] : catchers) callResults().unregisterCall(catcher.get(), call);
        catchers.clear();
        queue.clear();
        results.clear();
        holding = false;
        started = manualDispatch = false;
    }
};

Fake& fake() {
    static Fake instance;
    return instance;
}

// Copies the object representation, so the length of the vector is the packed size that the caller
// must name when it fetches the result.
template <class Packed>
std::vector<unsigned char> bytesOf(const Packed& packed) {
    std::vector<unsigned char> bytes(sizeof(packed));
    std::memcpy(bytes.data(), &packed, sizeof(packed));
    return bytes;
}

// The pack overloads copy field by field because the client's structures and the packed ones can
// differ in layout; a plain memcpy could shift fields. Here the query handle is also translated to
// the caller's form.
std::vector<unsigned char> pack(const SteamUGCQueryCompleted_t& r) {
    abi::SteamUGCQueryCompleted_t p{};
    p.m_handle = steamHandle(r.m_handle);
    p.m_eResult = r.m_eResult;
    p.m_unNumResultsReturned = r.m_unNumResultsReturned;
    p.m_unTotalMatchingResults = r.m_unTotalMatchingResults;
    p.m_bCachedData = r.m_bCachedData;
    return bytesOf(p);
}
std::vector<unsigned char> pack(const CreateItemResult_t& r) {
    abi::CreateItemResult_t p{};
    p.m_eResult = r.m_eResult;
    p.m_nPublishedFileId = r.m_nPublishedFileId;
    p.m_bUserNeedsToAcceptWorkshopLegalAgreement = r.m_bUserNeedsToAcceptWorkshopLegalAgreement;
    return bytesOf(p);
}
std::vector<unsigned char> pack(const SubmitItemUpdateResult_t& r) {
    abi::SubmitItemUpdateResult_t p{};
    p.m_eResult = r.m_eResult;
    p.m_bUserNeedsToAcceptWorkshopLegalAgreement = r.m_bUserNeedsToAcceptWorkshopLegalAgreement;
    p.m_nPublishedFileId = r.m_nPublishedFileId;
    return bytesOf(p);
}
std::vector<unsigned char> pack(const DeleteItemResult_t& r) {
    abi::DeleteItemResult_t p{};
    p.m_eResult = r.m_eResult;
    p.m_nPublishedFileId = r.m_nPublishedFileId;
    return bytesOf(p);
}

std::vector<unsigned char> pack(const DownloadItemResult_t& r) {
    abi::DownloadItemResult_t p{};
    p.m_unAppID = r.m_unAppID;
    p.m_nPublishedFileId = r.m_nPublishedFileId;
    p.m_eResult = r.m_eResult;
    return bytesOf(p);
}

// A download's end, as Steam sends it under manual dispatch: callback 3406
// of its own, with no call-completed notice.
class DownloadCatcher final : public CCallbackBase {
    // Goes straight into the queue and makes no entry in results, so the payload arrives in the
    // message itself and there is nothing to fetch afterwards.
    void Run(void* param, bool, SteamAPICall_t) override {
        fake().queue.push_back(Message{abi::kDownloadItemResult, pack(*static_cast<DownloadItemResult_t*>(param))});
    }
    int callbackKind() const override { return DownloadItemResult_t::k_iCallback; }
};

DownloadCatcher& downloadCatcher() {
    static DownloadCatcher instance;
    return instance;
}

void blockAfterCreate() {
    const char* path = ::getenv("ROOKVALE_FAKE_STEAM_BLOCK_AFTER_CREATE");
    if (!path || !*path) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // The folder inside makes the blocking folder non-empty, so a plain remove cannot clear it
    // away to make room for a file. Errors are ignored here.
    std::filesystem::create_directories(std::filesystem::path(path) / "blocked", ec);
    log(std::string("blocked ") + path);
}

// Turns the service's completion of a call into Steam's packed result.
template <class P>
class Catcher final : public CatcherBase {
    // The file is blocked before the completion is queued, so by the time the caller learns of its
    // new item the path can no longer be written.
    void Run(void* param, bool ioFailure, SteamAPICall_t completed) override {
        if constexpr (std::is_same_v<P, CreateItemResult_t>) blockAfterCreate();
        fake().queueCompletion(completed, P::k_iCallback, pack(*static_cast<P*>(param)), ioFailure);
        // The map owns this object, so the erase has to be the last statement: no member may be
        // used after it. The key is a parameter, not the member call, and so outlives the object.
        fake().catchers.erase(completed);  // destroys this
    }
    int callbackKind() const override { return P::k_iCallback; }
};

// Puts a catcher between the client's call and the flat interface. An invalid call becomes 0 and
// registers nothing. Otherwise the client's own call handle is returned unchanged, and the map
// keeps the catcher alive until its completion or a reset.
template <class P>
std::uint64_t caught(SteamAPICall_t call) {
    if (call == k_uAPICallInvalid) return 0;
    auto catcher = std::make_unique<Catcher<P>>();
    catcher->call = call;
    callResults().registerCall(catcher.get(), call);
    fake().catchers[call] = std::move(catcher);
    return call;
}

// Only their addresses count. Each accessor hands out a different one, which lets checkSelf notice
// a call made on the wrong interface.
int ugcTag, userTag, friendsTag, utilsTag;  // the interface objects

// Only logs and lets the call go on, so the ERROR line in the log is the one trace of the mix-up.
void checkSelf(void* self, void* expected, const char* function) {
    if (self != expected) log(std::string("ERROR ") + function + " called with the wrong interface");
}

// Shared by the init functions of all generations. errMsg may be null; if given, it must have room
// for kErrMsgSize bytes, and on success it is set to an empty text so that no old message remains.
abi::InitResult start(char* errMsg) {
    const char* app = ::getenv("SteamAppId");
    log(std::string("init SteamAppId=") + (app ? app : "(unset)"));
    // As Valve's library does, a line on each standard stream.
    std::fprintf(stdout, "Setting breakpad minidump AppID = %s\n", app ? app : "0");
    std::fflush(stdout);
    std::fprintf(stderr, "[S_API] SteamAPI_Init(): Loaded fake steamclient.so.\n");
    const auto fail = [&](abi::InitResult result, const char* text) {
        if (errMsg) std::snprintf(errMsg, abi::kErrMsgSize, "%s", text);
        return result;
    };
    if (!app || !*app) return fail(abi::kInitFailedGeneric, "[S_API FAIL] SteamAPI_Init() failed; no appID found.");
    // With the fault set, the service is not contacted at all. Without it, a service that cannot
    // be reached gives the same answer, as if Steam were not running.
    if (fault("no-client") || !serviceClient().init()) {
        std::fprintf(stderr,
                     "[S_API] SteamAPI_Init(): SteamAPI_IsSteamRunning() did not locate a running instance "
                     "of Steam.\n");
        return fail(abi::kInitNoSteamClient,
                    "[S_API] SteamAPI_Init(): SteamAPI_IsSteamRunning() did not locate a running instance of Steam.");
    }
    // Set only once everything has succeeded. The accessors and the pipe and user handles depend
    // on it, so after a failed init they give null and 0.
    fake().started = true;
    if (errMsg) errMsg[0] = '\0';
    return abi::kInitOK;
}

// An interface the running Steam lacks (ROOKVALE_FAKE_STEAM_CLIENT_LACKS,
// e.g. "STEAMUGC_INTERFACE_VERSION021") gives no object.
void* accessor(void* object, const char* name, const char* version) {
    // Logged before the checks, so the log also shows a request that got no object. The version
    // must equal the variable's whole value: it names one interface, not a list.
    log(std::string(name) + "()");
    const char* lacks = ::getenv("ROOKVALE_FAKE_STEAM_CLIENT_LACKS");
    if (lacks && std::strcmp(lacks, version) == 0) return nullptr;
    return fake().started ? object : nullptr;
}

}  // namespace

// ---- Init, shutdown, pumping ----------------------------------------------------

#if FAKE_UGC_VERSION >= 18
#if FAKE_UGC_VERSION >= 20
FAKE_EXPORT abi::InitResult SteamAPI_InitFlat(char* errMsg) {
    // Takes no list of versions, so a missing interface goes unnoticed here and shows only when
    // its accessor returns null.
    log("SteamAPI_InitFlat()");
    return start(errMsg);
}
#endif

FAKE_EXPORT abi::InitResult SteamInternal_SteamAPI_Init(const char* versions, char* errMsg) {
    std::string listed;
    const char* lacks = ::getenv("ROOKVALE_FAKE_STEAM_CLIENT_LACKS");
    bool mismatch = false;
    // The list is a run of null-terminated strings closed by an empty one. "SteamUser023", null,
    // "SteamUtils010", null, null is logged as [SteamUser023,SteamUtils010]: each step skips the
    // text and its null, and the second null in a row ends the loop.
    for (const char* v = versions; v && *v; v += std::strlen(v) + 1) {
        if (!listed.empty()) listed += ',';
        listed += v;
        if (lacks && std::strcmp(lacks, v) == 0) mismatch = true;
    }
    log("SteamInternal_SteamAPI_Init([" + listed + "])");
    // Decided before start(), so on a mismatch there is no connection to the service, no "init"
    // line in the log, and started stays as it was.
    if (mismatch) {
        std::fprintf(stderr, "[S_API FAIL] SteamAPI_Init() failed; interface %s not found.\n", lacks);
        std::snprintf(errMsg, abi::kErrMsgSize, "No interface %s in the Steam client.", lacks);
        return abi::kInitVersionMismatch;
    }
    return start(errMsg);
}
#else
// The exported name is attached to a separate declaration because GCC does not accept an asm label
// on a definition. The C++ name has to differ, since the headers already declare SteamAPI_Init in
// another form.
extern "C" SteamBool fakeSteamAPI_Init() FAKE_EXPORT_AS(SteamAPI_Init);
SteamBool fakeSteamAPI_Init() {
    log("SteamAPI_Init()");
    return steamBool(start(nullptr) == abi::kInitOK);
}
#endif

extern "C" void fakeSteamAPI_Shutdown() FAKE_EXPORT_AS(SteamAPI_Shutdown);
void fakeSteamAPI_Shutdown() {
    log("SteamAPI_Shutdown()");
    // The client is shut down first and the bookkeeping dropped after it, so completions that have
    // not been collected by then are gone.
    serviceClient().shutdown();
    fake().reset();
}

// Must never be called once manual dispatch is on; the tests look for it.
extern "C" void fakeSteamAPI_RunCallbacks() FAKE_EXPORT_AS(SteamAPI_RunCallbacks);
// Does no work besides the log line: neither the client is pumped nor a completion delivered.
void fakeSteamAPI_RunCallbacks() { log("SteamAPI_RunCallbacks()"); }

// The one pipe is number 1, and RunFrame logs an error for any other. Before init it is 0.
FAKE_EXPORT abi::HSteamPipe SteamAPI_GetHSteamPipe() { return fake().started ? 1 : 0; }
FAKE_EXPORT abi::HSteamUser SteamAPI_GetHSteamUser() { return fake().started ? 1 : 0; }
FAKE_EXPORT SteamBool SteamAPI_IsSteamRunning() {
    serviceClient().pump();  // notices a service that has gone
    // Needs both a successful init and a connection that is still open. Pumping first matters:
    // without it a service that ended since the last frame would still count as running.
    return steamBool(fake().started && serviceClient().descriptor() >= 0);
}

FAKE_EXPORT void SteamAPI_ManualDispatch_Init() {
    log("SteamAPI_ManualDispatch_Init()");
    // Only reported; the flag is set all the same and the caller goes on.
    if (!fake().started) log("ERROR SteamAPI_ManualDispatch_Init before init");
    fake().manualDispatch = true;
}

FAKE_EXPORT void SteamAPI_ManualDispatch_RunFrame(abi::HSteamPipe pipe) {
    if (!fake().manualDispatch || pipe != 1) log("ERROR SteamAPI_ManualDispatch_RunFrame without manual dispatch");
    // The order counts: pump() takes in what the service has sent, then runCompleted() runs the
    // catchers, which fill the queue. GetNextCallback does neither, so without a frame it finds
    // nothing new.
    serviceClient().pump();
    callResults().runCompleted();
}

// Hands out one message at a time. The pointer in the message leads into current and is good only
// until FreeLastCallback or the next message replaces it.
FAKE_EXPORT SteamBool SteamAPI_ManualDispatch_GetNextCallback(abi::HSteamPipe, abi::CallbackMsg_t* message) {
    Fake& f = fake();
    // The caller has to free each message before it asks for the next. Breaking that is logged,
    // and the call still goes on.
    if (f.holding) log("ERROR GetNextCallback before FreeLastCallback");
    // An empty queue returns false without a log line, so the log lists only messages that were
    // delivered.
    if (f.queue.empty() || !message) return steamBool(false);
    f.current = std::move(f.queue.front());
    f.queue.pop_front();
    f.holding = true;
    message->m_hSteamUser = 1;
    message->m_iCallback = f.current.callback;
    message->m_pubParam = f.current.bytes.data();
    message->m_cubParam = static_cast<std::int32_t>(f.current.bytes.size());
    log("SteamAPI_ManualDispatch_GetNextCallback(" + std::to_string(f.current.callback) + ")");
    return steamBool(true);
}

FAKE_EXPORT void SteamAPI_ManualDispatch_FreeLastCallback(abi::HSteamPipe) {
    fake().holding = false;
    // Releases the bytes as well, so a caller that still reads the message afterwards reads freed
    // memory, which a memory checker can report.
    fake().current = {};
}

FAKE_EXPORT SteamBool SteamAPI_ManualDispatch_GetAPICallResult(abi::HSteamPipe, std::uint64_t call, void* result,
                                                               std::int32_t size, std::int32_t callback, bool* failed) {
    log("SteamAPI_ManualDispatch_GetAPICallResult(" + std::to_string(call) + ", " + std::to_string(size) + ", " +
        std::to_string(callback) + ")");
    Fake& f = fake();
    const auto it = f.results.find(call);
    // Callback number and size must both match what was stored. A mismatch leaves the result in
    // place, so the caller can ask again with the right values. A negative size turns into a huge
    // unsigned one and does not match.
    if (it == f.results.end() || it->second.callback != callback ||
        static_cast<std::size_t>(size) != it->second.bytes.size()) {
        if (failed) *failed = true;
        return steamBool(false);
    }
    std::memcpy(result, it->second.bytes.data(), it->second.bytes.size());
    // Two separate answers: the return value says that a result was copied, failed says whether
    // the call itself broke down. True together with failed set is possible.
    if (failed) *failed = it->second.failed;
    // Each result can be fetched once; a second request for the same call fails like one for an
    // unknown call.
    f.results.erase(it);
    return steamBool(true);
}

// ---- Accessors ------------------------------------------------------------------------

#if FAKE_UGC_VERSION == 18
FAKE_EXPORT void* SteamAPI_SteamUGC_v018() {
    // The fault is tested before accessor() runs, so with "null-interface" set the request leaves
    // no line in the log.
    return fault("null-interface") ? nullptr
                                   : accessor(&ugcTag, "SteamAPI_SteamUGC_v018", "STEAMUGC_INTERFACE_VERSION018");
}
FAKE_EXPORT void* SteamAPI_SteamFriends_v017() {
    return accessor(&friendsTag, "SteamAPI_SteamFriends_v017", "SteamFriends017");
}
#elif FAKE_UGC_VERSION >= 21
FAKE_EXPORT void* SteamAPI_SteamUGC_v021() {
    // The version text has to agree with the number in the function's name: it is what
    // ROOKVALE_FAKE_STEAM_CLIENT_LACKS is compared with.
    return fault("null-interface") ? nullptr
                                   : accessor(&ugcTag, "SteamAPI_SteamUGC_v021", "STEAMUGC_INTERFACE_VERSION021");
}
FAKE_EXPORT void* SteamAPI_SteamFriends_v018() {
    return accessor(&friendsTag, "SteamAPI_SteamFriends_v018", "SteamFriends018");
}
#else
FAKE_EXPORT void* SteamAPI_SteamUGC_v017() {
    return fault("null-interface") ? nullptr
                                   : accessor(&ugcTag, "SteamAPI_SteamUGC_v017", "STEAMUGC_INTERFACE_VERSION017");
}
FAKE_EXPORT void* SteamAPI_SteamFriends_v017() {
    return accessor(&friendsTag, "SteamAPI_SteamFriends_v017", "SteamFriends017");
}
#endif
FAKE_EXPORT void* SteamAPI_SteamUser_v023() { return accessor(&userTag, "SteamAPI_SteamUser_v023", "SteamUser023"); }
FAKE_EXPORT void* SteamAPI_SteamUtils_v010() {
    return accessor(&utilsTag, "SteamAPI_SteamUtils_v010", "SteamUtils010");
}

// ---- ISteamUser, ISteamFriends, ISteamUtils -----------------------------------------------

FAKE_EXPORT std::uint64_t SteamAPI_ISteamUser_GetSteamID(void* self) {
    checkSelf(self, &userTag, "GetSteamID");
    return serviceClient().GetSteamID().ConvertToUint64();
}

FAKE_EXPORT void SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage(void* self, const char* url, std::int32_t mode) {
    checkSelf(self, &friendsTag, "ActivateGameOverlayToWebPage");
    log("SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage(" + quoted(url) + ", " + std::to_string(mode) + ")");
    serviceClient().ActivateGameOverlayToWebPage(url, static_cast<EActivateGameOverlayToWebPageMode>(mode));
}

// True from the moment the completion is queued, even before its notice is read, until the result
// is fetched. An unknown call and a collected one both give false.
FAKE_EXPORT SteamBool SteamAPI_ISteamUtils_IsAPICallCompleted(void*, std::uint64_t call, bool* failed) {
    if (failed) *failed = false;
    return steamBool(fake().results.count(call) > 0);
}
// Under manual dispatch results are to be fetched with SteamAPI_ManualDispatch_GetAPICallResult,
// so this way always fails and marks the log with an ERROR.
FAKE_EXPORT SteamBool SteamAPI_ISteamUtils_GetAPICallResult(void*, std::uint64_t, void*, std::int32_t, std::int32_t,
                                                            bool* failed) {
    log("ERROR SteamAPI_ISteamUtils_GetAPICallResult beside manual dispatch");
    if (failed) *failed = true;
    return steamBool(false);
}
FAKE_EXPORT std::uint32_t SteamAPI_ISteamUtils_GetAppID(void*) {
    const char* app = ::getenv("SteamAppId");
    // An ID that is not a number gives 0, the same as an unset variable.
    return app ? static_cast<std::uint32_t>(std::strtoul(app, nullptr, 10)) : 0;
}
FAKE_EXPORT SteamBool SteamAPI_ISteamUtils_IsOverlayEnabled(void*) { return steamBool(false); }

// ---- ISteamUGC: queries ------------------------------------------------------------------------

FAKE_EXPORT std::uint64_t SteamAPI_ISteamUGC_CreateQueryUserUGCRequest(void* self, std::uint32_t account,
                                                                       std::int32_t list, std::int32_t matching,
                                                                       std::int32_t sort, std::uint32_t creator,
                                                                       std::uint32_t consumer, std::uint32_t page) {
    checkSelf(self, &ugcTag, "CreateQueryUserUGCRequest");
    log("SteamAPI_ISteamUGC_CreateQueryUserUGCRequest(" + std::to_string(account) + ", " + std::to_string(list) + ", " +
        std::to_string(matching) + ", " + std::to_string(sort) + ", " + std::to_string(creator) + ", " +
        std::to_string(consumer) + ", " + std::to_string(page) + ")");
    // The client reports failure as 0, which leaves here as all bits set. Callers therefore have
    // to compare with the invalid handle and not with zero.
    return steamHandle(serviceClient().CreateQueryUserUGCRequest(
        account, static_cast<EUserUGCList>(list), static_cast<EUGCMatchingUGCType>(matching),
        static_cast<EUserUGCListSortOrder>(sort), creator, consumer, page));
}

FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_SetReturnMetadata(void* self, std::uint64_t query, bool value) {
    checkSelf(self, &ugcTag, "SetReturnMetadata");
    // The log shows the handle as the caller passed it; the translation comes only in the call to
    // the client below.
    log("SteamAPI_ISteamUGC_SetReturnMetadata(" + std::to_string(query) + ", " + (value ? "true" : "false") + ")");
    return steamBool(serviceClient().SetReturnMetadata(clientHandle(query), value));
}

FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_SetReturnLongDescription(void* self, std::uint64_t query, bool value) {
    checkSelf(self, &ugcTag, "SetReturnLongDescription");
    log("SteamAPI_ISteamUGC_SetReturnLongDescription(" + std::to_string(query) + ", " + (value ? "true" : "false") +
        ")");
    return steamBool(serviceClient().SetReturnLongDescription(clientHandle(query), value));
}

FAKE_EXPORT std::uint64_t SteamAPI_ISteamUGC_SendQueryUGCRequest(void* self, std::uint64_t query) {
    checkSelf(self, &ugcTag, "SendQueryUGCRequest");
    log("SteamAPI_ISteamUGC_SendQueryUGCRequest(" + std::to_string(query) + ")");
    // Only the query handle needs translating. The returned value is a call handle, for which both
    // sides use 0 as invalid.
    return caught<SteamUGCQueryCompleted_t>(serviceClient().SendQueryUGCRequest(clientHandle(query)));
}

// There is no size parameter: the caller's buffer must hold the whole record of this generation,
// 9764 or 9772 bytes. Writing the full record exposes a caller that reserved the smaller one.
FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_GetQueryUGCResult(void* self, std::uint64_t query, std::uint32_t index,
                                                           void* details) {
    checkSelf(self, &ugcTag, "GetQueryUGCResult");
    SteamUGCDetails_t d;
    if (!details || !serviceClient().GetQueryUGCResult(clientHandle(query), index, &d)) return steamBool(false);
    // Done on the client's own structure before anything is copied, so the comparison sees the
    // text exactly as the service returned it.
    giveRememberedText(d.m_nPublishedFileId, "SetItemTitle", d.m_rgchTitle);
    giveRememberedText(d.m_nPublishedFileId, "SetItemDescription", d.m_rgchDescription);
#if FAKE_UGC_VERSION >= 20
    // The newer record is the older one followed by the 8-byte total size: 9764 + 8 = 9772. The
    // reference r lets the assignments below serve both forms.
    abi::SteamUGCDetails_020 record{};
    abi::SteamUGCDetails_018& r = record.m_details;
    record.m_ulTotalFilesSize = d.m_ulTotalFilesSize;
#else
    abi::SteamUGCDetails_018 record{};
    abi::SteamUGCDetails_018& r = record;
#endif
    r.m_nPublishedFileId = d.m_nPublishedFileId;
    r.m_eResult = d.m_eResult;
    r.m_eFileType = d.m_eFileType;
    r.m_nCreatorAppID = d.m_nCreatorAppID;
    r.m_nConsumerAppID = d.m_nConsumerAppID;
    copyUtf8(r.m_rgchTitle, d.m_rgchTitle, sizeof d.m_rgchTitle);
    copyUtf8(r.m_rgchDescription, d.m_rgchDescription, sizeof d.m_rgchDescription);
    r.m_ulSteamIDOwner = d.m_ulSteamIDOwner;
    r.m_rtimeCreated = d.m_rtimeCreated;
    r.m_rtimeUpdated = d.m_rtimeUpdated;
    r.m_eVisibility = d.m_eVisibility;
    copyUtf8(r.m_rgchTags, d.m_rgchTags, sizeof d.m_rgchTags);
#if FAKE_UGC_VERSION >= 20
    r.m_nFileSize = 0;  // "may not be accurate for non-legacy items": the total is
#else
    r.m_nFileSize = d.m_nFileSize;
#endif
    r.m_nPreviewFileSize = d.m_nPreviewFileSize;
    // The target is an untyped pointer; copying bytes makes no demand on its alignment or on the
    // type the caller declared.
    std::memcpy(details, &record, sizeof(record));
    log("SteamAPI_ISteamUGC_GetQueryUGCResult(" + std::to_string(query) + ", " + std::to_string(index) + ") wrote " +
        std::to_string(sizeof(record)) + " bytes");
    return steamBool(true);
}

// An item without metadata: true and an empty text, as Steam gives it.
FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_GetQueryUGCMetadata(void* self, std::uint64_t query, std::uint32_t index,
                                                             char* metadata, std::uint32_t size) {
    checkSelf(self, &ugcTag, "GetQueryUGCMetadata");
    log("SteamAPI_ISteamUGC_GetQueryUGCMetadata(" + std::to_string(query) + ", " + std::to_string(index) + ", " +
        std::to_string(size) + ")");
    // Without room for even the final null there is nothing that could be written, so this is the
    // one case that returns false.
    if (!metadata || size == 0) return steamBool(false);
    // Room for the service's longest metadata once it is UTF-8.
    std::vector<char> text(2 * k_cchDeveloperMetadataMax + 1, '\0');
    // The client's false becomes true with an empty text. An index that it refuses and an item
    // without metadata therefore look the same to the caller.
    if (!serviceClient().GetQueryUGCMetadata(clientHandle(query), index, text.data(),
                                             static_cast<std::uint32_t>(text.size()))) {
        metadata[0] = '\0';
        return steamBool(true);
    }
    const std::string utf8(text.data());
    // One byte stays reserved for the null: with size 5, "season" is cut to "seas". The cut is
    // silent, and the call still returns true.
    const std::size_t n = std::min<std::size_t>(utf8.size(), size - 1);
    std::memcpy(metadata, utf8.data(), n);
    metadata[n] = '\0';
    return steamBool(true);
}

FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_ReleaseQueryUGCRequest(void* self, std::uint64_t query) {
    checkSelf(self, &ugcTag, "ReleaseQueryUGCRequest");
    serviceClient().ReleaseQueryUGCRequest(clientHandle(query));
    // True whatever handle was given, including the invalid one, which reaches the client as 0.
    return steamBool(true);
}

// ---- ISteamUGC: items ----------------------------------------------------------------------

FAKE_EXPORT std::uint64_t SteamAPI_ISteamUGC_CreateItem(void* self, std::uint32_t app, std::int32_t type) {
    checkSelf(self, &ugcTag, "CreateItem");
    log("SteamAPI_ISteamUGC_CreateItem(" + std::to_string(app) + ", " + std::to_string(type) + ")");
    return caught<CreateItemResult_t>(serviceClient().CreateItem(app, static_cast<EWorkshopFileType>(type)));
}

FAKE_EXPORT std::uint64_t SteamAPI_ISteamUGC_StartItemUpdate(void* self, std::uint32_t app, std::uint64_t item) {
    checkSelf(self, &ugcTag, "StartItemUpdate");
    log("SteamAPI_ISteamUGC_StartItemUpdate(" + std::to_string(app) + ", " + std::to_string(item) + ")");
    const std::uint64_t update = steamHandle(serviceClient().StartItemUpdate(app, item));
    // Stored under the translated handle, because that is the value the setters will be called
    // with.
    itemsOfUpdates()[update] = item;
    return update;
}

namespace {

using TextSetter = bool (ISteamUGC::*)(UGCUpdateHandle_t, const char*);

// A text Steam takes as UTF-8, handed on as it is.
SteamBool setText(const char* name, TextSetter setter, std::uint64_t update, const char* text, bool isPath) {
    // Logged before any check, so refused calls and null texts appear in the log too.
    log(std::string("SteamAPI_ISteamUGC_") + name + "(" + std::to_string(update) + ", " + quoted(text) + ")");
    if (!text || refused(name)) return steamBool(false);
    // Paths are exempt, since a Linux file name is a run of bytes that need not be UTF-8. Titles,
    // descriptions and metadata are turned down here and do not reach the service.
    if (!isPath && !isUtf8(text)) {
        log(std::string("ERROR ") + name + " text is not UTF-8");
        return steamBool(false);
    }
    const bool taken = (serviceClient().*setter)(clientHandle(update), text);
    // Remembered only if the service took the text; otherwise a later query might be matched
    // against a text that was never set.
    if (taken && !isPath) rememberText(update, name, text);
    return steamBool(taken);
}

}  // namespace

FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_SetItemTitle(void* self, std::uint64_t update, const char* text) {
    checkSelf(self, &ugcTag, "SetItemTitle");
    // The name does three jobs: it goes into the log, is looked up among the refused setters, and
    // is the field under which the text is remembered. GetQueryUGCResult uses the same spelling to
    // find it again.
    return setText("SetItemTitle", &ISteamUGC::SetItemTitle, update, text, false);
}
FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_SetItemDescription(void* self, std::uint64_t update, const char* text) {
    checkSelf(self, &ugcTag, "SetItemDescription");
    return setText("SetItemDescription", &ISteamUGC::SetItemDescription, update, text, false);
}
FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_SetItemMetadata(void* self, std::uint64_t update, const char* text) {
    checkSelf(self, &ugcTag, "SetItemMetadata");
    return setText("SetItemMetadata", &ISteamUGC::SetItemMetadata, update, text, false);
}
FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_SetItemContent(void* self, std::uint64_t update, const char* path) {
    checkSelf(self, &ugcTag, "SetItemContent");
    // The final true marks a path: it is neither checked for UTF-8 nor remembered.
    return setText("SetItemContent", &ISteamUGC::SetItemContent, update, path, true);
}
FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_SetItemPreview(void* self, std::uint64_t update, const char* path) {
    checkSelf(self, &ugcTag, "SetItemPreview");
    return setText("SetItemPreview", &ISteamUGC::SetItemPreview, update, path, true);
}

FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_SetItemVisibility(void* self, std::uint64_t update, std::int32_t visibility) {
    checkSelf(self, &ugcTag, "SetItemVisibility");
    log("SteamAPI_ISteamUGC_SetItemVisibility(" + std::to_string(update) + ", " + std::to_string(visibility) + ")");
    // Does not go through setText, since the value is a number, and so asks for the refusal
    // itself.
    if (refused("SetItemVisibility")) return steamBool(false);
    return steamBool(serviceClient().SetItemVisibility(clientHandle(update),
                                                       static_cast<ERemoteStoragePublishedFileVisibility>(visibility)));
}

namespace {

// The parameter more is text for the log only. The flag for admin tags is recorded there but not
// handed to the service, whose SetItemTags takes no such argument.
SteamBool setTags(std::uint64_t update, const abi::SteamParamStringArray_t* tags, const std::string& more) {
    std::string listed;
    std::vector<std::string> texts;
    for (std::int32_t i = 0; tags && i < tags->m_nNumStrings; ++i) {
        if (i) listed += ", ";
        listed += quoted(tags->m_ppStrings[i]);
        // A null entry is logged as null but handed on as an empty tag, so the number of tags
        // stays what the caller gave.
        texts.push_back(tags->m_ppStrings[i] ? tags->m_ppStrings[i] : "");
    }
    log("SteamAPI_ISteamUGC_SetItemTags(" + std::to_string(update) + ", [" + listed + "]" + more + ")");
    if (!tags || refused("SetItemTags")) return steamBool(false);
    std::vector<const char*> pointers;
    // A second loop on purpose: the pointers may be taken only when texts has its final size.
    // Growing the vector moves its strings, and a short string keeps its characters inside itself,
    // so earlier pointers would dangle.
    for (const std::string& tag : texts) pointers.push_back(tag.c_str());
    const SteamParamStringArray_t array{pointers.data(), static_cast<int32>(pointers.size())};
    return steamBool(serviceClient().SetItemTags(clientHandle(update), &array));
}

}  // namespace

#if FAKE_UGC_VERSION >= 18
// Only the signature differs between the generations. A caller that uses the wrong one shows in
// the log, where the third argument is either present or absent.
FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_SetItemTags(void* self, std::uint64_t update,
                                                     const abi::SteamParamStringArray_t* tags, bool allowAdminTags) {
    checkSelf(self, &ugcTag, "SetItemTags");
    return setTags(update, tags, allowAdminTags ? ", true" : ", false");
}
#else
FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_SetItemTags(void* self, std::uint64_t update,
                                                     const abi::SteamParamStringArray_t* tags) {
    checkSelf(self, &ugcTag, "SetItemTags");
    return setTags(update, tags, "");
}
#endif

FAKE_EXPORT std::uint64_t SteamAPI_ISteamUGC_SubmitItemUpdate(void* self, std::uint64_t update, const char* note) {
    checkSelf(self, &ugcTag, "SubmitItemUpdate");
    log("SteamAPI_ISteamUGC_SubmitItemUpdate(" + std::to_string(update) + ", " + quoted(note) + ")");
    // A note that is not UTF-8 starts no call at all and gives 0. A missing note is passed on as
    // an empty one, although the log line above shows it as null.
    if (note && !isUtf8(note)) return 0;
    return caught<SubmitItemUpdateResult_t>(serviceClient().SubmitItemUpdate(clientHandle(update), note ? note : ""));
}

FAKE_EXPORT std::int32_t SteamAPI_ISteamUGC_GetItemUpdateProgress(void* self, std::uint64_t update,
                                                                  std::uint64_t* processed, std::uint64_t* total) {
    checkSelf(self, &ugcTag, "GetItemUpdateProgress");
    return serviceClient().GetItemUpdateProgress(clientHandle(update), processed, total);
}

FAKE_EXPORT std::uint64_t SteamAPI_ISteamUGC_DeleteItem(void* self, std::uint64_t item) {
    checkSelf(self, &ugcTag, "DeleteItem");
    log("SteamAPI_ISteamUGC_DeleteItem(" + std::to_string(item) + ")");
    return caught<DeleteItemResult_t>(serviceClient().DeleteItem(item));
}

FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_DownloadItem(void* self, std::uint64_t item, bool highPriority) {
    checkSelf(self, &ugcTag, "DownloadItem");
    log("SteamAPI_ISteamUGC_DownloadItem(" + std::to_string(item) + ", " + (highPriority ? "true" : "false") + ")");
    // Takes the catcher out before putting it in, so that repeated downloads leave it registered
    // once and one finished download does not queue several messages. It is in place before the
    // download starts, so an early end is not missed.
    callResults().unregisterCallback(&downloadCatcher());
    callResults().registerCallback(&downloadCatcher());
    return steamBool(serviceClient().DownloadItem(item, highPriority));
}

FAKE_EXPORT SteamBool SteamAPI_ISteamUGC_GetItemInstallInfo(void* self, std::uint64_t item, std::uint64_t* sizeOnDisk,
                                                            char* folder, std::uint32_t folderSize,
                                                            std::uint32_t* timeStamp) {
    checkSelf(self, &ugcTag, "GetItemInstallInfo");
    log("SteamAPI_ISteamUGC_GetItemInstallInfo(" + std::to_string(item) + ", " + std::to_string(folderSize) + ")");
    // The folder is written into the caller's own buffer by the client, with the size the caller
    // named. The text passes through unchanged, as paths do elsewhere.
    return steamBool(serviceClient().GetItemInstallInfo(item, sizeOnDisk, folder, folderSize, timeStamp));
}
