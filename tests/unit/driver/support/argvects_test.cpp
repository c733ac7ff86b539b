// Unit tests of the argument vector: growth, the null terminator, removal, prepend, lookups, the
// command echo printer, and the splitters and joiners built on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/test_helpers.h"
#include "support/argvects.h"
#include "support/text.h"

namespace {

// Checks the argument vector by building small vectors and comparing their items, kinds and tags,
// three arrays that run in parallel with a null entry after the last item. The first tests pin
// what is stored, how room grows, and how removal, prepending and copying keep the arrays in step.
// Later ones feed tables of texts through the echo printer, the splitters and the joiners. The
// tests share no vector, so their order does not matter. The helper here lets the printer write to
// a memory stream and hands the result back as a string.
std::string printed(const argvec& v, bool multi_line, bool force) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  av_print(f, &v, multi_line, force);
  // The close must come before buf and len are read: a memory stream settles both on a flush or
  // close. The buffer then belongs to the caller, hence the free after the copy.
  std::fclose(f);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

// Skipped texts must not even cause an allocation, so the arrays stay null and the lookups have to
// cope with a vector that has none.
TEST(Argvec, NullAndEmptyTextsAreNotStored) {
  argvec v{};
  av_push(&v, nullptr, INPUT_KIND_ARG);
  av_push(&v, "", INPUT_KIND_ARG);
  av_prepend(&v, "", INPUT_KIND_ARG);
  EXPECT_EQ(v.count, 0u);
  EXPECT_EQ(v.capacity, 0u);
  EXPECT_EQ(v.items, nullptr);
  EXPECT_EQ(v.kinds, nullptr);
  EXPECT_EQ(v.tags, nullptr);
  EXPECT_EQ(av_lacks(&v, "x"), 1);
  EXPECT_EQ(av_count_kind(&v, INPUT_KIND_ARG), 0u);
}

// The counterpart of av_push for positions that matter: were the empty text dropped here, "t.c"
// would move up and become the value of "-o".
TEST(Argvec, AnArgumentKeepsItsPlaceEvenWhenEmpty) {
  argvec v{};
  for (const char* item : {"-o", "", "t.c"}) av_push_arg(&v, item, INPUT_KIND_ARG);
  EXPECT_EQ(items_of(v), (strings{"-o", "", "t.c"}));
  EXPECT_EQ(v.items[3], nullptr);
  EXPECT_EQ(v.tags[1], -1);
  av_free(&v);
}

TEST(Argvec, GrowsFrom200ByDoublingAndKeepsTheNullEntry) {
  argvec v{};
  std::vector<std::string> texts;
  // All texts are built before the first push, because a growing std::vector moves its strings and
  // could invalidate a pointer from c_str() handed out earlier.
  for (int i = 0; i < 401; i++) texts.push_back("item" + std::to_string(i));
  // 199 items and the null entry fill the first 200 slots exactly, so this loop stops just short
  // of a growth.
  for (int i = 0; i < 199; i++) av_push(&v, texts[i].c_str(), INPUT_KIND_OBJECT);
  EXPECT_EQ(v.capacity, 200u);
  EXPECT_EQ(v.items[199], nullptr);
  av_push(&v, texts[199].c_str(), INPUT_KIND_OBJECT);  // needs room for the item and the null
  EXPECT_EQ(v.capacity, 400u);
  // Item 400 brings the need to 400 items plus the null, which still fits no 400 slots: 401 are
  // needed and the capacity doubles to 800.
  for (int i = 200; i < 401; i++) av_push(&v, texts[i].c_str(), INPUT_KIND_ARG);
  EXPECT_EQ(v.count, 401u);
  EXPECT_EQ(v.capacity, 800u);
  EXPECT_EQ(v.items[401], nullptr);
  EXPECT_STREQ(v.items[400], "item400");
  EXPECT_EQ(v.tags[400], -1);
  EXPECT_EQ(av_count_kind(&v, INPUT_KIND_OBJECT), 200u);
  av_free(&v);
  EXPECT_EQ(v.count, 0u);
  EXPECT_EQ(v.capacity, 0u);
  EXPECT_EQ(v.items, nullptr);
}

// The cases cover the middle, the end, a duplicate, a text that merely starts like an item, and
// the last remaining item. With "a", "b", "a" the later "a" survives, giving "b", "a".
TEST(Argvec, RemoveTakesTheFirstExactMatchOnly) {
  struct Case {
    std::vector<const char*> start;
    const char* remove;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"a", "b", "c"}, "b", {"a", "c"}},
      {{"a", "b", "c"}, "c", {"a", "b"}},
      {{"a", "b", "a"}, "a", {"b", "a"}},
      {{"a", "b"}, "bb", {"a", "b"}},
      {{"a"}, "a", {}},
  };
  for (const Case& c : cases) {
    argvec v{};
    for (const char* s : c.start) av_push(&v, s, INPUT_KIND_ARG);
    av_remove(&v, c.remove);
    EXPECT_EQ(items_of(v), c.expected) << "removing " << c.remove;
    // Holds for the emptied vector too: its array stays allocated and items[0] is the null entry.
    EXPECT_EQ(v.items[v.count], nullptr);
    av_free(&v);
  }
}

