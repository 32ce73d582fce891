// The desktop's Play Games: one local player who signs in at once, achievements and the best
// scores in <data folder>/playgames.txt, and the service's screens drawn above the game.
//
// File format, one entry a line ('#' starts a comment), identifiers without spaces:
//     achievement ID
//     score LEADERBOARD_ID SCORE      (one line for each of the leaderboard's best scores)
// The file is replaced whole and durably (engine::replaceWholeFile), so neither a failed write
// nor a power cut leaves it half written. A file with a line that does not read is damaged: it
// is read as empty, with one warning, and kept beside as playgames.txt.damaged.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "android/log.h"
#include "engine/file_write.h"
#include "engine/line_reader.h"
#include "engine/number_reader.h"
#include "gpg/backend.h"
#include "overlay_registry.h"
#include "pixel_font.h"
#include "services/deployment.h"
#include "services/overlays.h"

namespace gpg {
namespace {

constexpr const char* kTag = "PlayGames";
constexpr float kCloseSize = 64;

struct Title {
    const char* id;
    const char* text;
};
// What the screens call the game's entries.
constexpr Title kAchievements[] = {
    {services::ACH_MILES_200, "RUN 200 MILES"},       {services::ACH_MILES_1000, "RUN 1000 MILES"},
    {services::ACH_MILES_3000, "RUN 3000 MILES"},     {services::ACH_RABBITS_150, "STOMP 150 RABBITS"},
    {services::ACH_GIFTS_5000, "COLLECT 5000 GIFTS"},
};
constexpr Title kLeaderboards[] = {{services::LEADERBOARD_MILES, "MILES"}};

std::string titleOf(const Title* begin, const Title* end, const std::string& id) {
    for (const Title* t = begin; t != end; ++t) {
        if (id == t->id) return t->text;
    }
    return id;
}

// What the file can hold as one word.
bool storableId(const std::string& id) {
    return !id.empty() && std::none_of(id.begin(), id.end(),
                                       [](unsigned char c) { return c == '#' || std::isspace(c) || std::iscntrl(c); });
}

}  // namespace

struct LocalBackend::Screen : services::detail::Overlay {
    enum class Kind { None, Achievements, Leaderboard };

    mutable std::mutex mutex;
    std::filesystem::path file;
    std::string playerName;
    std::set<std::string> unlocked;
    std::map<std::string, std::vector<uint64_t>> best;  // highest first, at most kListedScores
    Kind open = Kind::None;
    std::string openLeaderboard;  // empty: all
    UIDone onClose;
    uint64_t snapshots = 0;  // taken so far, under `mutex`

    std::mutex saveMutex;      // one write at a time, taken without `mutex`
    uint64_t savedNumber = 0;  // the newest snapshot written, under `saveMutex`

    // Callers hold the mutex.
    void load() {
        if (file.empty()) return;  // kept in memory
        std::ifstream in(file, std::ios::binary);
        if (!in) return;  // no file yet: nothing unlocked
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        int damagedLine = 0;
        engine::forEachWordLine(text, [&](int line, const std::vector<std::string_view>& words) {
            if (damagedLine) return;
            if (words.size() == 2 && words[0] == "achievement") {
                unlocked.insert(std::string(words[1]));
                return;
            }
            if (words.size() == 3 && words[0] == "score") {
                if (std::optional<uint64_t> score = engine::readUnsigned(words[2])) {
                    addScore(std::string(words[1]), *score);
                    return;
                }
            }
            damagedLine = line;
        });
        if (damagedLine) setAsideDamaged(damagedLine);
    }

    void setAsideDamaged(int lineNumber) {
        unlocked.clear();
        best.clear();
        std::filesystem::path aside = file;
        aside += ".damaged";
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        __android_log_print(ANDROID_LOG_WARN, kTag, "%s:%d: damaged, read as empty (kept as %s)", file.c_str(),
                            lineNumber, aside.c_str());
    }

    // True when `score` is now one of the leaderboard's best.
    bool addScore(const std::string& id, uint64_t score) {
        std::vector<uint64_t>& list = best[id];
        auto at = std::upper_bound(list.begin(), list.end(), score, std::greater<>());
        if (at - list.begin() >= static_cast<long>(kListedScores)) return false;
        list.insert(at, score);
        if (list.size() > kListedScores) list.pop_back();
        return true;
    }

