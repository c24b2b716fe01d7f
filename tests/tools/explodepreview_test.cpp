// explode-layers --preview run as a user runs it: the demo's page checked
// from its SVGs against the tool's MusicXML output, the page in a headless
// browser, a batch's index, and the cases where no page or no engraving can
// be made.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "musicxml/reading/mxreader.h"
#include "tests/musicxml/corpus.h"
#include "tests/support/tempfolder.h"
#include "tests/tools/toolrun.h"

namespace {

using nlohmann::json;
using testsupport::ReadWholeFile;
using testsupport::RunProgram;
using testsupport::RunTool;
using testsupport::TempFolder;
using testsupport::ToolRun;

// Answers the text between the first `open` at or after `from` and the `close` after it, or "".
std::string Between(const std::string& text, const std::string& open, const std::string& close, std::size_t from = 0) {
  // The piece returned keeps `open` at its start but stops short of `close`. For example,
  // Between("a<b>x</b>", "<b>", "</b>") is "<b>x". If either marker is missing, the result is "".
  const std::size_t start = text.find(open, from);
  if (start == std::string::npos) return std::string();
  const std::size_t end = text.find(close, start + open.size());
  return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

// Answers every piece of the text from an `open` to the `close` after it, one after the other.
std::string AllBetween(const std::string& text, const std::string& open, const std::string& close) {
  std::string pieces;
  // Each search resumes just past the previous `open`. If a second `open` comes before the first
  // `close`, the two pieces overlap.
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + open.size()))
    pieces += Between(text, open, close, at);
  return pieces;
}

// Answers the section of the page that shows the staff at a slot, or "".
std::string StaffSection(const std::string& page, std::int32_t slot) {
  // The opening tag must match exactly, attributes in this order. The section ends at the first
  // "</section>" after it.
  return Between(page, "<section class=\"staff\" data-slot=\"" + std::to_string(slot) + "\">", "</section>");
}

