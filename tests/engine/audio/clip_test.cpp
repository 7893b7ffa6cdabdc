// Decoding clips: the WAV reader's formats and faults, OGG files, broken and oversized files
// that play as silence, and folders of sounds where a bad file is named.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes the lowest byte first, the order RIFF files use, whatever the host's own order is: 16
// becomes 10 00 00 00 in hex.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Reads exactly four characters and leaves out the terminating zero, so a shorter name must be
// padded with spaces, as in "fmt ".
void putTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

// A WAV file with the given format and raw sample bytes; `extra` chunks come before "data".
std::vector<uint8_t> wav(uint16_t format, int channels, uint32_t rate, int bits,
                         const std::vector<uint8_t>& data, bool withExtraChunk = false) {
  std::vector<uint8_t> b;
  putTag(b, "RIFF");
  put32(b, 0);  // readers must not rely on the outer size
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, format);
  put16(b, uint16_t(channels));
  put32(b, rate);
  // Bytes per second, then bytes per frame: 24-bit stereo at 44100 has 6-byte frames and 264600
  // bytes a second. The division drops fractions, so 12-bit mono gives 1 byte and 4-bit mono gives
  // 0.
  put32(b, rate * uint32_t(channels * bits / 8));
  put16(b, uint16_t(channels * bits / 8));
  put16(b, uint16_t(bits));
  if (withExtraChunk) {
    // The size field says 3 although 4 bytes follow. A reader that skips only 3 lands on the
    // padding zero and never finds "data".
    putTag(b, "LIST");
    put32(b, 3);  // odd: padded to 4
    b.insert(b.end(), {'a', 'b', 'c', 0});
  }
  putTag(b, "data");
  put32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Copies each float's bytes in the host's order, so the result is valid WAV data only on a
// little-endian machine.
std::vector<uint8_t> floatBytes(std::initializer_list<float> values) {
  std::vector<uint8_t> out;
  for (float f : values) {
    uint8_t raw[4];
    std::memcpy(raw, &f, 4);
    out.insert(out.end(), raw, raw + 4);
  }
  return out;
}

TEST(AudioClipWav, ReadsEverySampleFormatInto16Bits) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int channels;
    std::vector<int16_t> samples;
  };
  // Expected values follow from scaling to 16 bits. For 8-bit, 128 is the zero level, so 255 gives
  // 127 * 256 and 0 gives -128 * 256. For 24-bit, the lowest byte is dropped: 00 34 12 becomes
  // 0x1234. For float, -2 is clipped to -1 and becomes -32767, while 0.5 * 32767 = 16383.5 rounds
  // to 16384.
  const std::vector<Case> cases = {
      {"16-bit mono", wav(1, 1, 22050, 16, {0x01, 0x00, 0xFF, 0x7F}), 1, {1, 32767}},
      {"8-bit unsigned", wav(1, 1, 8000, 8, {128, 255, 0}), 1, {0, 127 << 8, -32768}},
      {"24-bit stereo",
       wav(1, 2, 44100, 24, {0x00, 0x34, 0x12, 0x00, 0x00, 0x80}),
       2,
       {0x1234, -32768}},
      {"float, clipped", wav(3, 1, 48000, 32, floatBytes({0.5f, -2.0f})), 1, {16384, -32767}},
      {"chunk before data", wav(1, 1, 22050, 16, {0x02, 0x00}, true), 1, {2}},
      {"odd trailing byte dropped", wav(1, 1, 22050, 16, {0x02, 0x00, 0x09}), 1, {2}},
  };
  for (const Case& c : cases) {
    std::string error;
    ClipPtr clip = decodeClip("x", c.file, &error);
    ASSERT_TRUE(clip) << c.what << ": " << error;
    EXPECT_EQ(clip->channels(), c.channels) << c.what;
    EXPECT_EQ(clip->samples(), c.samples) << c.what;
    // A frame holds one sample per channel, so the two samples of the stereo case are a single
    // frame.
    EXPECT_EQ(clip->frames(), int64_t(c.samples.size()) / c.channels) << c.what;
  }
}

