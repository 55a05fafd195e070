#pragma once

// RelayRedirect: a relay that is one node of a cluster refuses a join for a room that lives
// on another node with {"type":"error","code":"room_elsewhere","url":...}. The link then
// moves to that node and sends the same join again, once per join: a second refusal of the
// same join is an error like any other, so two nodes can never bounce a player for good.

#include "engine/core/json_read.h"

#include <optional>
#include <string>
#include <string_view>

namespace kw {

class RelayRedirect {
  public:
    static constexpr std::string_view CODE = "room_elsewhere";

    // A new join request goes out (or is queued): it may be redirected once.
    void join_sent(Json join) {
        _join = std::move(join);
        _followed = false;
    }

    // Where to move for `error`, the answer to the pending join on a link to `link_url`;
    // nothing when it is not a redirect to follow: another code, no ws/wss URL, a wss link
    // sent to plain ws, or this join was redirected already. Following it is recorded.
    std::optional<std::string> follow(const Json& error, std::string_view link_url);

    // The join to send again on the new link.
    const Json& join() const { return _join; }

  private:
    Json _join;
    bool _followed = false;
};

} // namespace kw
