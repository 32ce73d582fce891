// The desktop's Play Games: one local player who signs in at once, achievements and the best
// scores in <data folder>/playgames.txt, and the service's screens drawn above the game.
//
// File format, one entry a line ('#' starts a comment), identifiers without spaces:
//     achievement ID
//     score LEADERBOARD_ID SCORE [DAY]  (one line for each of the leaderboard's best scores,
//                                        DAY the local date it was run, YYYY-MM-DD)
// The file is replaced whole and durably (engine::replaceWholeFile), so neither a failed write
// nor a power cut leaves it half written. It is read as the settings are (engine::readWholeFile):
// a file with a line that does not read, or larger than any the game writes, is damaged: it is
// read as empty, with one warning, and kept beside as playgames.txt.damaged. Anything else in
// its place (a folder, a pipe, a device) reads as empty with one warning and is left there.

#include <algorithm>
#include <cctype>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "android/log.h"
#include "close_click.h"
#include "engine/file_read.h"
#include "engine/file_write.h"
#include "engine/label.h"
#include "engine/line_reader.h"
#include "engine/number_reader.h"
#include "engine/sprite.h"
#include "gpg/backend.h"
#include "overlay_art.h"
#include "overlay_registry.h"
#include "pixel_font.h"
#include "services/deployment.h"
#include "services/overlays.h"

namespace gpg {
namespace {

constexpr const char* kTag = "PlayGames";
// Far above what the game writes (a few achievements and five scores a leaderboard), far
// below what would hurt to read.
constexpr size_t kMaxFileSize = 1u << 20;
constexpr float kCloseSize = 64;

struct Title {
    const char* id;
    const char* text;
};
// What the screens call the game's entries.
constexpr Title kAchievements[] = {
    {services::ACH_MILES_200, "RUN 200 MILES"},         {services::ACH_MILES_1000, "RUN 1000 MILES"},
    {services::ACH_MILES_3000, "RUN 3000 MILES"},       {services::ACH_RABBITS_150, "STOMP 150 RABBITS"},
    {services::ACH_GIFTS_5000, "COLLECT 5000 BERRIES"},
};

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

namespace {

// What the game hands the screens. NOTE: never destroyed, so a screen that draws or closes
// during exit still finds them.
std::mutex gameHooksMutex;
std::function<std::optional<AchievementProgress>(const std::string&)>& progressSource() {
    static auto* source = new std::function<std::optional<AchievementProgress>(const std::string&)>;
    return *source;
}
std::function<void()>& closeClickHook() {
    static auto* click = new std::function<void()>;
    return *click;
}

std::optional<AchievementProgress> progressOf(const std::string& id) {
    std::function<std::optional<AchievementProgress>(const std::string&)> source;
    {
        std::lock_guard<std::mutex> lock(gameHooksMutex);
        source = progressSource();
    }
    return source ? source(id) : std::nullopt;
}

bool validDay(const std::string& day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(day[i]))) return false;
    return true;
}

// "2027-01-05" as the screens show it: "5 JAN 2027".
std::string shownDay(const std::string& day) {
    static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const int month = std::stoi(day.substr(5, 2)), date = std::stoi(day.substr(8, 2));
    if (month < 1 || month > 12) return day;
    return std::to_string(date) + " " + kMonths[month - 1] + " " + day.substr(0, 4);
}

// Today, on this machine's calendar.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace

struct LocalBackend::Screen : services::detail::Overlay {
    enum class Kind { None, Achievements, Leaderboard };

    mutable std::mutex mutex;
    std::filesystem::path file;
    std::string playerName;
    std::set<std::string> unlocked;
    struct Run {
        uint64_t score;
        std::string day;  // YYYY-MM-DD, empty when not known (files of older versions)
    };
    std::map<std::string, std::vector<Run>> best;  // highest first, at most kListedScores
    // The screens' labels in the game's font and their pictures (main thread).
    services::detail::OverlayArt art;
    Kind open = Kind::None;
    std::string openLeaderboard;  // empty: all
    UIDone onClose;
    uint64_t snapshots = 0;  // taken so far, under `mutex`

    std::mutex saveMutex;      // one write at a time, taken without `mutex`
    uint64_t savedNumber = 0;  // the newest snapshot written, under `saveMutex`

