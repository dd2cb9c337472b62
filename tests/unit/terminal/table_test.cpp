#include "sdk/terminal/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/terminal_escape.h"
#include "sdk/terminal/color.h"

namespace {

using namespace sdk::terminal;

// Sets the process's colour switch for one test and puts it back afterwards.
class TableTest : public ::testing::Test {
 protected:
  void TearDown() override { SetNoColor(saved_); }
  void Colour(bool on) { SetNoColor(!on); }

  StringWriter out_;

 private:
  bool saved_ = NoColor();
};

std::string Spaces(size_t n) { return std::string(n, ' '); }
const std::string kBoldEmpty = "\x1b[1m\x1b[0m";
std::string Cyan(const std::string& s) { return "\x1b[36;1m" + s + "\x1b[0m"; }

TEST_F(TableTest, KeyValueWithEmptyHeaders) {
  Colour(false);
  PrintableTable t(out_, {"", ""});
  t.Add({"Name", "abc"});
  t.Add({"Location", "zone7"});
  t.Print();
  EXPECT_EQ(out_.str(), Spaces(14) + "\n" +                          //
                            "Name" + Spaces(4 + 3) + "abc" + Spaces(3) + "\n" +  //
                            "Location" + Spaces(3) + "zone7" + Spaces(3) + "\n");
}

TEST_F(TableTest, ColourSequencesDoNotCountTowardsWidths) {
  Colour(true);
  PrintableTable t(out_, {"", ""});
  t.Add({"Name", "abc"});
  t.Add({"Location", "zone7"});
  t.Print();
  EXPECT_EQ(out_.str(), kBoldEmpty + Spaces(8 + 3) + kBoldEmpty + Spaces(3) + "\n" +  //
                            Cyan("Name") + Spaces(4 + 3) + "abc" + Spaces(3) + "\n" +    //
                            Cyan("Location") + Spaces(3) + "zone7" + Spaces(3) + "\n");
  // Same layout as without colour once the sequences are removed.
  StringWriter plain;
  Colour(false);
  PrintableTable p(plain, {"", ""});
  p.Add({"Name", "abc"});
  p.Add({"Location", "zone7"});
  p.Print();
  EXPECT_EQ(Decolorize(out_.str()), plain.str());
}

TEST_F(TableTest, ColouredCellTextIsMeasuredWithoutItsSequences) {
  Colour(true);
  PrintableTable t(out_, {"ID", "Status"});
  t.Add({EntityNameColor("gw1"), FailureColor("failed")});
  t.Add({"gateway-22", "ok"});
  t.Print();
  EXPECT_EQ(Decolorize(out_.str()), "ID" + Spaces(8 + 3) + "Status   \n" +  //
                                        "gw1" + Spaces(7 + 3) + "failed   \n" +  //
                                        "gateway-22   ok   \n");
}

TEST_F(TableTest, MultiLineCellsSpreadOverSeveralLines) {
  Colour(false);
  PrintableTable t(out_, {"", ""});
  t.Add({"Locations", "us-south\neu-de\n"});
  t.Add({"Name", "gw"});
  t.Print();
  EXPECT_EQ(out_.str(), Spaces(9 + 3 + 3) + "\n" +                  //
                            "Locations   us-south   \n" +           //
                            Spaces(9 + 3) + "eu-de   \n" +          //
                            Spaces(9 + 3) + Spaces(3) + "\n" +      // the empty text after the last line feed
                            "Name" + Spaces(5 + 3) + "gw   \n");
}

TEST_F(TableTest, ContinuationLineKeepsTheCyanFirstCell) {
  Colour(true);
  PrintableTable t(out_, {"", ""});
  t.Add({"Key", "one\ntwo"});
  t.Print();
  EXPECT_EQ(out_.str(), kBoldEmpty + Spaces(3 + 3) + kBoldEmpty + Spaces(3) + "\n" +  //
                            Cyan("Key") + Spaces(3) + "one   \n" +                      //
                            Cyan("") + Spaces(3 + 3) + "two   \n");
}

TEST_F(TableTest, WideAndCombiningCharacters) {
  Colour(false);
  PrintableTable t(out_, {"", ""});
  t.Add({"\xe4\xb8\xad", "wide"});       // U+4E2D: 2 columns
  t.Add({"e\xcc\x81", "combining"});     // e + U+0301: 1 column
  t.Add({"abc", "ascii"});
  t.Print();
  EXPECT_EQ(out_.str(), Spaces(3 + 3 + 3) + "\n" +                          //
                            "\xe4\xb8\xad" + Spaces(1 + 3) + "wide   \n" +  //
                            "e\xcc\x81" + Spaces(2 + 3) + "combining   \n" +  //
                            "abc   ascii   \n");
}

// Cells longer than a word of eight bytes, with one other byte (a line feed,
// a wide character, a colour sequence) at every place around the
// word boundaries: each is measured as the short cells above are.
TEST_F(TableTest, LongCellsWithTheirOtherByteAnywhere) {
  Colour(false);
  const std::string a(18, 'a');
  for (size_t at : {0, 1, 7, 8, 9, 15, 16, 17}) {
    SCOPED_TRACE(at);
    struct Case {
      std::string cell;
      std::string expected;  // the table's lines after its header
    };
    const std::string head = a.substr(0, at);
    const std::string tail = a.substr(at + 1);
    const Case cases[] = {
        // Two lines: "a" * at and the rest; the first column is 17 wide.
        {head + "\n" + tail, "x   " + head + "   \n" + Spaces(1 + 3) + tail + "   \n" + "y" + Spaces(3) + "b   \n"},
        // U+4E2D in place of one 'a': 19 columns.
        {head + "\xe4\xb8\xad" + tail, "x   " + head + "\xe4\xb8\xad" + tail + "   \n" + "y   b   \n"},
        // A colour sequence counts nothing: 17 columns.
        {head + "\x1b[31m" + tail, "x   " + head + "\x1b[31m" + tail + "   \n" + "y   b   \n"},
    };
    for (const Case& c : cases) {
      PrintableTable t(out_, {"", ""});
      t.Add({"x", c.cell});
      t.Add({"y", "b"});
      t.Print();
      EXPECT_EQ(out_.Take(), Spaces(1 + 3 + 3) + "\n" + c.expected);
    }
  }
}

// A row of more cells than a word has bits: every cell, the ones past the
// 64th included, is measured by what it shows (U+4E2D: 3 bytes, 2 columns),
// so no column is wider than its widest cell.
TEST_F(TableTest, EveryCellOfAWideRowIsMeasuredByWhatItShows) {
  Colour(false);
  constexpr size_t kColumns = 70;
  const std::string wide = "\xe4\xb8\xad";
  PrintableTable t(out_, std::vector<std::string>(kColumns));
  std::vector<std::string> mixed;
  std::string mixedLine, plainLine;
  for (size_t k = 0; k < kColumns; ++k) {
    mixed.push_back(k % 2 == 1 || k >= 63 ? wide : "ab");
    mixedLine += mixed.back() + "   ";
    plainLine += "ab   ";
  }
  t.Add(mixed);
  t.Add(std::vector<std::string>(kColumns, "ab"));
  t.Print();
  const std::string header = Spaces((kColumns - 1) * (2 + 3) + 3);
  EXPECT_EQ(out_.str(), header + "\n" + mixedLine + "\n" + plainLine + "\n");
}

TEST_F(TableTest, SecondPrintWritesNoHeaderAndKeepsWidths) {
  Colour(false);
  PrintableTable t(out_, {"ID", "Name"});
  t.Add({"long-identifier", "a"});
  t.Print();
  out_.Take();
  t.Add({"x", "b"});
  t.Print();
  EXPECT_EQ(out_.str(), "x" + Spaces(14 + 3) + "b   \n");
  const size_t writes = out_.Writes();
  t.Print();
  EXPECT_EQ(out_.Writes(), writes) << "nothing waiting, nothing written";
}

TEST_F(TableTest, EmptyTablePrintsOnlyItsHeader) {
  Colour(false);
  PrintableTable t(out_, {"ID", "Name", "Status"});
  t.Print();
  EXPECT_EQ(out_.str(), "ID   Name   Status   \n");
  t.Print();
  EXPECT_EQ(out_.str(), "ID   Name   Status   \n");
}

TEST_F(TableTest, ShortAndLongRows) {
  Colour(false);
  PrintableTable t(out_, {"ID", "Name", "Status"});
  t.Add({"a"});
  t.Add({"b", "n"});
  t.Add({"c", "name", "ok", "extra", "more"});  // beyond the headers: printed unpadded, nothing else touched
  t.Add({});                                    // no cells: no line
  t.Print();
  EXPECT_EQ(out_.str(), "ID   Name   Status   \n" +  //
                            std::string("a    \n") +  //
                            "b    n      \n" +        //
                            "c    name   ok   extra   more   \n");
}

// Cells measured once when added must pad exactly as measuring them at
// print time would: colour sequences not counted, a cut-off sequence
// counted byte by byte, wide and combining characters by their columns;
// rows handed over, rows copied and rows given as views print alike.
TEST_F(TableTest, CellsWithSequencesAndWideCharactersInBothColourModes) {
  const std::vector<std::vector<std::string>> rows = {
      {"\x1b[31mred\x1b[0m", "\xe4\xb8\xad\xe6\x96\x87", "x"},  // 3 columns, 4 columns
      {"a\x1b[3", "e\xcc\x81", "y"},                              // 4 (ESC, [ and 3 count), 1
      {"", "multi\nline", "z"},
  };
  auto expected = [](bool colour) {
    auto bold = [&](const std::string& s) { return colour ? "\x1b[1m" + s + "\x1b[0m" : s; };
    auto cyan = [&](const std::string& s) { return colour ? Cyan(s) : s; };
    return bold("K") + Spaces(3 + 3) + bold("V") + Spaces(4 + 3) + bold("W") + Spaces(3) + "\n" +
           cyan("\x1b[31mred\x1b[0m") + Spaces(1 + 3) + "\xe4\xb8\xad\xe6\x96\x87" + Spaces(1 + 3) + "x   \n" +
           cyan("a\x1b[3") + Spaces(3) + "e\xcc\x81" + Spaces(4 + 3) + "y   \n" +  //
           cyan("") + Spaces(4 + 3) + "multi" + Spaces(3) + "z   \n" +               //
           cyan("") + Spaces(4 + 3) + "line" + Spaces(1 + 3) + Spaces(3) + "\n";
  };
  enum Form { kCopied, kMoved, kViews };
  for (const bool colour : {false, true}) {
    for (const Form form : {kCopied, kMoved, kViews}) {
      Colour(colour);
      StringWriter out;
      auto t = NewTable(out, {"K", "V", "W"});
      for (auto row : rows) {
        if (form == kMoved) {
          t->Add(std::move(row));
        } else if (form == kCopied) {
          t->Add(static_cast<const std::vector<std::string>&>(row));
        } else {
          t->Add({row[0], row[1], row[2]});  // views of texts that end with the loop's iteration
        }
      }
      t->Print();
      EXPECT_EQ(out.str(), expected(colour)) << "colour " << colour << ", form " << form;
    }
  }
}

// A long table: cell texts spread over several storage blocks (one of them
// larger than a block by itself) and output in several writes print exactly
// as the rows were given.
TEST_F(TableTest, LongTableWithAHugeCellPrintsEveryRowAsGiven) {
  Colour(false);
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < 3000; ++i) {
    rows.emplace_back("key-" + std::string(static_cast<size_t>(i % 37), 'k') + std::to_string(i),
                      "value " + std::to_string(i * 7919));
  }
  rows[1234].second = std::string(100 * 1024, 'h');  // alone larger than a block
  size_t width = 1;                                  // the header "K"
  for (const auto& [k, v] : rows) width = std::max(width, k.size());
  std::string expected = "K" + Spaces(width - 1 + 3) + "V   \n";
  for (const auto& [k, v] : rows) expected += k + Spaces(width - k.size() + 3) + v + "   \n";