// Different kinds and tags per item show a shift that forgets one of the arrays: "b" goes from
// index 1 to 0 and has to bring INPUT_KIND_CXX and 7 along.
TEST(Argvec, RemoveMovesKindsAndTagsWithTheItems) {
  argvec v{};
  av_push(&v, "a", INPUT_KIND_C);
  av_push(&v, "b", INPUT_KIND_CXX);
  av_set_last_tag(&v, 7);
  av_push(&v, "c", INPUT_KIND_OBJECT);
  av_set_last_tag(&v, 9);
  av_remove(&v, "a");
  ASSERT_EQ(v.count, 2u);
  EXPECT_EQ(v.kinds[0], INPUT_KIND_CXX);
  EXPECT_EQ(v.tags[0], 7);
  EXPECT_EQ(v.kinds[1], INPUT_KIND_OBJECT);
  EXPECT_EQ(v.tags[1], 9);
  av_free(&v);
}

TEST(Argvec, PrependKeepsKindsAndTagsOfTheMovedItems) {
  argvec v{};
  av_push(&v, "b", INPUT_KIND_C);
  av_set_last_tag(&v, 5);
  av_push(&v, "c", INPUT_KIND_LIBRARY);
  av_prepend(&v, "a", INPUT_KIND_DRIVER_OPTION);
  EXPECT_EQ(items_of(v), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(v.kinds[0], INPUT_KIND_DRIVER_OPTION);
  EXPECT_EQ(v.tags[0], -1);
  EXPECT_EQ(v.kinds[1], INPUT_KIND_C);
  EXPECT_EQ(v.tags[1], 5);
  EXPECT_EQ(v.kinds[2], INPUT_KIND_LIBRARY);
  EXPECT_EQ(v.items[3], nullptr);
  // A null text must leave the vector alone before anything is shifted, or the tag 5 would no
  // longer sit at index 1.
  av_prepend(&v, nullptr, INPUT_KIND_ARG);
  EXPECT_EQ(items_of(v), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(v.tags[1], 5);
  av_free(&v);
}

TEST(Argvec, CopiesKeepKindsAndTags) {
  argvec src{};
  av_push(&src, "x.o", INPUT_KIND_OBJECT);
  // The flag and tag setters act on the last item, so each call has to follow its push directly;
  // after the next push it would mark "-lm" instead.
  av_set_last_flag(&src, ITEM_FLAG_KIND_DRIVER_MADE);
  av_push(&src, "-lm", INPUT_KIND_LIBRARY);
  av_set_last_tag(&src, 3);
  argvec dst{};
  av_push(&dst, "first", INPUT_KIND_ARG);
  av_append_all(&dst, &src);
  // Copies the single item at index 1 of src, which is why "-lm" and its tag 3 appear twice in
  // dst.
  av_push_from(&dst, &src, 1);
  EXPECT_EQ(items_of(dst), (std::vector<std::string>{"first", "x.o", "-lm", "-lm"}));
  EXPECT_EQ(dst.kinds[1], INPUT_KIND_OBJECT);
  EXPECT_EQ(av_item_flag(&dst, 1), ITEM_FLAG_KIND_DRIVER_MADE);
  EXPECT_EQ(dst.tags[2], 3);
  EXPECT_EQ(dst.tags[3], 3);
  av_append_all(&src, &src);  // a vector appended to itself doubles once
  EXPECT_EQ(items_of(src), (std::vector<std::string>{"x.o", "-lm", "x.o", "-lm"}));
  av_free(&src);
  av_free(&dst);
}

TEST(Argvec, LookupsAndFlags) {
  argvec v{};
  av_push(&v, "-O2", INPUT_KIND_DRIVER_OPTION);
  av_push(&v, "-fsycl-targets=spir64", INPUT_KIND_DRIVER_OPTION);
  EXPECT_EQ(av_lacks(&v, "-O2"), 0);
  EXPECT_EQ(av_lacks(&v, "-O"), 1);
  // The length decides how much of the text counts: 15 characters end at the "=", 7 end at
  // "-fsycl-", and with 8 the "x" joins the comparison and the match fails. The lookups answer 1
  // for absent, 0 for present.
  EXPECT_EQ(av_lacks_prefix(&v, "-fsycl-targets=x", 15), 0);
  EXPECT_EQ(av_lacks_prefix(&v, "-fsycl-x", 7), 0);
  EXPECT_EQ(av_lacks_prefix(&v, "-fsycl-x", 8), 1);
  EXPECT_EQ(av_count_kind(&v, INPUT_KIND_DRIVER_OPTION), 2u);
  EXPECT_EQ(av_count(&v), 2u);
  EXPECT_EQ(av_items(&v), v.items);
  av_set_last_tag(&v, 0x1200);
  av_set_last_flag(&v, ITEM_FLAG_KIND_DRIVER_MADE);
  EXPECT_EQ(v.tags[1], 0x1201);  // only the low byte changes
  av_init(&v);                   // zeroes without freeing: a fresh empty record
  EXPECT_EQ(v.count, 0u);
}

// Item 0 is the program and is not echoed. A space or a parenthesis, even a lone closing one, puts
// an item in double quotes, and force quotes the plain ones as well. In multi-line form an item
// gets a four-space indent and its own line, and a further newline ends the echo.
TEST(Argvec, EchoPrinter) {
  struct Item {
    const char* text;
    input_kind kind;
    bool hidden;
  };
  struct Case {
    std::vector<Item> items;
    bool multi_line;
    bool force;
    std::string expected;
  };
  const Item prog{"tool", INPUT_KIND_DRIVER_OPTION, false};
  const Case cases[] = {
      {{prog}, false, false, "\n"},
      {{prog}, true, false, "\n"},
      {{prog, {"-c", INPUT_KIND_DRIVER_OPTION, false}, {"a b.c", INPUT_KIND_C, false}},
       false, false, " -c \"a b.c\"\n"},
      {{prog, {"f(x)", INPUT_KIND_ARG, false}, {"y)", INPUT_KIND_ARG, false}}, false, false,
       " \"f(x)\" \"y)\"\n"},
      {{prog, {"-c", INPUT_KIND_DRIVER_OPTION, false}, {"x", INPUT_KIND_ARG, false}}, false, true,
       " \"-c\" \"x\"\n"},
      // A hidden option is left out; a hidden object is printed.
      {{prog, {"-secret", INPUT_KIND_DRIVER_OPTION, true}, {"gen.o", INPUT_KIND_OBJECT, true}},
       false, false, " gen.o\n"},
      {{prog, {"-c", INPUT_KIND_DRIVER_OPTION, false}, {"a b", INPUT_KIND_ARG, false}}, true,
       false, "    -c \\\n    \"a b\"\n\n"},
      // The continuation mark follows the array, even when the next item is hidden.
      {{prog, {"-c", INPUT_KIND_DRIVER_OPTION, false}, {"-h", INPUT_KIND_DRIVER_OPTION, true}},
       true, false, "    -c \\\n\n"},
  };
  for (const Case& c : cases) {
    argvec v{};
    for (const Item& it : c.items) {
      av_push(&v, it.text, it.kind);
      if (it.hidden) av_set_last_flag(&v, ITEM_FLAG_KIND_DRIVER_MADE);
    }
    EXPECT_EQ(printed(v, c.multi_line, c.force), c.expected);
    av_free(&v);
  }
}

// Both splitters break at spaces and not at tabs, but the shell one treats double quotes as
// grouping and drops them. So -DX="1 2"3 y gives three option words, yet two shell words, -DX=1 23
// and y. A quoted empty text yields no shell word.
TEST(Argvec, WordSplitters) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
    std::vector<std::string> shell_words;
  };
  const Case cases[] = {
      {nullptr, {}, {}},
      {"", {}, {}},
      {"-a  -b", {"-a", "-b"}, {"-a", "-b"}},
      {" -a ", {"-a"}, {"-a"}},
      {"a \"b c\" d", {"a", "\"b", "c\"", "d"}, {"a", "b c", "d"}},
      {"\"\"", {"\"\""}, {}},
      {"-DX=\"1 2\"3 y", {"-DX=\"1", "2\"3", "y"}, {"-DX=1 23", "y"}},
      {"a\tb", {"a\tb"}, {"a\tb"}},
  };
  for (const Case& c : cases) {
    argvec words{};
    argvec shell{};
    av_split_option_words(&words, c.text);
    av_split_shell_words(&shell, c.text);
    EXPECT_EQ(items_of(words), c.words) << (c.text ? c.text : "null");
    EXPECT_EQ(items_of(shell), c.shell_words) << (c.text ? c.text : "null");
    EXPECT_EQ(av_count_kind(&words, INPUT_KIND_DRIVER_OPTION), words.count);
    EXPECT_EQ(av_count_kind(&shell, INPUT_KIND_DRIVER_OPTION), shell.count);
  }
  // Unlike the word splitters, du_split_at keeps empty pieces: n separators give n + 1 pieces, so
  // "a::b" gives three and an empty text gives one.
  const std::pair<const char*, std::vector<std::string_view>> splits[] = {
      {"", {""}}, {"a", {"a"}}, {"a::b", {"a", "", "b"}}, {":a:", {"", "a", ""}}};
  for (const auto& [text, pieces] : splits) EXPECT_EQ(du_split_at(text, ':'), pieces) << text;
  argvec objs{};
  av_split_words(&objs, "a.o b.o", INPUT_KIND_OBJECT);
  EXPECT_EQ(av_count_kind(&objs, INPUT_KIND_OBJECT), 2u);
}

