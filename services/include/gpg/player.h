#pragma once

#include <string>
#include <utility>

namespace gpg {

// A Play Games player: an identifier and a display name.
class Player {
public:
    Player() = default;
    Player(std::string id, std::string name) : id_(std::move(id)), name_(std::move(name)) {}
    // False for the empty player of a failed fetch.
    bool Valid() const { return !id_.empty(); }
    const std::string& Id() const { return id_; }
    const std::string& Name() const { return name_; }

private:
    std::string id_;
    std::string name_;
};

}  // namespace gpg
