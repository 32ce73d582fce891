/*
 * Drives the shared AudioEngine singleton through two backends: the silent one it falls back to,
 * and a recording one whose call list is then checked entry by entry. The engine outlives both
 * tests, so each one begins by installing the backend it needs. The second test gives the engine a
 * null backend again at its end, which drops the recorder.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(AudioTest, TheEngineStartsSilentAndNeverWithoutABackend) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setBackend(nullptr);
    ASSERT_NE(dynamic_cast<SilentAudio*>(audio->backend()), nullptr);
    EXPECT_EQ(audio->playEffect("sound/fall.mp3"), 0u);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("sound/Jungle_theme.mp3", true);
    // The silent backend plays nothing but still keeps the music state, so game code that asks
    // whether music is on gets a consistent answer.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST(AudioTest, RecordingBackendKeepsEveryCallInOrder) {
    AudioEngine* audio = AudioEngine::getInstance();
    auto owned = std::make_unique<RecordingAudio>();
    // The raw pointer is taken before ownership moves into the engine. It may be used only while
    // that backend stays installed, so every read of rec comes before the last setBackend.
    RecordingAudio* rec = owned.get();
    audio->setBackend(std::move(owned));
    unsigned a = audio->playEffect("sound/jumponrabbit.mp3");
    unsigned b = audio->playEffect("sound/berry_collect.mp3", true, 1.5f, -0.5f, 0.25f);
    EXPECT_NE(a, b);
    audio->stopEffect(b);
    audio->playBackgroundMusic("sound/Jungle_theme.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setBackgroundMusicVolume(0.5f);
    audio->pauseAll();
    audio->resumeAll();
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    const auto& calls = rec->calls();
    // The playing queries above leave no entry; just the eight commands do.
    ASSERT_EQ(calls.size(), 8u);
    const char* ops[] = {"playEffect",  "playEffect", "stopEffect", "playMusic",
                         "musicVolume", "pauseAll",   "resumeAll",  "stopMusic"};
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].op, ops[i]) << i;
    EXPECT_EQ(calls[0].file, "sound/jumponrabbit.mp3");
    EXPECT_FALSE(calls[0].loop);
    EXPECT_FLOAT_EQ(calls[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(calls[0].gain, 1.0f);
    EXPECT_TRUE(calls[1].loop);
    EXPECT_FLOAT_EQ(calls[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(calls[1].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[1].gain, 0.25f);
    // A stop has no file name, so the recorder puts the effect's id, as text, in the file field.
    EXPECT_EQ(calls[2].file, std::to_string(b));
    EXPECT_TRUE(calls[3].loop);
    EXPECT_FLOAT_EQ(calls[4].gain, 0.5f);
    EXPECT_TRUE(calls[7].release);
    EXPECT_EQ(rec->count("playEffect"), 2);
    rec->clear();
    EXPECT_TRUE(rec->calls().empty());
    audio->setBackend(nullptr);
}

}  // namespace