// One splitter drops empty pieces, the other keeps their positions with the placeholder "EmPtY",
// so "a,,b" gives two pieces or three fields. A backslash before a comma prevents the split and
// stays in the piece.
TEST(Argvec, CommaSplitters) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
    std::vector<std::string> with_placeholders;
  };
  const Case cases[] = {
      {"a,b", {"a", "b"}, {"a", "b"}},
      {"a,", {"a"}, {"a", "EmPtY"}},
      {",", {}, {"EmPtY", "EmPtY"}},
      {"a", {"a"}, {"a"}},
      {"", {}, {"EmPtY"}},
      {",a", {"a"}, {"EmPtY", "a"}},
      {"a,,b", {"a", "b"}, {"a", "EmPtY", "b"}},
      {"a\\,b,c", {"a\\,b", "c"}, {"a\\,b", "c"}},
      // An escaped comma at the very end stays with its piece; it adds no placeholder.
      {"a,b\\,", {"a", "b\\,"}, {"a", "b\\,"}},
  };
  for (const Case& c : cases) {
    argvec pieces{};
    argvec fields{};
    av_split_commas(&pieces, c.text);
    av_split_commas_empty(&fields, c.text);
    EXPECT_EQ(items_of(pieces), c.pieces) << c.text;
    EXPECT_EQ(items_of(fields), c.with_placeholders) << c.text;
    EXPECT_EQ(av_count_kind(&pieces, INPUT_KIND_ARG), pieces.count);
    EXPECT_EQ(av_count_kind(&fields, INPUT_KIND_OBJECT), fields.count);
  }
  argvec none{};
  av_split_commas(&none, nullptr);
  EXPECT_EQ(none.count, 0u);

  // Both calls append to the same list and put their prefix on each piece. The empty piece between
  // the two commas is dropped, so no bare "D:" appears.
  argvec lists{};
  av_push_enable_items(&lists, "10006,warn");
  av_push_disable_items(&lists, "a\\,b,,c");
  EXPECT_EQ(items_of(lists), (std::vector<std::string>{"E:10006", "E:warn", "D:a\\,b", "D:c"}));
}