// Answers, per colour, the notes an engraving draws in it.
std::map<std::string, std::int32_t> NotesByColour(const std::string& svg) {
  std::map<std::string, std::int32_t> notes;
  // Only elements whose class is exactly "note" with color written right after it are counted.
  // Colours are keyed as spelled, so case matters.
  const std::regex note("class=\"note\" color=\"(#[0-9A-Fa-f]{6})\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), note); it != std::sregex_iterator(); ++it)
    ++notes[(*it)[1]];
  return notes;
}

// Answers the legend of the page: the colour of each layer.
std::map<std::int32_t, std::string> LegendColours(const std::string& page) {
  std::map<std::int32_t, std::string> colours;
  // Layer numbers are a single digit. A layer listed twice keeps the later colour.
  const std::regex entry("data-layer=\"([0-9])\" data-colour=\"(#[0-9A-Fa-f]{6})\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), entry); it != std::sregex_iterator(); ++it)
    colours[std::stoi((*it)[1])] = (*it)[2];
  return colours;
}

// Answers, per layer, the pitched notes of one staff of a part in a MusicXML file.
std::map<std::int32_t, std::int32_t> NotesByLayer(const std::string& path, const std::string& partId,
                                                  std::int32_t staff) {
  // A failed read is reported without stopping the test and leaves the map empty, so later
  // comparisons fail visibly.
  musicxml::MxScore score;
  const musicxml::MxResult read = musicxml::MxReader::ReadFile(path, &score);
  EXPECT_TRUE(bool(read)) << read.Message();
  std::map<std::int32_t, std::int32_t> notes;
  for (const musicxml::MxPart& part : score.parts) {
    if (part.id != partId) continue;
    for (const musicxml::MxMeasure& measure : part.measures)
      for (const musicxml::MxEvent& event : measure.events)
        if (event.staff == staff && !event.rest) notes[event.layer] += std::int32_t(event.notes.size());
  }
  return notes;
}

std::int32_t Total(const std::map<std::string, std::int32_t>& counts) {
  std::int32_t total = 0;
  for (const auto& count : counts) total += count.second;
  return total;
}

// The JSON report's "staff" is used as the page's slot. Changed staves need a section with before
// and after engravings; unchanged ones need none.
TEST(ExplodePreview, DemoPageShowsEveryChangedStaffBeforeAndAfterInTheLayersColours) {
  TempFolder folder;
  const ToolRun run = RunTool({"--demo", "-o", folder.File("out.musicxml"), "--report", folder.File("report.json"),
                               "--preview", folder.File("demo.html")});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string page = folder.Read("demo.html");
  EXPECT_EQ(page.find("<script"), std::string::npos) << "the page is to be self-contained";
  EXPECT_EQ(page.find("http://www.w3.org/1999/xhtml\" src"), std::string::npos);
  // The demo uses four layers, so four legend colours are expected. The checks below index the
  // legend by layer number.
  const std::map<std::int32_t, std::string> legend = LegendColours(page);
  ASSERT_EQ(legend.size(), 4u);

  const json report = json::parse(folder.Read("report.json"));
  std::int32_t changed = 0;
  for (const json& staff : report["files"][0]["staves"]) {
    const std::int32_t slot = staff["staff"];
    const std::string section = StaffSection(page, slot);
    if (!staff["changed"].get<bool>()) {
      EXPECT_TRUE(section.empty()) << "staff " << slot << " was left alone";
      continue;
    }
    ++changed;
    ASSERT_FALSE(section.empty()) << "staff " << slot << " changed but is not shown";
    const std::string before = AllBetween(section, "<figure class=\"before\">", "</figure>");
    const std::string after = AllBetween(section, "<figure class=\"after\">", "</figure>");
    ASSERT_NE(before.find("<svg"), std::string::npos) << "staff " << slot;
    ASSERT_NE(after.find("<svg"), std::string::npos) << "staff " << slot;

    // After: the notes of each layer in the output, drawn in that layer's colour and no other.
    const std::map<std::int32_t, std::int32_t> layers =
        NotesByLayer(folder.File("out.musicxml"), staff["part"], staff["staffInPart"]);
    std::map<std::string, std::int32_t> expected;
    // If the output uses a layer the legend lacks, legend.at throws std::out_of_range, and gtest
    // reports that as a failure of this test.
    for (const auto& layer : layers) expected[legend.at(layer.first)] = layer.second;
    EXPECT_EQ(NotesByColour(after), expected) << "staff " << slot;
    EXPECT_GE(layers.size(), 2u) << "staff " << slot;
    // Before: the demo's changed staves hold their chords in layer 1 only, the same notes.
    const std::map<std::string, std::int32_t> beforeNotes = NotesByColour(before);
    // Before the run, every note is drawn in layer 1's colour. The totals must match, so exploding
    // moved notes between layers without adding or losing any.
    EXPECT_EQ(beforeNotes.size(), 1u) << "staff " << slot;
    EXPECT_EQ(beforeNotes.count(legend.at(1)), 1u) << "staff " << slot;
    EXPECT_EQ(Total(beforeNotes), Total(expected)) << "staff " << slot;
  }
  // Exactly two demo staves are expected to change; the others appear only in the left-alone list.
  EXPECT_EQ(changed, 2);
  // The staves left alone are listed with their reason.
  EXPECT_NE(page.find("<h2>Staves left alone</h2>"), std::string::npos);
  EXPECT_NE(page.find("left alone: layer 2 holds music"), std::string::npos);
  EXPECT_NE(page.find("left alone: a chord of more than four notes"), std::string::npos);
}

// A PNG picture decoded to 8-bit RGB(A) rows, enough for the browser's screenshots.
struct Picture {
  // pixels holds height rows of width * channels bytes each, with channels either 3 or 4.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;
  std::vector<std::uint8_t> pixels;  // rows without filter bytes
};

// The four bytes starting at `at` are read most significant first. The caller keeps at + 3 inside
// the string.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// Of left (a), up (b) and upper-left (c), this returns the one closest to a + b - c, with ties
// going to a, then b. For example, a = 10, b = 20, c = 15 give p = 15, distances 5, 5 and 0, so c
// is chosen.
std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return std::uint8_t(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

bool DecodePng(const std::string& bytes, Picture* picture) {
  // After the 8-byte signature, each chunk is a 4-byte length, a 4-byte type, the data and a
  // 4-byte trailer, so the next chunk starts 12 + length further on.
  if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  std::string compressed;
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::uint32_t length = BigEndian(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size()) return false;
    if (type == "IHDR") {
      picture->width = BigEndian(bytes, at + 8);
      picture->height = BigEndian(bytes, at + 12);
      const int depth = bytes[at + 16], colourType = bytes[at + 17];
      // Only 8-bit colour type 2 (RGB) or 6 (RGBA) is accepted, which is what the screenshots
      // produce.
      if (depth != 8 || (colourType != 2 && colourType != 6)) return false;
      picture->channels = colourType == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      // The image data may be split over several IDAT chunks, and zlib needs them joined in order.
      compressed += bytes.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const std::size_t stride = std::size_t(picture->width) * picture->channels;
  // Every row is stored as one filter byte followed by its pixels. A 1000-pixel RGBA row is 4001
  // bytes, so the inflated size is known in advance and must come out exact.
  std::vector<std::uint8_t> raw((stride + 1) * picture->height);
  uLongf rawSize = uLongf(raw.size());
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), uLong(compressed.size())) !=
          Z_OK ||
      rawSize != raw.size())
    return false;
  picture->pixels.assign(stride * picture->height, 0);
  // Rows are unfiltered top to bottom into pixels, so the row above is already decoded when it
  // serves as a predictor.
  for (std::size_t y = 0; y < picture->height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* out = &picture->pixels[y * stride];
    const std::uint8_t* up = y > 0 ? &picture->pixels[(y - 1) * stride] : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      // The left neighbour is the same channel one pixel back, `channels` bytes earlier.
      // Neighbours outside the image count as 0.
      const int a = x >= picture->channels ? out[x - picture->channels] : 0;
      const int b = up != nullptr ? up[x] : 0;
      const int c = up != nullptr && x >= picture->channels ? up[x - picture->channels] : 0;
      // Filter 0, or any number above 4, adds nothing. Averaging uses integer division, so it
      // rounds down.
      const int predictor = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? Paeth(a, b, c)
                                          : 0;
      // The sum wraps modulo 256, as the PNG filters require.
      out[x] = std::uint8_t(in[x] + predictor);
    }
  }
  return true;
}