    // The file's text as it stands, numbered in the order the changes were made. Callers hold
    // the mutex.
    struct Snapshot {
        uint64_t number;
        std::string text;
    };
    Snapshot snapshot() {
        std::string text = "# Kavaroo: local Play Games data\n";
        for (const std::string& id : unlocked) text += "achievement " + id + "\n";
        for (const auto& [id, scores] : best) {
            for (uint64_t score : scores) text += "score " + id + " " + std::to_string(score) + "\n";
        }
        return {++snapshots, std::move(text)};
    }

    // Writes a snapshot without holding the mutex: the screens drawn every frame take that lock,
    // and a durable write waits for the disk twice. A snapshot older than the one already on
    // disk is dropped, so the file never goes back in time.
    void save(const Snapshot& snap) {
        std::lock_guard<std::mutex> lock(saveMutex);
        if (snap.number <= savedNumber) return;
        savedNumber = snap.number;
        if (file.empty()) return;
        if (std::string why = engine::replaceWholeFile(file.string(), snap.text); !why.empty())
            __android_log_print(ANDROID_LOG_WARN, kTag, "%s", why.c_str());
    }

    static engine::Rect closeBox(const engine::Rect& v) {
        return {v.getMaxX() - 24 - kCloseSize, v.getMaxY() - 24 - kCloseSize, kCloseSize, kCloseSize};
    }

    int layer() const override { return services::detail::kLayerPlayGamesScreen; }

    bool coversScreen() const override {
        std::lock_guard<std::mutex> lock(mutex);
        return open != Kind::None;
    }

    void draw(engine::Canvas& canvas, const engine::Rect& v) override {
        using namespace services::detail;
        std::lock_guard<std::mutex> lock(mutex);
        if (open != Kind::None) drawScreen(canvas, v);
    }

    void drawScreen(engine::Canvas& canvas, const engine::Rect& v) const {
        using namespace services::detail;
        const engine::Color4B paper{30, 40, 50, 255}, ink{255, 255, 255, 255}, dim{170, 180, 190, 255},
            green{90, 210, 120, 255};
        fillRect(canvas, v, paper);
        float x = v.getMinX() + 120, y = v.getMaxY() - 100;
        bool achievements = open == Kind::Achievements;
        drawText(canvas, achievements ? "ACHIEVEMENTS" : "LEADERBOARD", {x, y}, 6, ink);
        drawText(canvas, "PLAY GAMES (LOCAL) - " + playerName, {x, y - 40}, 3, dim);
        y -= 110;
        if (achievements) {
            std::set<std::string> listed;
            auto row = [&](const std::string& id) {
                bool done = unlocked.count(id) > 0;
                drawText(canvas, done ? "*" : "-", {x, y}, 4, done ? green : dim);
                drawText(canvas, titleOf(std::begin(kAchievements), std::end(kAchievements), id), {x + 40, y}, 4,
                         done ? ink : dim);
                drawText(canvas, done ? "UNLOCKED" : "LOCKED", {v.getMaxX() - 360, y}, 4, done ? green : dim);
                listed.insert(id);
                y -= 56;
            };
            for (const Title& t : kAchievements) row(t.id);
            for (const std::string& id : unlocked) {
                if (!listed.count(id)) row(id);
            }
        } else {
            std::set<std::string> ids;
            if (!openLeaderboard.empty()) {
                ids.insert(openLeaderboard);
            } else {
                for (const Title& t : kLeaderboards) ids.insert(t.id);
                for (const auto& entry : best) ids.insert(entry.first);
            }
            for (const std::string& id : ids) {
                drawText(canvas, titleOf(std::begin(kLeaderboards), std::end(kLeaderboards), id), {x, y}, 4, ink);
                y -= 44;
                auto it = best.find(id);
                if (it == best.end() || it->second.empty()) {
                    drawText(canvas, "NO SCORE YET", {x + 40, y}, 4, dim);
                    y -= 44;
                }
                int rank = 1;
                for (uint64_t score : it == best.end() ? std::vector<uint64_t>{} : it->second) {
                    drawText(canvas, std::to_string(rank++) + ". " + playerName, {x + 40, y}, 4, green);
                    drawText(canvas, std::to_string(score), {v.getMaxX() - 360, y}, 4, green);
                    y -= 44;
                }
                y -= 22;
            }
        }
        engine::Rect c = closeBox(v);
        fillRect(canvas, c, {200, 60, 60, 255});
        drawTextCentred(canvas, "X", {c.getMidX(), c.getMidY()}, 7, ink);
    }