TEST(AudioClipWav, RefusesWhatItCannotRead) {
  std::vector<uint8_t> noFmt = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  std::vector<uint8_t> truncatedHeader = wav(1, 1, 22050, 16, {1, 0});
  // 20 bytes are the 12-byte outer header plus the tag and size of "fmt ". The size promises 16
  // bytes that are no longer there, and that must read as a missing chunk.
  truncatedHeader.resize(20);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* error;
  };
  // Some cases are also short of data: a six-channel 16-bit frame needs 12 bytes and gets 2. The
  // expected text makes sure the header fault is what gets reported. The broken Ogg case keeps its
  // "OggS" tag, so it must be recognised as Ogg before it fails.
  const std::vector<Case> cases = {
      {"no fmt", noFmt, "no 'fmt ' chunk"},
      {"cut inside fmt", truncatedHeader, "no 'fmt ' chunk"},
      {"compressed", wav(2, 1, 22050, 4, {1, 2}), "not PCM or float"},
      {"six channels", wav(1, 6, 22050, 16, {1, 2}), "6 channels"},
      {"12 bits", wav(1, 1, 22050, 12, {1, 2}), "12 bits"},
      {"rate 0", wav(1, 1, 0, 16, {1, 2}), "sample rate 0"},
      {"no samples", wav(1, 1, 22050, 16, {}), "no samples"},
      {"not a sound", {'h', 'e', 'l', 'l', 'o'}, "neither Ogg Vorbis nor WAV"},
      {"broken ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 1, 2, 3}, "broken Ogg Vorbis"},
  };
  for (const Case& c : cases) {
    std::string error;
    // decodeClip answers a fault with null and a reason, unlike loadClip, which returns a silent
    // clip in its place.
    EXPECT_FALSE(decodeClip("x", c.file, &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST(AudioClipOgg, DecodesAShippedSound) {
  const fs::path file =
      fs::path(PETSHOP_SOURCE_DIR) / "assets/Resources/Sounds/NonLanguage/Button - Click.ogg";
  ClipPtr clip = loadClip(file);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "Button - Click");
  EXPECT_GT(clip->frames(), 0);
  EXPECT_GT(clip->length(), 0.01);
  EXPECT_LT(clip->length(), 1.0);
}

const fs::path kSounds = fs::path(PETSHOP_SOURCE_DIR) / "assets/Resources/Sounds";

// A file that cannot be opened gives an empty vector and no error, so a caller that depends on the
// content has to check for that.
std::vector<uint8_t> readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before a caller loads the file again.
void writeFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(AudioClipOgg, ShippedSoundsKeepTheirLength) {
  struct Case {
    const char* file;
    int64_t frames;
  };
  // At 22050 frames a second these are exact lengths: 1764 frames are 0.08 s, 9261 are 0.42 s and
  // 2910600 are 132 s.
  const Case cases[] = {
      {"NonLanguage/Button - Click.ogg", 1764},    {"NonLanguage/Coin.ogg", 9261},
      {"NonLanguage/Jingle.ogg", 70560},           {"NonLanguage/Music.ogg", 2910600},
      {"MultiLanguage/German/Welcome.ogg", 45903},
  };
  for (const Case& c : cases) {
    ClipPtr clip = loadClip(kSounds / c.file);
    ASSERT_TRUE(clip) << c.file;
    EXPECT_EQ(clip->frames(), c.frames) << c.file;
    EXPECT_EQ(clip->sampleRate(), 22050) << c.file;
    EXPECT_EQ(clip->channels(), 1) << c.file;
    // A failed load still returns a clip, but one of zeros, so the null check above cannot catch
    // it. A sample other than zero shows that real sound was decoded.
    EXPECT_TRUE(std::any_of(clip->samples().begin(), clip->samples().end(), [](int16_t v) {
      return v != 0;
    })) << c.file;
  }
}

TEST(AudioClipOgg, AFileCutInTheAudioKeepsWhatCameBefore) {
  std::vector<uint8_t> music = readFile(kSounds / "NonLanguage/Music.ogg");
  // Half the bytes need not hold half the frames, since the compression varies along the file. The
  // bounds below therefore only ask for a good part of the music, but not all of it.
  music.resize(music.size() / 2);
  std::string error;
  ClipPtr clip = decodeClip("Music", music, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_GT(clip->frames(), 1000000);
  EXPECT_LT(clip->frames(), 2910600);
}

// What is heard of the shipped sounds: every one is loud enough and dies away (no effect is
// cut off at full level), and the music runs two minutes before it repeats, with no jump
// where its end meets its start.
TEST(AudioClipOgg, ShippedSoundsAreHeardAndTheMusicLoopsLong) {
  const auto clips = loadClipFolder(kSounds / "NonLanguage");
  for (const char* name : {"Button - Click", "Coin", "Tame", "Purchase", "Jingle", "Music"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(clips.count(name));
    const std::vector<int16_t>& s = clips.at(name)->samples();
    ASSERT_GT(s.size(), 1000u);
    // Loudness in tenths of the clip.
    double tenth[10] = {};
    // Adds each sample's square to its slice. As i stays below the size, the index runs from 0 to
    // 9: with 1764 samples, sample 176 still falls in slice 0 and 177 starts slice 1.
    for (size_t i = 0; i < s.size(); ++i) tenth[i * 10 / s.size()] += double(s[i]) * s[i];
    // Turns each sum into a root mean square, where 1.0 is full scale. The size check above keeps
    // the whole-number divisor from being zero.
    for (double& t : tenth) t = std::sqrt(t / double(s.size() / 10)) / 32768.0;
    const double loudest = *std::max_element(std::begin(tenth), std::end(tenth));
    EXPECT_GT(loudest, 0.05) << "too quiet";
    if (std::string(name) != "Music") {
      EXPECT_LT(tenth[9], loudest / 4) << "does not die away";
    }
  }
  const AudioClip& music = *clips.at("Music");
  EXPECT_GE(music.length(), 120.0);
  const std::vector<int16_t>& s = music.samples();
  // The largest step between neighbouring samples measures how fast the music itself moves. The
  // step from the last sample back to the first must stay under a quarter of it, or the seam could
  // be heard as a click. The differences are taken as int, so they cannot overflow 16 bits.
  int largestStep = 0;
  for (size_t i = 1; i < s.size(); ++i)
    largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
  EXPECT_LT(std::abs(s.front() - s.back()), largestStep / 4) << "the loop jumps at its seam";
}

// A file that cannot be decoded is one error line naming it, and a silent clip of its name.
TEST(AudioClipFiles, BrokenFilesPlayAsSilence) {
  const fs::path dir = fs::temp_directory_path() / ("petshop-broken-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::vector<uint8_t> coin = readFile(kSounds / "NonLanguage/Coin.ogg");
  ASSERT_FALSE(coin.empty());
  // Keeps the Ogg tag so that the decoder is chosen and then fails. The bytes after it come from a
  // formula, so each run tests the same file.
  std::vector<uint8_t> garbage = {'O', 'g', 'g', 'S'};
  for (int i = 0; i < 3000; ++i) garbage.push_back(uint8_t(i * 7919 >> 3));
  std::vector<uint8_t> chained = coin;
  const std::vector<uint8_t> tame = readFile(kSounds / "NonLanguage/Tame.ogg");
  chained.insert(chained.end(), tame.begin(), tame.end());
  std::vector<uint8_t> scrambledHeaders = coin;
  // Changes every third byte from 40 up to 400 and leaves the tag at the start alone, so the file
  // is still taken for Ogg.
  for (size_t i = 40; i < 400; i += 3) scrambledHeaders[i] ^= 0x5A;

  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* why;
    // Filled in when a case is built, so cases without limits of their own get those in force
    // before the loop changes them.
    ClipLimits limits = clipLimits();
  };
  auto limits = [](double maxSeconds, size_t maxFileBytes) {
    ClipLimits l;
    l.maxSeconds = maxSeconds;
    l.maxFileBytes = maxFileBytes;
    return l;
  };
  // Each limit case leaves the other limit wide enough not to interfere. Nine 8-bit mono samples
  // at 8000 Hz last 1.125 ms, just over the 1 ms allowed.
  const Case cases[] = {
      {"CutInHeaders.ogg", {coin.begin(), coin.begin() + 200}, "broken Ogg Vorbis"},
      {"Garbage.ogg", garbage, "broken Ogg Vorbis"},
      {"Chained.ogg", chained, "more than one stream"},
      {"Scrambled.ogg", scrambledHeaders, "broken Ogg Vorbis"},
      {"TooLong.ogg", coin, "longer than the 0.1 s", limits(0.1, 1 << 20)},
      {"TooBig.ogg", coin, "larger than the 1000 bytes", limits(600, 1000)},
      {"TooLong.wav", wav(1, 1, 8000, 8, std::vector<uint8_t>(9, 128)), "longer than the 0.001 s",
       limits(0.001, 1 << 20)},
      {"Empty.wav", {}, "neither Ogg Vorbis nor WAV"},
  };
  const ClipLimits saved = clipLimits();
  for (const Case& c : cases) {
    writeFile(dir / c.file, c.bytes);
    clipLimits() = c.limits;
    LogCapture log;
    ClipPtr clip = loadClip(dir / c.file);
    // The limits are shared by all loading, so they are put back before the first assertion, which
    // would leave the test at once if it failed.
    clipLimits() = saved;
    ASSERT_TRUE(clip) << c.file;
    EXPECT_EQ(clip->name(), fs::path(c.file).stem().string());
    EXPECT_GT(clip->frames(), 0) << c.file;
    EXPECT_TRUE(std::all_of(clip->samples().begin(), clip->samples().end(), [](int16_t v) {
      return v == 0;
    })) << c.file;
    // The capture is made anew for each case, so the count covers this one load.
    EXPECT_EQ(log.count(LogLevel::Error), 1u) << c.file;
    EXPECT_EQ(log.count(LogLevel::Warning), 0u) << c.file;
    EXPECT_TRUE(log.contains(LogLevel::Error, c.file)) << c.file;
    EXPECT_TRUE(log.contains(LogLevel::Error, c.why))
        << c.file << ": " << log.messages(LogLevel::Error)[0];
  }
  fs::remove_all(dir);
}

TEST(AudioClipFolder, LoadsByStemAndNamesTheFilesItSkips) {
  const fs::path dir = fs::temp_directory_path() / ("petshop-clips-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  write("Coin.wav", wav(1, 1, 22050, 16, {1, 0, 2, 0}));
  write("Broken.ogg", {'O', 'g', 'g', 'S', 1, 2, 3});
  write("Notes.txt", {'h', 'i'});
  write("Coin.ogg", {'O', 'g', 'g', 'S'});  // same stem, broken: the good one still loads

  LogCapture log;
  const auto clips = loadClipFolder(dir);
  // The folder goes before the assertions, so a failing one leaves nothing behind. The clips are
  // already decoded in memory and do not need the files.
  fs::remove_all(dir);
  // Four files give two clips: both Coin files share one stem, and the text file is passed over
  // without an error line.
  ASSERT_EQ(clips.size(), 2u);
  ASSERT_TRUE(clips.count("Coin"));
  EXPECT_EQ(clips.at("Coin")->frames(), 2);
  ASSERT_TRUE(clips.count("Broken"));  // silence stands in for it
  EXPECT_EQ(clips.at("Broken")->name(), "Broken");
  EXPECT_TRUE(log.contains(LogLevel::Error, "Broken.ogg"));
  EXPECT_FALSE(log.contains(LogLevel::Error, "Notes.txt"));
  EXPECT_TRUE(loadClipFolder(dir / "missing").empty());
}

}  // namespace
}  // namespace engine
