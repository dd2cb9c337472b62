/*
 * Runs the plug-in configuration store against real files in a temporary directory and checks what
 * it reads, converts, saves and refuses. The conversion tests write one JSON object through the
 * fixture, then read the same store with the typed getters, comparing value and error together,
 * since a failed conversion still yields a value. The later tests build their own store on a path,
 * because what they check is the first use: the constructor touches nothing, and the first read or
 * change loads or creates the file. Save errors come back as a return value, whereas load errors
 * are thrown as a fatal error.
 */
#include "sdk/plugin/plugin_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <limits>

#include "sdk/plugin/plugin_context.h"
#include "unit/configuration/test_support.h"

namespace {

using namespace ox_test;
using sdk::plugin::GetResult;
using sdk::plugin::pluginConfig;
using sdk::plugin::PluginConfigInvalidTypeError;
using sdk::plugin::Value;

// A plug-in store over a file holding the given members.
class PluginStore : public ::testing::Test {
 protected:
  // Takes the members without the outer braces and replaces the fixture's store with one over the
  // new file. The returned reference points into store_, so a second call in the same test would
  // leave the first reference dangling.
  pluginConfig& With(const std::string& members) {
    WriteFile(Path(), "{" + members + "}");
    store_ = std::make_unique<pluginConfig>(Path());
    return *store_;
  }
  // Both plugins and ox-cli lie below the temporary directory, so a test that has written nothing
  // can check that neither exists until the store is first used.
  std::string Path() const { return dir_ / "plugins/ox-cli/config.json"; }

  template <class T>
  static std::string ErrorText(const GetResult<T>& r) {
    return base::MessageOf(r.err);
  }

