// explode-layers --preview run as a user runs it: the demo's page checked
// from its SVGs against the tool's MusicXML output, the page in a headless
// browser, a batch's index, and the cases where no page or no engraving can
// be made.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "musicxml/mxreader.h"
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
  const std::size_t start = text.find(open, from);
  if (start == std::string::npos) return std::string();
  const std::size_t end = text.find(close, start + open.size());
  return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

// Answers the section of the page that shows the staff at a slot, or "".
std::string StaffSection(const std::string& page, std::int32_t slot) {
  return Between(page, "<section class=\"staff\" data-slot=\"" + std::to_string(slot) + "\">", "</section>");
}

// Answers, per colour, the notes an engraving draws in it.
std::map<std::string, std::int32_t> NotesByColour(const std::string& svg) {
  std::map<std::string, std::int32_t> notes;
  const std::regex note("class=\"note\" color=\"(#[0-9A-Fa-f]{6})\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), note); it != std::sregex_iterator(); ++it)
    ++notes[(*it)[1]];
  return notes;
}

// Answers the legend of the page: the colour of each layer.
std::map<std::int32_t, std::string> LegendColours(const std::string& page) {
  std::map<std::int32_t, std::string> colours;
  const std::regex entry("data-layer=\"([0-9])\" data-colour=\"(#[0-9A-Fa-f]{6})\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), entry); it != std::sregex_iterator(); ++it)
    colours[std::stoi((*it)[1])] = (*it)[2];
  return colours;
}

// Answers, per layer, the pitched notes of one staff of a part in a MusicXML file.
std::map<std::int32_t, std::int32_t> NotesByLayer(const std::string& path, const std::string& partId,
                                                  std::int32_t staff) {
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

TEST(ExplodePreview, DemoPageShowsEveryChangedStaffBeforeAndAfterInTheLayersColours) {
  TempFolder folder;
  const ToolRun run = RunTool({"--demo", "-o", folder.File("out.musicxml"), "--report", folder.File("report.json"),
                               "--preview", folder.File("demo.html")});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string page = folder.Read("demo.html");
  EXPECT_EQ(page.find("<script"), std::string::npos) << "the page is to be self-contained";
  EXPECT_EQ(page.find("http://www.w3.org/1999/xhtml\" src"), std::string::npos);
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
    const std::string before = Between(section, "<figure class=\"before\">", "</figure>");
    const std::string after = Between(section, "<figure class=\"after\">", "</figure>");
    ASSERT_NE(before.find("<svg"), std::string::npos) << "staff " << slot;
    ASSERT_NE(after.find("<svg"), std::string::npos) << "staff " << slot;

    // After: the notes of each layer in the output, drawn in that layer's colour and no other.
    const std::map<std::int32_t, std::int32_t> layers =
        NotesByLayer(folder.File("out.musicxml"), staff["part"], staff["staffInPart"]);
    std::map<std::string, std::int32_t> expected;
    for (const auto& layer : layers) expected[legend.at(layer.first)] = layer.second;
    EXPECT_EQ(NotesByColour(after), expected) << "staff " << slot;
    EXPECT_GE(layers.size(), 2u) << "staff " << slot;
    // Before: the demo's changed staves hold their chords in layer 1 only, the same notes.
    const std::map<std::string, std::int32_t> beforeNotes = NotesByColour(before);
    EXPECT_EQ(beforeNotes.size(), 1u) << "staff " << slot;
    EXPECT_EQ(beforeNotes.count(legend.at(1)), 1u) << "staff " << slot;
    EXPECT_EQ(Total(beforeNotes), Total(expected)) << "staff " << slot;
  }
  EXPECT_EQ(changed, 2);
  // The staves left alone are listed with their reason.
  EXPECT_NE(page.find("<h2>Staves left alone</h2>"), std::string::npos);
  EXPECT_NE(page.find("left alone: layer 2 holds music"), std::string::npos);
  EXPECT_NE(page.find("left alone: a chord of more than four notes"), std::string::npos);
}

// A PNG picture decoded to 8-bit RGB(A) rows, enough for the browser's screenshots.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;
  std::vector<std::uint8_t> pixels;  // rows without filter bytes
};

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return std::uint8_t(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

bool DecodePng(const std::string& bytes, Picture* picture) {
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
      if (depth != 8 || (colourType != 2 && colourType != 6)) return false;
      picture->channels = colourType == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      compressed += bytes.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const std::size_t stride = std::size_t(picture->width) * picture->channels;
  std::vector<std::uint8_t> raw((stride + 1) * picture->height);
  uLongf rawSize = uLongf(raw.size());
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), uLong(compressed.size())) !=
          Z_OK ||
      rawSize != raw.size())
    return false;
  picture->pixels.assign(stride * picture->height, 0);
  for (std::size_t y = 0; y < picture->height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* out = &picture->pixels[y * stride];
    const std::uint8_t* up = y > 0 ? &picture->pixels[(y - 1) * stride] : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      const int a = x >= picture->channels ? out[x - picture->channels] : 0;
      const int b = up != nullptr ? up[x] : 0;
      const int c = up != nullptr && x >= picture->channels ? up[x - picture->channels] : 0;
      const int predictor = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? Paeth(a, b, c)
                                          : 0;
      out[x] = std::uint8_t(in[x] + predictor);
    }
  }
  return true;
}