    // Callers hold the mutex.
    void load() {
        if (file.empty()) return;  // kept in memory
        const engine::FileRead read = engine::readWholeFile(file.string(), kMaxFileSize);
        if (read.status == engine::FileReadStatus::Missing) return;  // no file yet: nothing unlocked
        if (read.status == engine::FileReadStatus::Failed) {
            // A file too large to be the game's is damaged and kept aside; anything else in its
            // place (a folder, a device) is not the game's to move, and its writes fail and say so.
            std::error_code ec;
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) {
                setAsideDamaged(0, read.reason);
            } else {
                __android_log_print(ANDROID_LOG_WARN, kTag, "%s: cannot read (%s), read as empty", file.c_str(),
                                    read.reason.c_str());
            }
            return;
        }
        const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
        int damagedLine = 0;
        engine::forEachWordLine(text, [&](int line, const std::vector<std::string_view>& words) {
            if (damagedLine) return;
            if (words.size() == 2 && words[0] == "achievement") {
                unlocked.insert(std::string(words[1]));
                return;
            }
            if ((words.size() == 3 || words.size() == 4) && words[0] == "score") {
                std::optional<uint64_t> score = engine::readUnsigned(words[2]);
                const std::string day = words.size() == 4 ? std::string(words[3]) : std::string();
                if (score && (day.empty() || validDay(day))) {
                    addScore(std::string(words[1]), *score, day);
                    return;
                }
            }
            damagedLine = line;
        });
        if (damagedLine) setAsideDamaged(damagedLine, "a line that does not read");
    }

    // `lineNumber` 0: the whole file is.
    void setAsideDamaged(int lineNumber, const std::string& why) {
        unlocked.clear();
        best.clear();
        std::filesystem::path aside = file;
        aside += ".damaged";
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        const std::string where = file.string() + (lineNumber ? ":" + std::to_string(lineNumber) : std::string());
        __android_log_print(ANDROID_LOG_WARN, kTag, "%s: damaged, read as empty (%s; kept as %s)", where.c_str(),
                            why.c_str(), aside.c_str());
    }

