/*
 * Tests AudioPlayer against FakePortAudio, and renderPlayback, which fills one output buffer from
 * a sample vector and a position kept between calls. The fake records how the stream was opened
 * and how often it was opened, started, aborted and closed. pull asks the stream for a number of
 * frames and returns the samples and the callback result. Each test resets the fake first so its
 * counters do not carry over.
 */
#include "audio/AudioPlayer.h"

#include "support/FakePortAudio.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vesk {
namespace {

using test::FakePortAudio;

// Samples 1, 2, 3 and so on, so each output value shows which sample it came from.
std::vector<int16_t> ramp(size_t count) {
    std::vector<int16_t> samples(count);
    std::iota(samples.begin(), samples.end(), int16_t{1});
    return samples;
}

// Five samples through a buffer of three: the first call still has more to play and returns true;
// the second copies 4 and 5, pads with zero and returns false; later calls give only silence.
TEST(RenderPlayback, OnceThenSilence) {
    const auto samples = ramp(5);
    size_t position = 0;
    std::vector<int16_t> out(3);
    EXPECT_TRUE(renderPlayback(samples, position, false, out));
    EXPECT_EQ(out, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_FALSE(renderPlayback(samples, position, false, out));
    EXPECT_EQ(out, (std::vector<int16_t>{4, 5, 0}));
    EXPECT_FALSE(renderPlayback(samples, position, false, out));
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0}));
}

// Four samples into a buffer of four finish in the first call, so it already returns false instead
// of asking for one more silent buffer.
TEST(RenderPlayback, EndingExactlyAtABufferBoundaryIsTheEnd) {
    const auto samples = ramp(4);
    size_t position = 0;
    std::vector<int16_t> out(4);
    EXPECT_FALSE(renderPlayback(samples, position, false, out));
    EXPECT_EQ(out, samples);
}

// Three looped samples in a buffer of seven wrap twice inside one buffer; the second call starts
// at sample 2 because the position was left at 7 mod 3, which is 1.
TEST(RenderPlayback, LoopWrapsAcrossAndWithinBuffers) {
    const auto samples = ramp(3);
    size_t position = 0;
    std::vector<int16_t> out(7);
    EXPECT_TRUE(renderPlayback(samples, position, true, out));
    EXPECT_EQ(out, (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_TRUE(renderPlayback(samples, position, true, out));
    EXPECT_EQ(out, (std::vector<int16_t>{2, 3, 1, 2, 3, 1, 2}));
}

// With no samples, looping cannot advance, so the buffer is overwritten with zeros and true is
// returned instead of spinning; played once, it returns false.
TEST(RenderPlayback, EmptyBufferGivesSilenceWithoutSpinning) {
    size_t position = 0;
    std::vector<int16_t> out(4, 99);
    EXPECT_TRUE(renderPlayback({}, position, true, out));
    EXPECT_EQ(out, (std::vector<int16_t>(4, 0)));
    EXPECT_FALSE(renderPlayback({}, position, false, out));
}

class AudioPlayerTest : public ::testing::Test {
protected:
    // pa is declared before api, so the fake is reset before its function table is taken.
    FakePortAudio& pa = FakePortAudio::reset();
    PortAudioApi api = FakePortAudio::api();
    test::ScriptedInteraction interaction;
};

// The stream opens mono, 16-bit, at 22050 Hz; the pull that reaches the end returns paComplete,
// and playing turns false without a stop.
TEST_F(AudioPlayerTest, OpensMono16Bit22050AndPlaysOnce) {
    AudioPlayer player(api);
    ASSERT_TRUE(player.play(ramp(5), false, interaction));
    EXPECT_TRUE(interaction.messages.empty());
    EXPECT_EQ(pa.channels, 1);
    EXPECT_EQ(pa.sampleFormat, paInt16);
    EXPECT_EQ(pa.sampleRate, 22050.0);
    EXPECT_TRUE(player.playing());

    auto first = pa.pull(3);
    EXPECT_EQ(first.result, paContinue);
    auto last = pa.pull(3);
    EXPECT_EQ(last.result, paComplete);
    EXPECT_EQ(last.samples, (std::vector<int16_t>{4, 5, 0}));
    EXPECT_FALSE(player.playing());
}

// 50 pulls of 7 frames over 4 looped samples never complete; stop then aborts the stream once and
// closes it.
TEST_F(AudioPlayerTest, LoopPlaysUntilStopped) {
    AudioPlayer player(api);
    ASSERT_TRUE(player.play(ramp(4), true, interaction));
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(pa.pull(7).result, paContinue);
    EXPECT_TRUE(player.playing());
    player.stop();
    EXPECT_FALSE(player.playing());
    EXPECT_FALSE(pa.streamOpen);
    EXPECT_EQ(pa.abortCalls, 1);
}

// A second play closes the first stream before opening its own; leaving the scope closes the
// second one.
TEST_F(AudioPlayerTest, PlayingAgainReplacesTheStreamAndDestructionClosesIt) {
    {
        AudioPlayer player(api);
        ASSERT_TRUE(player.play(ramp(4), true, interaction));
        ASSERT_TRUE(player.play(ramp(2), false, interaction));
        EXPECT_EQ(pa.openCalls, 2);
        EXPECT_EQ(pa.closeCalls, 1);
        EXPECT_EQ(pa.pull(2).samples, (std::vector<int16_t>{1, 2}));
    }
    EXPECT_FALSE(pa.streamOpen);
    EXPECT_EQ(pa.closeCalls, 2);
}

// Each case makes one step of opening fail through a pointer to the fake's result member, and
// expects one error message made of that step's prefix and the error text, with no stream left
// open.
TEST_F(AudioPlayerTest, DeviceErrorsAreShownAndLeaveNothingOpen) {
    const struct {
        PaError FakePortAudio::*step;
        PaError error;
        const char* text;
    } cases[] = {
        {&FakePortAudio::openResult, paInvalidDevice,
         "Chyba při otevření zvukového zařízení: Invalid device"},
        {&FakePortAudio::finishedCallbackResult, paInternalError,
         "Finish set error: Internal PortAudio error"},
        {&FakePortAudio::startResult, paDeviceUnavailable, "Start stream error: Device unavailable"},
    };
    for (const auto& c : cases) {
        FakePortAudio& fake = FakePortAudio::reset();
        fake.*c.step = c.error;
        test::ScriptedInteraction ui;
        AudioPlayer player(api);
        EXPECT_FALSE(player.play(ramp(4), true, ui)) << c.text;
        EXPECT_FALSE(player.playing()) << c.text;
        EXPECT_FALSE(fake.streamOpen) << c.text;
        ASSERT_EQ(ui.messages.size(), 1u) << c.text;
        EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.text));
        player.stop(); // nothing to stop: must not touch the fake's stream
        EXPECT_EQ(fake.abortCalls, 0) << c.text;
    }
}

} // namespace
} // namespace vesk