TEST(ExplodePreview, HeadlessBrowserShowsTheDemoPageInTheLayersColours) {
  TempFolder folder;
  ASSERT_EQ(RunTool({"--demo", "--dry-run", "--preview", folder.File("demo.html")}).status, 0);
  const std::uint32_t width = 1000, height = 1400;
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
  const std::uint8_t colours[4][3] = {{0x1F, 0x5F, 0xBF}, {0xD0, 0x20, 0x2A}, {0x1A, 0x8F, 0x3A}, {0xD9, 0x77, 0x06}};
  std::int64_t dark = 0;
  std::int64_t layerPixels[4] = {0, 0, 0, 0};
  for (std::size_t at = 0; at + 2 < picture.pixels.size(); at += picture.channels) {
    const std::uint8_t* p = &picture.pixels[at];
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
  const ToolRun run = RunTool({"--demo", "--staves", "3-5", "--dry-run", "--preview", folder.File("page.html")});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string page = folder.Read("page.html");
  EXPECT_NE(page.find("Nothing changed"), std::string::npos);
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("staff 3 (Organ): left alone"), std::string::npos);
}

TEST(ExplodePreview, UnwritablePreviewPathFailsAndTheScoreIsStillWritten) {
  TempFolder folder;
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
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot write the preview: " + folder.File(item.preview)), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find(item.why), std::string::npos) << run.errors;
    EXPECT_EQ(folder.Read("out.musicxml"), folder.Read("plain.musicxml"));
    std::filesystem::remove(folder.File("out.musicxml"));
  }
}

TEST(ExplodePreview, PageThatWouldBeTheInputOrTheOutputIsRefusedBeforeWriting) {
  TempFolder folder;
  ASSERT_EQ(RunTool({"--demo", "--staves", "3-3", "-o", folder.File("in.musicxml")}).status, 0);
  const std::string input = folder.Read("in.musicxml");
  const struct {
    const char* output;
    const char* preview;
    const char* message;
  } cases[] = {
      {"out.musicxml", "in.musicxml", "is the input"},
      {"out.html", "out.html", "is the output"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.preview);
    const ToolRun run =
        RunTool({folder.File("in.musicxml"), "-o", folder.File(item.output), "--preview", folder.File(item.preview)});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(item.message), std::string::npos) << run.errors;
    EXPECT_EQ(folder.Read("in.musicxml"), input);
    EXPECT_FALSE(std::filesystem::exists(folder.File(item.output)));
  }
}

