#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace virav {

// What a synchronisation had done when it stopped: rows the hub took (marked synced here) and
// pulled rows written here. Both stay done.
struct SyncProgress {
    int pushed = 0;
    int pulled = 0;
    bool operator==(const SyncProgress&) const = default;
};

// A synchronisation that cannot go on: the hub's address, the connection, an answer that is not
// what the protocol says, a record that cannot be sealed. The message is what the sync screen
// shows after "Sync failed: " and what the sync state keeps as the last error, so it never holds
// the access token, the passphrase or user info from the hub's address.
class SyncError : public std::runtime_error {
public:
    explicit SyncError(const QString& message, std::optional<int> httpStatus = std::nullopt, bool unreachable = false)
        : std::runtime_error(message.toStdString()),
          message_(message),
          httpStatus_(httpStatus),
          unreachable_(unreachable)
    {}

    const QString& message() const { return message_; }
    // The status of a hub answer that was not a success; none for every other failure.
    std::optional<int> httpStatus() const { return httpStatus_; }
    // No connection to the hub was ever made: a wrong address, a hub that is off, another network.
    bool unreachable() const { return unreachable_; }

    // What the synchronisation it stopped had done by then; nothing unless it says so.
    const SyncProgress& progress() const { return progress_; }
    void setProgress(SyncProgress progress) { progress_ = progress; }

private:
    QString message_;
    std::optional<int> httpStatus_;
    bool unreachable_;
    SyncProgress progress_;
};

}  // namespace virav
