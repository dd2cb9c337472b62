// The block writer used for long listings: the same bytes as writing
// directly, in blocks, and a failing target stops it at the first error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/terminal/color.h"
#include "sdk/terminal/stream.h"
#include "sdk/terminal/table.h"

namespace {

using sdk::terminal::BufferedWriter;
using sdk::terminal::StringWriter;
using sdk::terminal::Writer;

// Records every write it is given; fails from write number fail_at on (1-based, 0: never).
class RecordingWriter : public Writer {
 public:
  explicit RecordingWriter(size_t fail_at = 0) : fail_at_(fail_at) {}
  base::ErrorPtr Write(std::string_view data) override {
    calls.emplace_back(data);
    if (fail_at_ != 0 && calls.size() >= fail_at_) return base::MakeError("write: Broken pipe");
    return nullptr;
  }
  int Fd() const override { return 7; }
  std::vector<std::string> calls;

 private:
  size_t fail_at_;
};

void PrintGateways(Writer& out, int count) {
  for (int i = 0; i < count; ++i) {
    auto table = sdk::terminal::NewTable(out, {"", ""});
    table->Add({"ID", "gw-" + std::to_string(i)});
    table->Add({"Name", "name with\nsecond line"});
    table->Add({"Status", "provisioned"});
    table->Print();
  }
}

TEST(BufferedWriter, ManyTablesGiveTheSameBytesInBlocks) {
  const bool saved = sdk::terminal::NoColor();
  for (const bool colour : {false, true}) {
    sdk::terminal::SetNoColor(!colour);
    StringWriter direct;
    PrintGateways(direct, 500);
    ASSERT_EQ(direct.Writes(), 500u);

    RecordingWriter target;
    {
      BufferedWriter out(target, 4096);
      EXPECT_EQ(out.Fd(), 7);
      PrintGateways(out, 500);
      EXPECT_EQ(out.Flush(), nullptr);
    }
    std::string joined;
    for (const auto& c : target.calls) joined += c;
    EXPECT_EQ(joined, direct.str()) << "colour " << colour;
    ASSERT_FALSE(target.calls.empty());
    // Every block but the last is at least the block size; the last is what was left.
    for (size_t i = 0; i + 1 < target.calls.size(); ++i) EXPECT_GE(target.calls[i].size(), 4096u) << i;
    EXPECT_LE(target.calls.size(), direct.str().size() / 4096 + 1);
  }
  sdk::terminal::SetNoColor(saved);
}

TEST(BufferedWriter, HoldsUntilABlockFillsAndFlushesTheRestOnceAndAtTheEnd) {
  RecordingWriter target;
  {
    BufferedWriter out(target, 8);
    EXPECT_EQ(out.Write("abc"), nullptr);
    EXPECT_EQ(out.Write("de"), nullptr);
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(out.Write("fghij"), nullptr);  // 10 bytes held: passed on as one block
    EXPECT_EQ(target.calls, (std::vector<std::string>{"abcdefghij"}));
    EXPECT_EQ(out.Flush(), nullptr);  // nothing held: no empty write
    EXPECT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(out.Write("k"), nullptr);
  }
  // Destruction passes on what was still held.
  EXPECT_EQ(target.calls, (std::vector<std::string>{"abcdefghij", "k"}));
}

// Bytes written in place (Extend, then Commit) join the buffer where plain
// writes would: the same order, the same blocks.
TEST(BufferedWriter, InPlaceWritesJoinTheBlocksAsWritesDo) {
  auto put = [](BufferedWriter& out, const std::string& text) {
    char* p = out.Extend(text.size());
    text.copy(p, text.size());
    return out.Commit();
  };
  RecordingWriter target;
  {
    BufferedWriter out(target, 8);
    EXPECT_EQ(put(out, "abc"), nullptr);
    EXPECT_EQ(out.Write("de"), nullptr);
    EXPECT_EQ(put(out, ""), nullptr);
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(put(out, "fghij"), nullptr);  // 10 bytes held: passed on as one block
    EXPECT_EQ(target.calls, (std::vector<std::string>{"abcdefghij"}));
    EXPECT_EQ(put(out, "k"), nullptr);
    EXPECT_EQ(out.Write("l"), nullptr);
  }
  EXPECT_EQ(target.calls, (std::vector<std::string>{"abcdefghij", "kl"}));
}

TEST(BufferedWriter, FirstFailureIsKeptAndNothingIsWrittenAfterIt) {
  RecordingWriter target(/*fail_at=*/2);
  {
    BufferedWriter out(target, 4);
    EXPECT_EQ(out.Write("1234"), nullptr);
    const auto err = out.Write("5678");
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Message(), "write: Broken pipe");
    EXPECT_EQ(out.Write("9"), err);
    // Bytes written in place after the failure go nowhere either.
    std::string("abcdef").copy(out.Extend(6), 6);
    EXPECT_EQ(out.Commit(), err);
    EXPECT_EQ(out.Flush(), err);
  }
  EXPECT_EQ(target.calls, (std::vector<std::string>{"1234", "5678"}));
}

}  // namespace