  // Members are destroyed in reverse order, so the store goes before the directory that its file
  // lives in.
  TempDir dir_;
  std::unique_ptr<pluginConfig> store_;
};

TEST_F(PluginStore, IntegerConversions) {
  // The members are adjacent raw strings joined into one, so each piece but the last must end with
  // its comma. The text numbers cover the prefixes 0x, 0, 0o and 0b, a sign before a prefix, and
  // underscores between digits.
  auto& s = With(R"("hex":"0x1F","f":2.9,"neg":-2.9,"oct":"010","oo":"0o17","bin":"0b101","nhex":"-0x10",)"
                 R"("sep":"1_000","max":"9223372036854775807","min":"-9223372036854775808","big":1e19,)"
                 R"("over":"9223372036854775808","junk":"12abc","empty":"","b":true,"n":null,"l":[1],)"
                 R"("u":"1__0","lead":"_1")");
  // A failing case still states the value wanted, because a getter returns zero beside its error.
  struct Case {
    const char* key;
    int64_t want;
    const char* got_type;  // nullptr: no error
  };
  // Floats are cut toward zero, so -2.9 gives -2 and not -3. The number 1e19 lies above the int64
  // maximum of about 9.22e18 and is refused instead of being clamped, as is the text one past that
  // maximum. Null and a missing key both give 0 without an error, while an empty string is an
  // error. An underscore must stand singly between digits: 1_000 is 1000, but 1__0 and _1 fail.
  const Case cases[] = {
      {"hex", 31, nullptr},       {"f", 2, nullptr},
      {"neg", -2, nullptr},       {"oct", 8, nullptr},
      {"oo", 15, nullptr},        {"bin", 5, nullptr},
      {"nhex", -16, nullptr},     {"sep", 1000, nullptr},
      {"max", std::numeric_limits<int64_t>::max(), nullptr},
      {"min", std::numeric_limits<int64_t>::min(), nullptr},
      {"n", 0, nullptr},          {"missing", 0, nullptr},
      {"big", 0, "float64"},      {"over", 0, "string"},
      {"junk", 0, "string"},      {"empty", 0, "string"},
      {"b", 0, "bool"},           {"l", 0, "[]interface {}"},
      {"u", 0, "string"},         {"lead", 0, "string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto r = s.GetInt(c.key);
    EXPECT_EQ(r.value, c.want);
    if (c.got_type == nullptr) {
      EXPECT_EQ(r.err, nullptr);
    } else {
      ASSERT_NE(r.err, nullptr);
      // The typed error is checked for null before its fields are read, so an error of another
      // kind ends the test here instead of crashing it.
      const auto* e = base::As<PluginConfigInvalidTypeError>(r.err);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->Key, c.key);
      EXPECT_EQ(e->ExpectedType, "int");
      // The type in the message is that of the stored value, not of its content: the text 12abc is
      // reported as string.
      EXPECT_EQ(ErrorText(r), std::string("plugin config: invalid type of value for key '") + c.key +
                                  "', expected type int, but got " + c.got_type);
    }
  }
  // A default comes back both for a missing key and, with the error, for a bad value.
  EXPECT_EQ(s.GetIntWithDefault("missing", 7).value, 7);
  // A boolean is not taken as 1 or 0. The caller gets the default 7 and the error, so looking at
  // the value alone would hide the wrong type.
  const auto bad = s.GetIntWithDefault("b", 7);
  EXPECT_EQ(bad.value, 7);
  EXPECT_NE(bad.err, nullptr);
}

TEST_F(PluginStore, BoolFloatAndTextConversions) {
  auto& s = With(R"("yes":"yes","T":"T","zero":"0","False":"False","one":1,"t":true,)"
                 R"("e":"1e3","inf":"-Inf","pi":"+3.25","bad":"3.2.1","seven":7,"tiny":"1_0.5","hexf":"0x1p-2",)"
                 R"("half":1.5,"hundred":100,"huge":1e21,"small":0.000001,"list":[1],"txt":"x")");
  struct BoolCase {
    const char* key;
    bool want;
    bool fails;
  };
  // Text is accepted as T, 0 or False, but yes is refused, and so is the number 1: only the text
  // form of a digit converts. A missing key is false without an error.
  for (const auto& c : {BoolCase{"yes", false, true}, BoolCase{"T", true, false}, BoolCase{"zero", false, false},
                        BoolCase{"False", false, false}, BoolCase{"one", false, true}, BoolCase{"t", true, false},
                        BoolCase{"missing", false, false}}) {
    const auto r = s.GetBool(c.key);
    EXPECT_EQ(r.value, c.want) << c.key;
    EXPECT_EQ(r.err != nullptr, c.fails) << c.key;
  }
  EXPECT_EQ(ErrorText(s.GetBool("yes")),
            "plugin config: invalid type of value for key 'yes', expected type bool, but got string");
  EXPECT_EQ(s.GetBoolWithDefault("missing", true).value, true);

  struct FloatCase {
    const char* key;
    double want;
    bool fails;
  };
  // The wanted values are exactly representable, so plain equality is enough. The hexadecimal form
  // 0x1p-2 means 1 times 2 to the power -2, which is 0.25, and 1_0.5 reads as 10.5 once the
  // underscore is dropped.
  for (const auto& c : {FloatCase{"e", 1000, false}, FloatCase{"inf", -std::numeric_limits<double>::infinity(), false},
                        FloatCase{"pi", 3.25, false}, FloatCase{"bad", 0, true}, FloatCase{"seven", 7, false},
                        FloatCase{"tiny", 10.5, false}, FloatCase{"hexf", 0.25, false}, FloatCase{"t", 0, true}}) {
    const auto r = s.GetFloat(c.key);
    EXPECT_EQ(r.value, c.want) << c.key;
    EXPECT_EQ(r.err != nullptr, c.fails) << c.key;
  }
  EXPECT_EQ(ErrorText(s.GetFloat("t")),
            "plugin config: invalid type of value for key 't', expected type float, but got bool");

  struct TextCase {
    const char* key;
    const char* want;
  };
  // Numbers turn into text without an exponent, even at 1e21 and 0.000001, and 100 gets no decimal
  // point.
  for (const auto& c : {TextCase{"half", "1.5"}, TextCase{"hundred", "100"}, TextCase{"t", "true"},
                        TextCase{"huge", "1000000000000000000000"}, TextCase{"small", "0.000001"},
                        TextCase{"txt", "x"}, TextCase{"missing", ""}}) {
    const auto r = s.GetString(c.key);
    EXPECT_EQ(r.value, c.want) << c.key;
    EXPECT_EQ(r.err, nullptr) << c.key;
  }
  EXPECT_EQ(ErrorText(s.GetString("list")),
            "plugin config: invalid type of value for key 'list', expected type string, but got []interface {}");
  EXPECT_EQ(s.GetStringWithDefault("list", "d").value, "d");
}

TEST_F(PluginStore, ListAndMapConversions) {
  // Each list or map pairs elements that convert with one that may not, since a single bad element
  // decides the result of the whole value.
  auto& s = With(R"("mixed":[1,"a",true],"withobj":[1,{}],"withnull":[null,"x"],"ints":[1,"0x10",2.5],)"
                 R"("intnull":[null],"floats":[1,"2.5"],"text":"a b","m":{"a":1,"b":"x","c":null,"d":false},)"
                 R"("mbad":{"a":[1]},"obj":{"k":[1,2]})");
  EXPECT_EQ(s.GetStringSlice("mixed").value, (std::vector<std::string>{"1", "a", "true"}));
  // The object in second place cannot become text, so the 1 before it is dropped too: the result
  // is empty, not partial. The error names the type of the list, not that of the element at fault.
  const auto withobj = s.GetStringSlice("withobj");
  EXPECT_TRUE(withobj.value.empty());
  EXPECT_EQ(ErrorText(withobj),
            "plugin config: invalid type of value for key 'withobj', expected type []string, but got []interface {}");
  // A null element becomes an empty string and keeps its place, so positions in the result match
  // those in the file.
  EXPECT_EQ(s.GetStringSlice("withnull").value, (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(ErrorText(s.GetStringSlice("text")),
            "plugin config: invalid type of value for key 'text', expected type []string, but got string");

  // Elements follow the rules of the single getter: 0x10 gives 16 and 2.5 is cut to 2.
  EXPECT_EQ(s.GetIntSlice("ints").value, (std::vector<int64_t>{1, 16, 2}));
  // Null inside an integer list is an error, although GetInt on a null value gives 0 without one.
  EXPECT_NE(s.GetIntSlice("intnull").err, nullptr);
  // The comma in the searched text ends the type name, so a message that said []int64 would not
  // match.
  EXPECT_NE(base::MessageOf(s.GetIntSlice("mixed").err).find("expected type []int,"), std::string::npos);
  EXPECT_EQ(s.GetFloatSlice("floats").value, (std::vector<double>{1, 2.5}));
  EXPECT_NE(base::MessageOf(s.GetFloatSlice("mixed").err).find("expected type []float64,"), std::string::npos);

  // Map values convert as list elements do: 1 and false become text, and null becomes an empty
  // string under its key.
  EXPECT_EQ(s.GetStringMapString("m").value,
            (std::map<std::string, std::string>{{"a", "1"}, {"b", "x"}, {"c", ""}, {"d", "false"}}));
  EXPECT_EQ(ErrorText(s.GetStringMapString("mbad")),
            "plugin config: invalid type of value for key 'mbad', expected type map[string]string, but got "
            "map[string]interface {}");
  // This getter leaves the values as they are, so the nested list comes back as a list, where
  // GetStringMapString would refuse it.
  EXPECT_EQ(s.GetStringMap("obj").value.at("k"), Value::parse("[1,2]"));
  EXPECT_EQ(ErrorText(s.GetStringMap("mixed")),
            "plugin config: invalid type of value for key 'mixed', expected type map[string]interface{}, but got "
            "[]interface {}");
  EXPECT_EQ(s.GetSlice("mixed").value.size(), 3u);
  EXPECT_EQ(ErrorText(s.GetSlice("obj")),
            "plugin config: invalid type of value for key 'obj', expected type []interface{}, but got "
            "map[string]interface {}");
  EXPECT_TRUE(s.GetStringSlice("missing").value.empty());
  EXPECT_EQ(s.GetStringSlice("missing").err, nullptr);
}

TEST_F(PluginStore, PresenceAndDefaults) {
  auto& s = With(R"("nothing":null,"zero":0)");
  // A key holding null counts as absent, yet Get still returns the null. Zero is a real value and
  // counts as present.
  EXPECT_FALSE(s.Exists("nothing"));
  EXPECT_FALSE(s.Exists("missing"));
  EXPECT_TRUE(s.Exists("zero"));
  EXPECT_TRUE(s.Get("nothing").is_null());
  // The default replaces null but not 0, so the test is for absence and not for a value that
  // happens to be zero or empty.
  EXPECT_EQ(s.GetWithDefault("nothing", "d"), "d");
  EXPECT_EQ(s.GetWithDefault("zero", "d"), 0);
}

TEST_F(PluginStore, MissingFileIsCreatedAtFirstUseAndChangesAreSavedSorted) {
  // The store is built directly and not through With, which would write the file whose absence
  // matters here.
  pluginConfig s(Path());
  EXPECT_FALSE(fs::exists(dir_ / "plugins")) << "nothing is read at creation";
  // This read is the first use: it creates the directory with mode 0700 and the file with mode
  // 0600, holding an empty object.
  EXPECT_FALSE(s.Exists("k"));
  EXPECT_EQ(ReadFile(Path()), "{}");
  EXPECT_EQ(Mode(Path()), 0600u);
  EXPECT_EQ(Mode(dir_ / "plugins/ox-cli"), 0700u);

  EXPECT_EQ(s.Set("zeta", Value::parse(R"({"b":[true,null],"a":"<&>"})")), nullptr);
  // The number is above the int64 maximum but fits an unsigned 64-bit integer. It must survive
  // saving and loading without turning into a float, which would lose digits.
  EXPECT_EQ(s.Set("alpha", 12345678901234567890ull), nullptr);
  EXPECT_EQ(s.Set("mid", 2.5), nullptr);
  EXPECT_EQ(ReadFile(Path()), R"({
  "alpha": 12345678901234567890,
  "mid": 2.5,
  "zeta": {
    "a": "\u003c\u0026\u003e",
    "b": [
      true,
      null
    ]
  }
})");
  EXPECT_EQ(s.Erase("zeta"), nullptr);
  // A second store on the same path has no memory of the first, so it proves that the erase and
  // the large number reached the disk.
  pluginConfig again(Path());
  EXPECT_FALSE(again.Exists("zeta"));
  EXPECT_EQ(again.Get("alpha"), Value(12345678901234567890ull));
}

TEST_F(PluginStore, DamagedFileIsKeptAndReplacedByTheEmptyStore) {
  // The text is valid JSON but not an object, which is enough for the file to count as damaged.
  WriteFile(Path(), "[1,2,3]");
  pluginConfig s(Path());
  EXPECT_FALSE(s.Exists("x"));
  EXPECT_EQ(ReadFile(Path()), "{}");
  EXPECT_EQ(ReadFile(Path() + ".damaged"), "[1,2,3]");
}

TEST_F(PluginStore, SaveFailureIsReportedAndTheChangeStaysInMemory) {
  pluginConfig s(Path());
  EXPECT_EQ(s.Set("a", 1), nullptr);
  // The plug-in's directory turns into a file: the next save cannot be written.
  fs::remove_all(dir_ / "plugins/ox-cli");
  // With a plain file in place of the directory, the path cannot be opened even by root, so the
  // failure does not depend on who runs the test.
  WriteFile(dir_ / "plugins/ox-cli", "not a directory");
  const auto err = s.Set("b", 2);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Message(), "Unable to save plugin config: write " + Path() + ": not a directory");
  // The caller has been told of the failed save, but the running process goes on seeing the new
  // value.
  EXPECT_EQ(s.GetInt("b").value, 2);
}

// A load that fails, or refuses the file or its directory, is fatal; a
// refused file is left as it was.
TEST(PluginStoreLoad, FailureIsFatal) {
  // make prepares the path and message builds the wanted text from it, because the temporary path
  // is known only when the case runs.
  struct Case {
    const char* name;
    std::function<void(const TempDir&, const std::string&)> make;
    std::function<std::string(const std::string&)> message;
  };
  const auto dir_of = [](const std::string& path) { return fs::path(path).parent_path().string(); };
  const Case cases[] = {
      {"plug-ins directory is a file",
       [](const TempDir& d, const std::string&) { WriteFile(d / "plugins", "a file where the directory belongs"); },
       [](const std::string& path) { return "write " + path + ": not a directory"; }},
      {"file is a FIFO",
       [](const TempDir& d, const std::string& path) {
         // mkfifo does not create parent directories, so they must be there first.
         fs::create_directories(d / "plugins/ox-cli");
         // A failed assertion in this lambda only leaves the lambda; the loop goes on with the
         // case.
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
       },
       [](const std::string& path) { return "read " + path + ": not a regular file"; }},
      {"file larger than any configuration",
       [](const TempDir&, const std::string& path) {
         WriteFile(path, "{}");
         // Extends the file to 64 MiB, well over the limit of 16 MiB named in the message, without
         // writing that much data.
         ASSERT_EQ(::truncate(path.c_str(), off_t{64} << 20), 0);
       },
       [](const std::string& path) { return "read " + path + ": larger than 16 MiB"; }},
      {"directory writable by everyone",
       [](const TempDir& d, const std::string& path) {
         // The content would count as damaged if it were loaded. That it is still in place
         // afterwards shows that the directory is checked before the file is judged.
         WriteFile(path, "[damaged]");
         fs::permissions(d / "plugins/ox-cli", fs::perms::all);
       },
       [&](const std::string& path) { return "directory " + dir_of(path) + " is writable by every user (mode 0777)"; }},
      {"another user's file",
       [](const TempDir&, const std::string& path) {
         WriteFile(path, R"({"theirs": true})");
         ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
       },
       [](const std::string& path) { return "read " + path + ": belongs to another user (uid 65534)"; }},
      {"another user's lock file beside it",
       [](const TempDir&, const std::string& path) {
         WriteFile(path, "{}");
         WriteFile(path + ".lock", "");
         // The configuration file itself is in order here; the owner of the lock file alone is
         // enough to stop the load.
         ASSERT_EQ(::chown((path + ".lock").c_str(), 65534, 65534), 0);
       },
       [](const std::string& path) { return "lock " + path + ".lock: belongs to another user (uid 65534)"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The skip goes by the start of the case name, so a renamed case, or a new one that needs
    // chown, must keep the prefix "another user".
    if (std::string(c.name).rfind("another user", 0) == 0 && ::geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.name << ": giving a file to another user needs root\n";
      continue;
    }
    TempDir dir;
    const std::string path = dir / "plugins/ox-cli/config.json";
    c.make(dir, path);
    struct stat before {};
    // Looks at the directory entry itself. In the first case plugins is a plain file, so the call
    // fails and the checks on an untouched file are left out.
    const bool existed = ::lstat(path.c_str(), &before) == 0;
    pluginConfig s(path);
    try {
      // The constructor reads nothing, so the fatal error is expected from this first read.
      s.Get("x");
      ADD_FAILURE() << "no fatal error";
    } catch (const sdk::plugin::FatalConfigError& e) {
      EXPECT_EQ(std::string(e.what()), c.message(path));
    }
    if (existed) {
      struct stat after {};
      ASSERT_EQ(::lstat(path.c_str(), &after), 0);
      // The same inode and size show that the file was neither replaced by a new one nor rewritten
      // at another length.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(Entries(dir.path() / "plugins/ox-cli").front(), "config.json");
      // A lock file is the only neighbour allowed, so a copy set aside as damaged would make the
      // count too high.
      EXPECT_LE(Entries(dir.path() / "plugins/ox-cli").size(), fs::exists(path + ".lock") ? 2u : 1u);
    }
  }
}

}  // namespace