  PrintableTable t(out_, {"K", "V"});
  for (const auto& [k, v] : rows) t.Add({k, v});
  t.Print();
  EXPECT_EQ(out_.str(), expected);
  EXPECT_GT(out_.Writes(), 1u) << "more than a block of output is written as it fills";
}

// A run of key/value tables written by one table restarted before each
// prints exactly what a fresh table per item prints: the header line again,
// widths measured afresh (wider, then narrower, than the table before),
// multi-line cells, a cell larger than the block kept from the table before,
// and rows added but not printed before a restart left out.
TEST_F(TableTest, RestartedTablePrintsLikeAFreshOne) {
  using Rows = std::vector<std::vector<std::string>>;
  const std::vector<Rows> tables = {
      {{"Name", "abc"}, {"Location", "zone7"}},
      {{"A much longer label", "v"}, {"B", "two\nlines"}},
      {{"x", std::string(3000, 'h')}, {"y", ""}},
      {},
      {{"ID", "\x1b[31mred\x1b[0m"}, {"Status", "ok"}},
  };
  for (const bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "no colour");
    Colour(colour);
    StringWriter fresh;
    for (const Rows& rows : tables) {
      PrintableTable t(fresh, {"", ""});
      for (const auto& row : rows) t.Add(row);
      t.Print();
    }
    StringWriter reused;
    PrintableTable t(reused, {"", ""});
    for (const Rows& rows : tables) {
      t.Add({"dropped", "never printed, a restart starts afresh"});
      t.Restart();
      for (const auto& row : rows) t.Add(row);
      t.Print();
    }
    EXPECT_EQ(reused.str(), fresh.str());
  }
}