TEST(ExplodePreview, PreviewIntoAFolderWritesThePageAndAnIndex) {
  TempFolder folder;
  const ToolRun run = RunTool({"--demo", "--dry-run", "--preview", folder.Path() + "/"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(folder.Read("demo.html").find("<svg"), std::string::npos);
  EXPECT_NE(folder.Read("index.html").find("<a href=\"demo.html\">demo</a>: 2 staves exploded"), std::string::npos)
      << folder.Read("index.html");
}

// A copy of the tool in a folder of its own, with the renderer beside it or not.
class CopiedTool {
 public:
  CopiedTool() {
    std::filesystem::copy_file(ZK_TOOL, _folder.File("explode-layers"));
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

TEST(ExplodePreview, MissingRendererIsNamedAndTheScoreIsStillWritten) {
  TempFolder folder;
  ASSERT_EQ(RunTool({"--demo", "-o", folder.File("plain.musicxml")}).status, 0);
  CopiedTool tool;
  const ToolRun run = tool.Run({"--demo", "-o", folder.File("out.musicxml"), "--preview", folder.File("page.html")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("explode-layers-preview/render.js is missing"), std::string::npos) << run.errors;
  EXPECT_FALSE(std::filesystem::exists(folder.File("page.html")));
  EXPECT_EQ(folder.Read("out.musicxml"), folder.Read("plain.musicxml"));
}

TEST(ExplodePreview, ExcerptTheRendererCannotEngraveIsNamedOnThePage) {
  TempFolder folder;
  ASSERT_EQ(RunTool({"--demo", "-o", folder.File("plain.musicxml")}).status, 0);
  CopiedTool tool;
  // Spoils the after-excerpt of the first changed staff, then runs the real renderer on the folder.
  tool.AddRenderer(
      "const fs = require('fs');\n"
      "fs.writeFileSync(process.argv[2] + '/staff001-after.musicxml', 'not music');\n"
      "require('" +
      std::string(ZK_RENDERER_DIR) + "/render.js');\n");
  const ToolRun run = tool.Run({"--demo", "-o", folder.File("out.musicxml"), "--preview", folder.File("page.html")});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(folder.Read("out.musicxml"), folder.Read("plain.musicxml"));
  const std::string page = folder.Read("page.html");
  const std::string first = StaffSection(page, 1);
  EXPECT_NE(Between(first, "<figure class=\"before\">", "</figure>").find("<svg"), std::string::npos);
  const std::string spoiled = Between(first, "<figure class=\"after\">", "</figure>");
  EXPECT_EQ(spoiled.find("<svg"), std::string::npos);
  EXPECT_NE(spoiled.find("could not be engraved: the engraver could not read the excerpt"), std::string::npos)
      << spoiled;
  EXPECT_NE(Between(StaffSection(page, 2), "<figure class=\"after\">", "</figure>").find("<svg"), std::string::npos);
}

TEST(ExplodePreview, BatchWritesAPagePerInputAndAnIndex) {
  TempFolder folder;
  // The demo's own score: a run that changes nothing writes it back as it was.
  ASSERT_EQ(RunTool({"--demo", "--staves", "3-3", "-o", folder.File("chorale.musicxml")}).status, 0);
  folder.Write("broken.musicxml", "<score-partwise>");
  const ToolRun run =
      RunTool({testsupport::CorpusFiles().front(), folder.File("chorale.musicxml"), folder.File("broken.musicxml"),
               "-o", folder.File("out/"), "--preview", folder.File("pages/")});
  EXPECT_EQ(run.status, 1) << "the broken input fails";
  const std::string index = folder.Read("pages/index.html");
  const std::string corpusPage = testsupport::BaseName(testsupport::CorpusFiles().front()) + ".html";
  EXPECT_NE(index.find("href=\"" + corpusPage + "\""), std::string::npos) << index;
  EXPECT_NE(index.find("href=\"chorale.musicxml.html\""), std::string::npos) << index;
  EXPECT_NE(index.find("broken.musicxml: failed"), std::string::npos) << index;
  EXPECT_NE(folder.Read("pages/chorale.musicxml.html").find("<svg"), std::string::npos);
  EXPECT_NE(folder.Read("pages/" + corpusPage).find("<pre class=\"report\">"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.File("pages/broken.musicxml.html")));
}

}  // namespace
