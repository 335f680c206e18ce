/*
 * Connects the socket server with the submission queue. Server hands each well-formed request to
 * handle, and an exception thrown there comes back to the client as an error reply, or as a failed
 * completion if a call had already started. Slower work sits in the queue, which reports through
 * progressed and ended; Server's poll loop drives it by way of newsDescriptor and handleNews.
 */
#pragma once
// What each request of a client does against the store: the hello, the
// overlay, queries, creating, submitting (through the submission queue),
// deleting and downloading items, and the install info of a download.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "workshop_service/server.h"
#include "workshop_service/service.h"
#include "workshop_service/staging.h"
#include "workshop_service/store.h"

namespace rookvale::workshop {

// The listener base is private, so code outside cannot use this object as a Listener.
class Operations final : public RequestHandler, private SubmissionQueue::Listener {
public:
    Operations(const Options& options, Store& store, Server& server);

    // --- RequestHandler ---------------------------------------------------------
    void handle(ConnectionId connection, long req, const std::string& op, const nlohmann::json& request) override;
    // Asked for again on each turn of Server::run, so the value may change between turns.
    int newsDescriptor() const override { return submissions_.descriptor(); }
    // Server::answer calls this after each wait of up to 100 ms, readable or not, so it must cope
    // with no news.
    void handleNews() override { submissions_.handleNews(); }
    // May run more than once, as each wakeup by a stop signal calls it.
    void stop() override { submissions_.dropWaiting(); }
    // After a stop signal Server::run keeps looping until this is false.
    bool busy() const override { return !submissions_.empty(); }

private:
    // --- SubmissionQueue::Listener ------------------------------------------------
    void progressed(SteamAPICall_t call, const Submission& submission, const StagingProgress& progress) override;
    void ended(SteamAPICall_t call, const Submission& submission, EResult result,
               const std::filesystem::path& staged) override;

    void refuse(ConnectionId connection, long req, const std::string& op, std::string_view why);
    void hello(ConnectionId connection, long req, const nlohmann::json& request);
    void overlay(ConnectionId connection, long req, const nlohmann::json& request);
    void query(ConnectionId connection, long req, const nlohmann::json& request);
    void create(ConnectionId connection, long req, const nlohmann::json& request);
    void remove(ConnectionId connection, long req, const nlohmann::json& request);
    void download(ConnectionId connection, long req, const nlohmann::json& request);
    void installInfo(ConnectionId connection, long req, const nlohmann::json& request);
    void submit(ConnectionId connection, long req, const nlohmann::json& request);

    bool visible(const Item& item) const;
    std::optional<std::filesystem::path> downloadableContent(const std::optional<Item>& item) const;

    // Held by reference: options, store and server must outlive this object.
    const Options& options_;
    Store& store_;
    Server& server_;
    SubmissionQueue submissions_;
    std::set<std::uint64_t> downloaded_;  // items DownloadItem has made readable
};

}  // namespace rookvale::workshop