// A key/value view writes what a two-column table with empty headers
// writes, in both colour modes: labels of every kind of width (wide,
// combining, coloured, escaped), values that are wide or long or empty, and
// line feeds in a value or a label, which spread the view over more lines.
TEST_F(TableTest, KeyValueViewWritesWhatTheTableWrites) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  const std::string longText(70, 'v');
  const std::vector<Rows> views = {
      {},
      {{"Name", "abc"}, {"Location", "zone7"}},
      {{"", ""}, {"", "only a value"}},
      {{"\xe4\xb8\xad\xe6\x96\x87", "wide label"}, {"ID", "\xe4\xb8\xad value"}, {"e\xcc\x81", longText}},
      {{"\x1b[31mred\x1b[0m", "a label in colour"}, {"Status", "x\\x1b[2J"}, {"Resource group ID", ""}},
      {{"Name", "two\nlines"}, {"Location", "zone7"}},
      {{"Two\nlabel lines", "v"}, {"\xe4\xb8\xad", "one\n\ntwo more\n"}},
      {{"ID", "gw"}, {"Two\nlabel lines", "only the label spreads"}},
      {{"Name", "\n"}, {"Created", "2026-12-19T19:53:05.123+00:00"}},
  };
  for (const bool colour : {false, true}) {
    Colour(colour);
    for (const Rows& rows : views) {
      SCOPED_TRACE(::testing::Message() << "colour " << colour << ", first label "
                                        << (rows.empty() ? "(none)" : rows.front().first));
      StringWriter want;
      PrintableTable table(want, {"", ""});
      KeyValueView view(out_);
      // The same rows with labels measured beforehand, written into a
      // buffered writer's block in place.
      std::vector<KeyValueView::Label> labels;
      for (const auto& row : rows) labels.emplace_back(row.first);
      StringWriter measured;
      BufferedWriter buffered(measured);
      KeyValueView inPlace(buffered);
      for (size_t i = 0; i < rows.size(); ++i) {
        table.Add({rows[i].first, rows[i].second});
        view.Add(rows[i].first, rows[i].second);
        inPlace.Add(labels[i], rows[i].second);
      }
      table.Print();
      view.Print();
      inPlace.Print();
      buffered.Flush();
      EXPECT_EQ(out_.Take(), want.str());
      EXPECT_EQ(measured.str(), want.str());
    }
  }
}