TEST(ExplodePreview, HeadlessBrowserShowsTheDemoPageInTheLayersColours) {
  TempFolder folder;
  ASSERT_EQ(RunTool({"--demo", "--dry-run", "--preview", folder.File("demo.html")}).status, 0);
  const std::uint32_t width = 1000, height = 1400;
  // The screenshot is taken at a fixed window size, so its dimensions can be checked exactly
  // below.
  const ToolRun browser =
      RunProgram("chromium", {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                              "--user-data-dir=" + folder.File("profile"),
                              "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                              "--screenshot=" + folder.File("shot.png"), "file://" + folder.File("demo.html")});
  ASSERT_EQ(browser.status, 0) << "chromium (make deps installs it): " << browser.errors;
  Picture picture;
  ASSERT_TRUE(DecodePng(folder.Read("shot.png"), &picture)) << "no PNG screenshot";
  EXPECT_EQ(picture.width, width);
  EXPECT_EQ(picture.height, height);
  // Not blank: text and staves in dark ink, and each of the four layers' colours drawn somewhere.
  const std::map<std::int32_t, std::string> legend = LegendColours(folder.Read("demo.html"));
  ASSERT_EQ(legend.size(), 4u);
  std::int32_t colours[4][3];
  for (int layer = 0; layer < 4; ++layer)
    for (int channel = 0; channel < 3; ++channel)
      colours[layer][channel] = std::stoi(legend.at(layer + 1).substr(1 + 2 * std::size_t(channel), 2), nullptr, 16);
  std::int64_t dark = 0;
  std::int64_t layerPixels[4] = {0, 0, 0, 0};
  // The loop steps by `channels`, so RGB and RGBA screenshots both work; alpha is ignored.
  for (std::size_t at = 0; at + 2 < picture.pixels.size(); at += picture.channels) {
    const std::uint8_t* p = &picture.pixels[at];
    // A pixel is dark if all three channels are below 80. It matches a layer colour if each
    // channel lies within 23 of it.
    if (p[0] < 80 && p[1] < 80 && p[2] < 80) ++dark;
    for (int layer = 0; layer < 4; ++layer)
      if (std::abs(p[0] - colours[layer][0]) < 24 && std::abs(p[1] - colours[layer][1]) < 24 &&
          std::abs(p[2] - colours[layer][2]) < 24)
        ++layerPixels[layer];
  }
  EXPECT_GT(dark, 2000);
  for (int layer = 0; layer < 4; ++layer) EXPECT_GT(layerPixels[layer], 50) << "layer " << layer + 1;
}

TEST(ExplodePreview, NothingChangedSaysSo) {
  TempFolder folder;
  // None of staves 3-5 changes, so the page carries no engraving, only the notice and each staff's
  // reason with its part name.
  const ToolRun run = RunTool({"--demo", "--staves", "3-5", "--dry-run", "--preview", folder.File("page.html")});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string page = folder.Read("page.html");
  EXPECT_NE(page.find("Nothing changed"), std::string::npos);
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("staff 3 (Organ): left alone"), std::string::npos);
}

TEST(ExplodePreview, UnwritablePreviewPathFailsBeforeTheScoreIsWritten) {
  TempFolder folder;
  // This first run creates plain.musicxml as an ordinary file, so the second case can use it where
  // a folder is expected.
  ASSERT_EQ(RunTool({"--demo", "-o", folder.File("plain.musicxml")}).status, 0);
  const struct {
    const char* preview;  // in the test's folder
    const char* why;
  } cases[] = {
      {"missing/page.html", "/missing does not exist"},
      {"plain.musicxml/page.html", "/plain.musicxml is not a folder"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.preview);
    const ToolRun run = RunTool({"--demo", "-o", folder.File("out.musicxml"), "--preview", folder.File(item.preview)});
    // Status 1 is expected, with a message naming both the path and why it fails. The missing
    // output proves the check happens before anything is written.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(folder.File(item.preview) + ": cannot write the preview page"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find(item.why), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.musicxml"))) << "checked before the score is written";
  }
}

TEST(ExplodePreview, PageThatWouldBeTheInputOrTheOutputIsRefusedBeforeWriting) {
  TempFolder folder;
  // in.musicxml is the demo score saved from a run over staff 3 only, so it can serve as an
  // ordinary input file.
  ASSERT_EQ(RunTool({"--demo", "--staves", "3-3", "-o", folder.File("in.musicxml")}).status, 0);
  const std::string input = folder.Read("in.musicxml");
  const struct {
    const char* output;
    const char* preview;
    const char* message;
  } cases[] = {
      {"out.musicxml", "in.musicxml", "is the input"},
      {"out.xml", "out.xml", "are the same file"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.preview);
    const ToolRun run =
        RunTool({folder.File("in.musicxml"), "-o", folder.File(item.output), "--preview", folder.File(item.preview)});
    // Both clashes give status 2 and are refused before writing, so the input stays byte-for-byte
    // the same and no output appears.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(item.message), std::string::npos) << run.errors;
    EXPECT_EQ(folder.Read("in.musicxml"), input);
    EXPECT_FALSE(std::filesystem::exists(folder.File(item.output)));
  }
}

TEST(ExplodePreview, PreviewIntoAFolderWritesThePageAndAnIndex) {
  TempFolder folder;
  // A trailing slash makes the preview path a folder. The page is then named after the input, and
  // index.html links to it with a count of exploded staves.
  const ToolRun run = RunTool({"--demo", "--dry-run", "--preview", folder.Path() + "/"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(folder.Read("demo.html").find("<svg"), std::string::npos);
  EXPECT_NE(folder.Read("index.html").find("<a href=\"demo.html\">demo</a>: 2 staves exploded"), std::string::npos)
      << folder.Read("index.html");
}

// A copy of the tool in a folder of its own, with the renderer beside it or not.
class CopiedTool {
 public:
  // Only the executable is copied. The renderer is therefore absent until AddRenderer creates
  // explode-layers-preview beside the copy, and owner_all makes the copy runnable.
  CopiedTool() {
    std::filesystem::copy_file(testsupport::ToolPath(), _folder.File("explode-layers"));
    std::filesystem::permissions(_folder.File("explode-layers"), std::filesystem::perms::owner_all);
  }
  // Puts a renderer script beside the copy, with the real renderer's packages.
  void AddRenderer(const std::string& script) {
    std::filesystem::create_directory(_folder.File("explode-layers-preview"));
    std::filesystem::create_directory_symlink(std::string(ZK_RENDERER_DIR) + "/node_modules",
                                              _folder.File("explode-layers-preview/node_modules"));
    _folder.Write("explode-layers-preview/render.js", script);
  }
  ToolRun Run(const std::vector<std::string>& arguments) const {
    return RunProgram(_folder.File("explode-layers"), arguments);
  }

 private:
  TempFolder _folder;
};

TEST(ExplodePreview, MissingRendererIsNamedBeforeAnythingIsWritten) {
  TempFolder folder;
  ASSERT_EQ(RunTool({"--demo", "-o", folder.File("plain.musicxml")}).status, 0);
  CopiedTool tool;
  // Without render.js beside the copy, the run must stop with status 1, naming the missing file,
  // before either the page or the score is written.
  const ToolRun run = tool.Run({"--demo", "-o", folder.File("out.musicxml"), "--preview", folder.File("page.html")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("explode-layers-preview/render.js is missing"), std::string::npos) << run.errors;
  EXPECT_FALSE(std::filesystem::exists(folder.File("page.html")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.musicxml")));
}

TEST(ExplodePreview, ExcerptTheRendererCannotEngraveIsNamedOnThePage) {
  TempFolder folder;
  ASSERT_EQ(RunTool({"--demo", "-o", folder.File("plain.musicxml")}).status, 0);
  CopiedTool tool;
  // Spoils the after-excerpt of the first changed staff, then runs the real renderer on the folder.
  tool.AddRenderer(
      "const fs = require('fs');\n"
      "fs.writeFileSync(process.argv[2] + '/staff001-system001-after.musicxml', 'not music');\n"
      "require('" +
      std::string(ZK_RENDERER_DIR) + "/render.js');\n");
  const ToolRun run = tool.Run({"--demo", "-o", folder.File("out.musicxml"), "--preview", folder.File("page.html")});
  ASSERT_EQ(run.status, 0) << run.errors;
  // A failed engraving touches only the page: the score written matches an undisturbed run's
  // output.
  EXPECT_EQ(folder.Read("out.musicxml"), folder.Read("plain.musicxml"));
  const std::string page = folder.Read("page.html");
  const std::string first = StaffSection(page, 1);
  EXPECT_NE(Between(first, "<figure class=\"before\">", "</figure>").find("<svg"), std::string::npos);
  const std::string spoiled = Between(first, "<figure class=\"after\">", "</figure>");
  EXPECT_EQ(spoiled.find("<svg"), std::string::npos);
  // The spoiled figure shows the engraver's reason in place of an SVG, while staff 2's figure is
  // still engraved.
  EXPECT_NE(spoiled.find("could not be engraved: the engraver could not read the excerpt"), std::string::npos)
      << spoiled;
  EXPECT_NE(Between(StaffSection(page, 2), "<figure class=\"after\">", "</figure>").find("<svg"), std::string::npos);
}

TEST(ExplodePreview, BatchWritesAPagePerInputAndAnIndex) {
  TempFolder folder;
  // The demo's own score: a run that changes nothing writes it back as it was.
  ASSERT_EQ(RunTool({"--demo", "--staves", "3-3", "-o", folder.File("chorale.musicxml")}).status, 0);
  // This is a truncated document that cannot be read. It makes the batch exit with status 1, is
  // listed as failed in the index, and gets no page.
  folder.Write("broken.musicxml", "<score-partwise>");
  const ToolRun run =
      RunTool({testsupport::CorpusFiles().front(), folder.File("chorale.musicxml"), folder.File("broken.musicxml"),
               "-o", folder.File("out/"), "--preview", folder.File("pages/")});
  EXPECT_EQ(run.status, 1) << "the broken input fails";
  const std::string index = folder.Read("pages/index.html");
  // Pages are named after each input's base name with ".html" appended.
  const std::string corpusPage = testsupport::BaseName(testsupport::CorpusFiles().front()) + ".html";
  EXPECT_NE(index.find("href=\"" + corpusPage + "\""), std::string::npos) << index;
  EXPECT_NE(index.find("href=\"chorale.musicxml.html\""), std::string::npos) << index;
  EXPECT_NE(index.find("broken.musicxml: failed"), std::string::npos) << index;
  EXPECT_NE(folder.Read("pages/chorale.musicxml.html").find("<svg"), std::string::npos);
  EXPECT_NE(folder.Read("pages/" + corpusPage).find("<pre class=\"report\">"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.File("pages/broken.musicxml.html")));
}

TEST(ExplodePreview, ChangedStaffIsShownSystemBySystemWithTheMeasuresThatChangedMarked) {
  TempFolder folder;
  // The piano's upper staff of this song is exploded from measure 10 on.
  const std::string input = testsupport::CorpusDir() + "/real/lieder_Chopin_Op74-1_Zyczenie_lc30707789.musicxml";
  // The region is restricted to staff 2 and measures 1-12, and the tool's messages confirm the
  // explosion covers measures 10-12.
  const ToolRun run = RunTool({input, "--staves", "2-2", "--measures", "1-12", "--dry-run", "--preview",
                               folder.File("page.html")});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_NE(run.errors.find("exploded into 3 layers over measures 10-12"), std::string::npos) << run.errors;
  const std::string section = StaffSection(folder.Read("page.html"), 2);
  ASSERT_FALSE(section.empty());
  const std::regex system("<div class=\"system-pair\" data-first=\"([0-9]+)\" data-last=\"([0-9]+)\" "
                          "data-changed=\"(yes|no)\">");
  std::vector<std::string> systems;
  std::vector<std::size_t> starts;
  for (auto it = std::sregex_iterator(section.begin(), section.end(), system); it != std::sregex_iterator(); ++it) {
    systems.push_back((*it)[1].str() + "-" + (*it)[2].str() + " " + (*it)[3].str());
    // Each match's offset is kept so the section can be cut into one piece per system.
    starts.push_back(std::size_t(it->position()));
  }
  // Systems hold four measures each, so only the system holding measures 9-12 is marked changed.
  EXPECT_EQ(systems, (std::vector<std::string>{"1-4 no", "5-8 no", "9-12 yes"}));
  // The section's end is added as a last boundary, so the final system runs to the end of the
  // section.
  starts.push_back(section.size());
  // Each system holds the same measures engraved before and after, side by side.
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    const std::string pair = section.substr(starts[i], starts[i + 1] - starts[i]);
    SCOPED_TRACE(systems[i]);
    EXPECT_NE(Between(pair, "<figure class=\"before\">", "</figure>").find("<svg"), std::string::npos);
    EXPECT_NE(Between(pair, "<figure class=\"after\">", "</figure>").find("<svg"), std::string::npos);
    // The tags found, joined, must be exactly one "before" and one "after" opening tag. Between
    // stops just before ">", so their lengths add up as written.
    EXPECT_EQ(AllBetween(pair, "<figure class=", ">").size(), std::string("<figure class=\"before\"").size() +
                                                                   std::string("<figure class=\"after\"").size());
  }
}

// Colours as readers with the common colour-vision deficiencies see them
// (the usual full-severity simulation matrices, applied to linear RGB), and
// the CIEDE2000 difference between two colours in CIELAB.
struct Lab {
  // L is lightness, a and b the two colour axes of CIELAB.
  double l, a, b;
};

// This decodes an 8-bit sRGB channel to linear light using the sRGB transfer curve.
double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The value is clamped to [0, 1] first, because simulation matrices can push it slightly outside
// that range.
double Gamma(double c) {
  c = std::min(1.0, std::max(0.0, c));
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

using Matrix = std::array<std::array<double, 3>, 3>;

struct Vision {
  const char* name;
  Matrix simulation;
};

// Rows map linear RGB to simulated linear RGB. The test selects entries by index, so the order
// matters: 0 is normal vision and 2 is deuteranopia.
const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// Answers the colour (#RRGGBB) as seen with the vision, in CIELAB (D65).
Lab Seen(const std::string& hex, const Matrix& simulation) {
  double rgb[3];
  for (std::size_t c = 0; c < 3; ++c) rgb[c] = Linear(std::stoi(hex.substr(1 + 2 * c, 2), nullptr, 16));
  // The simulated colour is rounded to 8 bits, as a screen would show it, before conversion to
  // XYZ.
  double seen[3];
  for (std::size_t row = 0; row < 3; ++row)
    seen[row] = Linear(int(std::lround(
        255 * Gamma(simulation[row][0] * rgb[0] + simulation[row][1] * rgb[1] + simulation[row][2] * rgb[2]))));
  // X and Z are divided by the D65 white point so that white maps to L = 100, a = b = 0.
  const double x = (0.4124 * seen[0] + 0.3576 * seen[1] + 0.1805 * seen[2]) / 0.95047;
  const double y = 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
  const double z = (0.0193 * seen[0] + 0.1192 * seen[1] + 0.9505 * seen[2]) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return Lab{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Radians(double degrees) { return degrees * M_PI / 180; }

double Ciede2000(const Lab& one, const Lab& two) {
  const double chroma = (std::hypot(one.a, one.b) + std::hypot(two.a, two.b)) / 2;
  // g stretches the a axis for colours of low mean chroma; for high chroma it falls towards 0.
  const double g = 0.5 * (1 - std::sqrt(std::pow(chroma, 7) / (std::pow(chroma, 7) + std::pow(25.0, 7))));
  const double a1 = (1 + g) * one.a, a2 = (1 + g) * two.a;
  const double c1 = std::hypot(a1, one.b), c2 = std::hypot(a2, two.b);
  auto hue = [](double b, double a) {
    const double h = std::atan2(b, a) * 180 / M_PI;
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(one.b, a1), h2 = hue(two.b, a2);
  // When either colour has no chroma, its hue is undefined, so the hue difference is taken as 0.
  double dh = c1 * c2 == 0 ? 0 : h2 - h1;
  if (dh > 180) dh -= 360;
  if (dh < -180) dh += 360;
  const double dL = two.l - one.l, dC = c2 - c1, dH = 2 * std::sqrt(c1 * c2) * std::sin(Radians(dh / 2));
  const double meanL = (one.l + two.l) / 2, meanC = (c1 + c2) / 2;
  double meanH = h1 + h2;
  // The mean hue is taken around the circle. For example, h1 = 350 and h2 = 10 differ by 340, and
  // their sum of 360 is not below 360, so (360 - 360) / 2 gives 0 and not 180.
  if (c1 * c2 != 0) meanH = std::abs(h1 - h2) <= 180 ? meanH / 2 : (meanH < 360 ? meanH + 360 : meanH - 360) / 2;
  const double t = 1 - 0.17 * std::cos(Radians(meanH - 30)) + 0.24 * std::cos(Radians(2 * meanH)) +
                   0.32 * std::cos(Radians(3 * meanH + 6)) - 0.20 * std::cos(Radians(4 * meanH - 63));
  // rotation and rt correct the blue region, where chroma and hue differences interact.
  const double rotation = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
  const double rc = 2 * std::sqrt(std::pow(meanC, 7) / (std::pow(meanC, 7) + std::pow(25.0, 7)));
  const double sl = 1 + 0.015 * std::pow(meanL - 50, 2) / std::sqrt(20 + std::pow(meanL - 50, 2));
  const double sc = 1 + 0.045 * meanC, sh = 1 + 0.015 * meanC * t;
  const double rt = -std::sin(Radians(2 * rotation)) * rc;
  return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

// Colours closer than this read as one at a glance.
constexpr double kDistinct = 10;

TEST(ExplodePreview, LayerColoursStayApartForTheCommonColourVisionDeficiencies) {
  // The measure tells apart what a reader cannot: layers 2 and 3 of the first
  // palette, red and green, under deuteranopia.
  const Matrix& deuteranopia = kVisions[2].simulation;
  // This pair checks the measure itself. Red and green collapse under deuteranopia yet stay apart
  // for normal vision, so the threshold separates the cases it should.
  EXPECT_LT(Ciede2000(Seen("#D0202A", deuteranopia), Seen("#1A8F3A", deuteranopia)), kDistinct);
  EXPECT_GT(Ciede2000(Seen("#D0202A", kVisions[0].simulation), Seen("#1A8F3A", kVisions[0].simulation)), kDistinct);

  TempFolder folder;
  ASSERT_EQ(RunTool({"--demo", "--dry-run", "--preview", folder.File("demo.html")}).status, 0);
  const std::map<std::int32_t, std::string> legend = LegendColours(folder.Read("demo.html"));
  ASSERT_EQ(legend.size(), 4u);
  for (const Vision& vision : kVisions) {
    for (const auto& one : legend) {
      for (const auto& two : legend) {
        // Each unordered pair of layers is checked once per vision.
        if (two.first <= one.first) continue;
        const double difference = Ciede2000(Seen(one.second, vision.simulation), Seen(two.second, vision.simulation));
        EXPECT_GE(difference, kDistinct) << vision.name << ": layers " << one.first << " " << one.second << " and "
                                         << two.first << " " << two.second;
      }
    }
  }
  // Every colour stands out from the white page (a contrast of 3 to 1 at least).
  for (const auto& layer : legend) {
    const Lab seen = Seen(layer.second, kVisions[0].simulation);
    // Lightness is turned back into relative luminance Y. 1.05 / (Y + 0.05) is then white's
    // contrast against the colour; for example, Y = 0.3 gives exactly 3.0, the lowest that passes.
    const double y = seen.l > 8 ? std::pow((seen.l + 16) / 116, 3) : seen.l / 903.3;
    EXPECT_GE(1.05 / (y + 0.05), 3.0) << "layer " << layer.first << " " << layer.second;
  }
}

}  // namespace
