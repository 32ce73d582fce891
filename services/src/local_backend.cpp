// The desktop's Play Games: one local player who signs in at once, achievements and best
// scores in <data folder>/playgames.txt, and the service's screens drawn above the game.
//
// File format, one entry a line ('#' starts a comment):
//     achievement ID
//     score LEADERBOARD_ID BEST

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "android/log.h"
#include "gpg/backend.h"
#include "overlay_registry.h"
#include "pixel_font.h"
#include "services/deployment.h"

namespace gpg {
namespace {

constexpr const char* kTag = "PlayGames";
constexpr int kNoticeFrames = 180;  // three seconds at 60 frames per second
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

}  // namespace

struct LocalBackend::Screen : services::detail::Overlay {
    enum class Kind { None, Achievements, Leaderboard };

    mutable std::mutex mutex;
    std::filesystem::path file;
    std::string playerName;
    std::set<std::string> unlocked;
    std::map<std::string, uint64_t> best;
    Kind open = Kind::None;
    std::string openLeaderboard;  // empty: all
    UIDone onClose;
    std::string notice;
    int noticeFrames = 0;

    // Callers hold the mutex.
    void load() {
        std::ifstream in(file);
        if (!in) return;  // no file yet: nothing unlocked
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::istringstream words(line);
            std::string kind, id;
            words >> kind;
            if (kind.empty() || kind[0] == '#') continue;
            unsigned long long score = 0;
            if (kind == "achievement" && (words >> id)) {
                unlocked.insert(id);
            } else if (kind == "score" && (words >> id >> score)) {
                best[id] = std::max<uint64_t>(best[id], score);
            } else {
                __android_log_print(ANDROID_LOG_WARN, kTag, "%s:%d: unreadable line skipped", file.c_str(), number);
            }
        }
    }

    void save() const {
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        std::filesystem::path tmp = file;
        tmp += ".tmp";
        {
            std::ofstream out(tmp, std::ios::trunc);
            out << "# Kavaroo: local Play Games data\n";
            for (const std::string& id : unlocked) out << "achievement " << id << "\n";
            for (const auto& [id, score] : best) out << "score " << id << " " << score << "\n";
            if (!out.flush()) {
                __android_log_print(ANDROID_LOG_WARN, kTag, "%s: cannot write", tmp.c_str());
                return;
            }
        }
        std::filesystem::rename(tmp, file, ec);
        if (ec) __android_log_print(ANDROID_LOG_WARN, kTag, "%s: cannot write: %s", file.c_str(), ec.message().c_str());
    }

    void showNotice(std::string text) {
        notice = std::move(text);
        noticeFrames = kNoticeFrames;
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
        if (noticeFrames > 0) {
            --noticeFrames;
            float w = textWidth(notice, 3) + 32;
            engine::Rect box{v.getMidX() - w / 2, v.getMinY() + 100, w, 44};
            fillRect(canvas, box, {20, 70, 40, 230});
            drawTextCentred(canvas, notice, {box.getMidX(), box.getMidY()}, 3, {255, 255, 255, 255});
        }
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
                auto it = best.find(id);
                drawText(canvas, titleOf(std::begin(kLeaderboards), std::end(kLeaderboards), id), {x, y}, 4, ink);
                std::string score = it == best.end() ? "NO SCORE YET" : "BEST " + std::to_string(it->second);
                drawText(canvas, "1. " + playerName + "   " + score, {x + 40, y - 44}, 4, green);
                y -= 110;
            }
        }
        engine::Rect c = closeBox(v);
        fillRect(canvas, c, {200, 60, 60, 255});
        drawTextCentred(canvas, "X", {c.getMidX(), c.getMidY()}, 7, ink);
    }

    bool touch(engine::Vec2 point, const engine::Rect& v) override {
        UIDone done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (open == Kind::None) return false;
            if (!closeBox(v).containsPoint(point)) return true;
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
    screen_->file = std::filesystem::path(dataDir) / kFileName;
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
        screen_->showNotice("SIGNED IN AS " + name);
    }
    done(AuthStatus::VALID);
}

void LocalBackend::signOut(AuthDone done) {
    {
        std::lock_guard<std::mutex> lock(screen_->mutex);
        screen_->showNotice("SIGNED OUT");
    }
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
    std::lock_guard<std::mutex> lock(screen_->mutex);
    if (!screen_->unlocked.insert(id).second) return;
    screen_->save();
    screen_->showNotice("ACHIEVEMENT: " + titleOf(std::begin(kAchievements), std::end(kAchievements), id));
}

void LocalBackend::submitScore(const std::string& leaderboardId, uint64_t score) {
    std::lock_guard<std::mutex> lock(screen_->mutex);
    auto it = screen_->best.find(leaderboardId);
    if (it != screen_->best.end() && it->second >= score) return;
    screen_->best[leaderboardId] = score;
    screen_->save();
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
    std::lock_guard<std::mutex> lock(screen_->mutex);
    auto it = screen_->best.find(leaderboardId);
    if (it == screen_->best.end()) return std::nullopt;
    return it->second;
}

std::string LocalBackend::filePath() const {
    return screen_->file.string();
}

}  // namespace gpg