// A value from outside the program is shown as base::EscapeForTerminal
// shows it, whatever it holds: the view writes what the table writes for
// the escaped text (a line feed, which the escaping keeps, spreads it).
TEST_F(TableTest, KeyValueViewShowsOutsideTextsEscaped) {
  const std::vector<std::string> values = {
      "",
      "available",
      "crn:v1:quorvel:public:ostrel-gateway:global:a/acct::gateway:6783fd40",
      "\x1b]0;title\x07",
      "tab\there\r",
      "del\x7f",
      "two\nlines",
      "\xc2\x9b" "2J",
      "right\xe2\x80\xaeleft",
      "\xff\xfe broken",
      "\xe4\xb8\xad\xe6\x96\x87",
      std::string("ab\0cd", 5),  // a NUL
      " ~",                      // the edges of printable ASCII
      "twelve bytes\x1f",        // a control character past the first word
  };
  const KeyValueView::Label label("Status");
  const KeyValueView::Label other("ID");
  for (const bool colour : {false, true}) {
    Colour(colour);
    for (const std::string& value : values) {
      SCOPED_TRACE(::testing::Message() << "colour " << colour << ", value " << ::testing::PrintToString(value));
      StringWriter want;
      PrintableTable table(want, {"", ""});
      table.Add({"ID", "gw-1"});
      table.Add({"Status", base::EscapeForTerminal(value)});
      table.Print();
      KeyValueView view(out_);
      view.AddShown(other, "gw-1");
      view.AddShown(label, value);
      view.Print();
      EXPECT_EQ(out_.Take(), want.str());
    }
  }
}