    bool touch(engine::Vec2 point, const engine::Rect& v) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (open == Kind::None) return false;
            if (!closeBox(v).containsPoint(point)) return true;
        }
        return close();
    }

    // The back key closes the screen as its close button does.
    bool back() override { return close(); }

    // Closes the open screen; its handler hears it was closed. False when none is open.
    bool close() {
        UIDone done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (open == Kind::None) return false;
            open = Kind::None;
            done = std::move(onClose);
            onClose = nullptr;
        }
        if (done) done(UIStatus::VALID);
        return true;
    }

    // Opens a screen; a screen already open is closed first (its handler hears it was replaced).
    void openScreen(Kind kind, std::string leaderboard, UIDone done) {
        UIDone replaced;
        {
            std::lock_guard<std::mutex> lock(mutex);
            replaced = std::move(onClose);
            open = kind;
            openLeaderboard = std::move(leaderboard);
            onClose = std::move(done);
        }
        if (replaced) replaced(UIStatus::ERROR_CANCELED);
    }
};

LocalBackend::LocalBackend(std::string dataDir, std::string playerName) : screen_(std::make_shared<Screen>()) {
    if (!dataDir.empty()) screen_->file = std::filesystem::path(dataDir) / kFileName;
    screen_->playerName = std::move(playerName);
    {
        std::lock_guard<std::mutex> lock(screen_->mutex);
        screen_->load();
    }
    services::detail::addOverlay(screen_);
}

LocalBackend::~LocalBackend() {
    UIDone pending;
    {
        std::lock_guard<std::mutex> lock(screen_->mutex);
        pending = std::move(screen_->onClose);
        screen_->open = Screen::Kind::None;
    }
    services::detail::removeOverlay(screen_.get());
    if (pending) pending(UIStatus::ERROR_CANCELED);
}

void LocalBackend::signIn(AuthDone done) {
    std::string name;
    {
        std::lock_guard<std::mutex> lock(screen_->mutex);
        name = screen_->playerName;
    }
    services::showNotice("SIGNED IN AS " + name);
    done(AuthStatus::VALID);
}

void LocalBackend::signOut(AuthDone done) {
    services::showNotice("SIGNED OUT");
    done(AuthStatus::ERROR_NOT_AUTHORIZED);
}

void LocalBackend::fetchSelf(PlayerDone done) {
    std::string name;
    {
        std::lock_guard<std::mutex> lock(screen_->mutex);
        name = screen_->playerName;
    }
    done(ResponseStatus::VALID, Player(kPlayerId, name));
}

void LocalBackend::unlockAchievement(const std::string& id) {
    if (!storableId(id)) {
        __android_log_print(ANDROID_LOG_WARN, kTag, "achievement '%s' not kept: not a one-word identifier", id.c_str());
        return;
    }
    Screen::Snapshot snap;
    {
        std::lock_guard<std::mutex> lock(screen_->mutex);
        if (!screen_->unlocked.insert(id).second) return;
        snap = screen_->snapshot();
    }
    screen_->save(snap);
    services::showNotice("ACHIEVEMENT: " + titleOf(std::begin(kAchievements), std::end(kAchievements), id));
}

void LocalBackend::submitScore(const std::string& leaderboardId, uint64_t score) {
    if (!storableId(leaderboardId)) {
        __android_log_print(ANDROID_LOG_WARN, kTag, "score for '%s' not kept: not a one-word identifier",
                            leaderboardId.c_str());
        return;
    }
    Screen::Snapshot snap;
    {
        std::lock_guard<std::mutex> lock(screen_->mutex);
        if (!screen_->addScore(leaderboardId, score)) return;
        snap = screen_->snapshot();
    }
    screen_->save(snap);
}

void LocalBackend::showAchievements(UIDone done) {
    screen_->openScreen(Screen::Kind::Achievements, {}, std::move(done));
}

void LocalBackend::showLeaderboard(const std::string& leaderboardId, UIDone done) {
    screen_->openScreen(Screen::Kind::Leaderboard, leaderboardId, std::move(done));
}

bool LocalBackend::isUnlocked(const std::string& id) const {
    std::lock_guard<std::mutex> lock(screen_->mutex);
    return screen_->unlocked.count(id) > 0;
}

std::optional<uint64_t> LocalBackend::bestScore(const std::string& leaderboardId) const {
    std::vector<uint64_t> scores = bestScores(leaderboardId);
    if (scores.empty()) return std::nullopt;
    return scores.front();
}

std::vector<uint64_t> LocalBackend::bestScores(const std::string& leaderboardId) const {
    std::lock_guard<std::mutex> lock(screen_->mutex);
    auto it = screen_->best.find(leaderboardId);
    return it == screen_->best.end() ? std::vector<uint64_t>{} : it->second;
}

std::string LocalBackend::filePath() const {
    return screen_->file.string();
}

}  // namespace gpg