    // True when `score` is now one of the leaderboard's best.
    bool addScore(const std::string& id, uint64_t score, std::string day) {
        std::vector<Run>& list = best[id];
        auto at =
            std::upper_bound(list.begin(), list.end(), score, [](uint64_t s, const Run& run) { return s > run.score; });
        if (at - list.begin() >= static_cast<long>(kListedScores)) return false;
        list.insert(at, Run{score, std::move(day)});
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
            for (const Run& run : scores)
                text += "score " + id + " " + std::to_string(run.score) + (run.day.empty() ? "" : " " + run.day) + "\n";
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

    // What the open screen lists, a line a row: its title, then the rows (callers hold the
    // mutex). The best runs with their dates; the achievements as the game names things, each
    // with its progress where the game tells it.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        if (open == Kind::Achievements) {
            out.push_back("ACHIEVEMENTS");
            std::set<std::string> listed;
            auto row = [&](const std::string& id) {
                std::string line = titleOf(std::begin(kAchievements), std::end(kAchievements), id);
                const std::optional<AchievementProgress> progress = progressOf(id);
                if (unlocked.count(id)) {
                    line += "  DONE";
                } else if (progress && progress->goal > 0) {
                    line += "  " + std::to_string(std::min(progress->done, progress->goal)) + " / " +
                            std::to_string(progress->goal) + (progress->unit.empty() ? "" : " " + progress->unit);
                } else {
                    line += "  TO DO";
                }
                out.push_back(line);
                listed.insert(id);
            };
            for (const Title& t : kAchievements) row(t.id);
            for (const std::string& id : unlocked)
                if (!listed.count(id)) row(id);
        } else if (open == Kind::Leaderboard) {
            out.push_back("BEST RUNS");
            const std::string id = openLeaderboard.empty() ? services::LEADERBOARD_MILES : openLeaderboard;
            auto it = best.find(id);
            if (it == best.end() || it->second.empty()) {
                out.push_back("NO RUN ON THE BOARD YET: RUN 100 MILES");
            } else {
                int rank = 1;
                for (const Run& run : it->second) {
                    std::string line = std::to_string(rank++) + ".  " + std::to_string(run.score) + " MILES";
                    if (!run.day.empty()) line += "  " + shownDay(run.day);
                    out.push_back(line);
                }
            }
        }
        return out;
    }

    // A label of the game's font, kept for the next frames; null without the font (the pixel
    // font stands in).
    engine::Node* label(const std::string& text, int size, engine::Color4B colour) {
        engine::Node* kept = art.label(text, size);
        if (auto* l = dynamic_cast<engine::Label*>(kept)) l->setTextColor(colour);
        return kept;
    }
    engine::Node* picture(const std::string& file) { return art.picture(file); }

    // In the game's own look: the result screen's jungle, its dark board with the gold edge,
    // its font and its close button.
    void drawScreen(engine::Canvas& canvas, const engine::Rect& v) {
        using namespace services::detail;
        const engine::Color4B board{59, 36, 20, 255}, gold{224, 179, 73, 255}, cream{255, 243, 214, 255},
            done{150, 220, 120, 255};
        fillRect(canvas, v, {40, 60, 40, 255});
        if (engine::Node* backdrop = picture("resultbg.png")) {
            backdrop->setPosition(v.getMidX(), v.getMidY());
            backdrop->setScale(std::max(v.size.width / 1280, v.size.height / 720));
            backdrop->visit(canvas, engine::Affine{});
        }
        const engine::Rect panel{v.getMidX() - 520, v.getMidY() - 320, 1040, 640};
        fillRect(canvas, panel, board);
        strokeRect(canvas, panel, 6, gold);
        const std::vector<std::string> rows = lines();
        float y = panel.getMaxY() - 70;
        for (size_t i = 0; i < rows.size(); ++i) {
            const bool title = i == 0;
            const int size = title ? 56 : 30;
            const engine::Color4B colour = title ? gold : rows[i].find("DONE") != std::string::npos ? done : cream;
            // A row's last part (a progress, a day) stands right, in a column of its own.
            const size_t split = title ? std::string::npos : rows[i].rfind("  ");
            const std::string left = rows[i].substr(0, split);
            const std::string right = split == std::string::npos ? std::string() : rows[i].substr(split + 2);
            engine::Node* l = label(left, size, colour);
            engine::Node* r = right.empty() ? nullptr : label(right, size, colour);
            if (l && (r || right.empty())) {
                l->setAnchorPoint({title ? 0.5f : 0.0f, 0.5f});
                l->setPosition(title ? panel.getMidX() : panel.getMinX() + 60, y);
                l->visit(canvas, engine::Affine{});
                if (r) {
                    r->setAnchorPoint({1.0f, 0.5f});
                    r->setPosition(panel.getMaxX() - 60, y);
                    r->visit(canvas, engine::Affine{});
                }
            } else {
                drawText(canvas, rows[i], {panel.getMinX() + 60, y}, title ? 6 : 4, colour);
            }
            y -= title ? 96 : 64;
        }
        const engine::Rect c = closeBox(v);
        if (engine::Node* cross = picture("cross_button.png")) {
            cross->setPosition(c.getMidX(), c.getMidY());
            cross->visit(canvas, engine::Affine{});
        } else {
            fillRect(canvas, c, {200, 60, 60, 255});
            drawTextCentred(canvas, "X", {c.getMidX(), c.getMidY()}, 7, cream);
        }
    }

    bool touch(engine::Vec2 point, const engine::Rect& v) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (open == Kind::None) return false;
            if (!closeBox(v).containsPoint(point)) return true;
        }
        if (!close()) return false;
        detail::playCloseClick();
        return true;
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

void setAchievementProgress(std::function<std::optional<AchievementProgress>(const std::string& id)> source) {
    std::lock_guard<std::mutex> lock(gameHooksMutex);
    progressSource() = std::move(source);
}

void detail::playCloseClick() {
    std::function<void()> click;
    {
        std::lock_guard<std::mutex> lock(gameHooksMutex);
        click = closeClickHook();
    }
    if (click) click();
}

void setCloseClick(std::function<void()> click) {
    std::lock_guard<std::mutex> lock(gameHooksMutex);
    closeClickHook() = std::move(click);
}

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
        if (!screen_->addScore(leaderboardId, score, today())) return;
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
    std::vector<uint64_t> scores;
    auto it = screen_->best.find(leaderboardId);
    if (it != screen_->best.end())
        for (const Screen::Run& run : it->second) scores.push_back(run.score);
    return scores;
}

std::vector<std::string> LocalBackend::screenLines() const {
    std::lock_guard<std::mutex> lock(screen_->mutex);
    return screen_->lines();
}

std::string LocalBackend::filePath() const {
    return screen_->file.string();
}

}  // namespace gpg