// Labels are measured once and then shown record after record: the same
// measured labels give the table's bytes when colour is switched between
// two views, and the labels of another locale (longer, wide, accented)
// measured into new labels give a view of their own width.
TEST_F(TableTest, KeyValueViewMeasuredLabelsFollowColourAndLocale) {
  const std::vector<std::vector<std::string>> locales = {
      {"GatewayID", "Name", "Resource group ID"},
      {"Gateway-ID", "Name", "Ressourcengruppen-ID"},
      {"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\x88\xe3\x82\xa6\xe3\x82\xa7\xe3\x82\xa4 ID",
       "\xe5\x90\x8d\xe5\x89\x8d", "\xe3\x83\xaa\xe3\x82\xbd\xe3\x83\xbc\xe3\x82\xb9 ID"},
      {"Identifiant de passerelle", "Nom", "ID du groupe de ressources cr\xc3\xa9\xc3\xa9"},
  };
  const std::vector<std::string> values = {"6783fd40-ef96", "gw-1", "7e2d9a40"};
  for (const auto& texts : locales) {
    SCOPED_TRACE(texts.front());
    std::vector<KeyValueView::Label> labels;
    for (const auto& text : texts) labels.emplace_back(text);
    KeyValueView view(out_);
    for (const bool colour : {true, false, true}) {
      Colour(colour);
      StringWriter want;
      PrintableTable table(want, {"", ""});
      for (size_t i = 0; i < labels.size(); ++i) {
        table.Add({texts[i], values[i]});
        view.Add(labels[i], values[i]);
      }
      table.Print();
      view.Print();
      EXPECT_EQ(out_.Take(), want.str()) << "colour " << colour;
    }
  }
}

// One view reused: each Print is a view of its own (header line, width)
// and writes in one piece, as a restarted table does.
TEST_F(TableTest, KeyValueViewReusedPrintsEachViewAfresh) {
  Colour(false);
  KeyValueView view(out_);
  view.Add("Resource group ID", "rg");
  view.Print();
  view.Add("Name", "gw");
  view.Print();
  EXPECT_EQ(out_.Writes(), 2u);
  EXPECT_EQ(out_.str(), Spaces(17 + 3 + 3) + "\n" + "Resource group ID   rg   \n" +  //
                            Spaces(4 + 3 + 3) + "\n" + "Name   gw   \n");
}

TEST_F(TableTest, UiTableWritesToItsOutput) {
  Colour(false);
  auto t = NewTable(out_, {"A", "B"});
  t->Add({"1", "2"});
  t->Print();
  EXPECT_EQ(out_.str(), "A   B   \n1   2   \n");
}

}  // namespace