TEST(Argvec, JoinsAndPairs) {
  argvec src{};
  argvec v{};
  // An empty source joins to null rather than to an empty text, and the prefixed form then stores
  // nothing, not a lone "-targets=".
  EXPECT_EQ(av_join_commas(&src), nullptr);
  av_push_comma_joined(&v, &src, "-targets=");
  EXPECT_EQ(v.count, 0u);
  av_push(&src, "a", INPUT_KIND_ARG);
  av_push(&src, "b", INPUT_KIND_OBJECT);
  EXPECT_EQ(take(av_join_commas(&src)), "a,b");
  av_push_comma_joined(&v, &src, "-targets=");
  av_push_pair(&v, "-o", "out", false);
  av_push_pair(&v, "-mllvm", "-secret", true);
  av_push_pair(&v, nullptr, "alone", true);
  av_push_pair(&v, "-x", "", true);  // the empty value is not stored, nothing else is flagged
  EXPECT_EQ(items_of(v), (std::vector<std::string>{"-targets=a,b", "-o", "out", "-mllvm",
                                                   "-secret", "alone", "-x"}));
  const item_flag_kind unset = ITEM_FLAG_KIND_UNSET, made = ITEM_FLAG_KIND_DRIVER_MADE;
  // The flag covers both halves of a pair: "-mllvm" is marked as well as "-secret", and so is an
  // item whose partner was null or empty.
  const std::vector<item_flag_kind> flags = {unset, unset, unset, made, made, made, made};
  for (uint32_t i = 0; i < v.count; i++) {
    EXPECT_EQ(av_item_flag(&v, i), flags[i]) << v.items[i];
    EXPECT_EQ(v.kinds[i], INPUT_KIND_DRIVER_OPTION);
  }
  EXPECT_EQ(av_has_object(&src, "b"), 1);
  // "a" is in the vector, but as INPUT_KIND_ARG; the lookup needs text and kind to match.
  EXPECT_EQ(av_has_object(&src, "a"), 0);
  EXPECT_EQ(av_has_item_kind(&src, "a", INPUT_KIND_ARG), 1);
  // A null name is allowed, as with "alone" above, but a null value ends the run with status 1.
  // The death test does this in a child process, so the test itself goes on.
  EXPECT_EXIT(av_push_pair(&v, "-o", nullptr, false), testing::ExitedWithCode(1),
              "internal error: Assertion failed");
}

}  // namespace
