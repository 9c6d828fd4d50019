/*
 * Checks the name index and its cache in memory alone, with made-up names and paths and no real
 * directory. The first three tests cover one index: which spelling a lookup picks, what a removal
 * leaves behind, and how wildcard results are ordered. The last two cover the cache: changes to
 * unknown directories, dropping a tree, and eviction by last use. In these, Find is itself a use
 * that renews an entry's stamp, so the order of the calls matters.
 */
#include "platform/dir_index.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(DirIndexTest, FindPrefersExactThenLowestSpelling) {
  DirIndex index;
  for (const char* name : {"dup.txt", "Dup.txt", "DUP.TXT", "other", "readme.TXT"}) index.Add(name);
  index.Add("Dup.txt");  // twice is once
  // Six adds with one repeat leave five names.
  EXPECT_EQ(index.size(), 5u);
  struct Case {
    const char* asked;
    const char* found;  // nullptr: none
  };
  const Case cases[] = {
      {"dup.txt", "dup.txt"},       {"Dup.txt", "Dup.txt"}, {"DUP.TXT", "DUP.TXT"},
      {"dUP.txt", "DUP.TXT"},  // no exact one: bytewise lowest
      {"README.TXT", "readme.TXT"}, {"OTHER", "other"},     {"missing", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    std::optional<std::string> found = index.Find(c.asked);
    ASSERT_EQ(found.has_value(), c.found != nullptr);
    if (found) {
      EXPECT_EQ(*found, c.found);
    }
  }
}

TEST(DirIndexTest, RemoveKeepsOtherSpellings) {
  DirIndex index;
  index.Add("DUP.TXT");
  index.Add("dup.txt");
  index.Remove("DUP.TXT");
  index.Remove("Dup.Txt");  // not present: nothing happens
  EXPECT_EQ(index.size(), 1u);
  // The exact spelling is gone, so the lookup falls back to the one left in the group.
  EXPECT_EQ(index.Find("DUP.TXT").value_or(""), "dup.txt");
  index.Remove("dup.txt");
  EXPECT_FALSE(index.Find("dup.txt").has_value());
  EXPECT_EQ(index.size(), 0u);
}

TEST(DirIndexTest, MatchIsSortedAndIgnoresCase) {
  DirIndex index;
  for (const char* name : {"b.msg", "A.MSG", "c.txt", "a.msg", "NOEXT"}) index.Add(name);
  // Capitals have lower byte values than small letters, so A.MSG comes before a.msg.
  EXPECT_EQ(index.Match("*.MSG"), (std::vector<std::string>{"A.MSG", "a.msg", "b.msg"}));
  // A pattern in small letters, with a dot, still matches a capital name that has none.
  EXPECT_EQ(index.Match("noext.*"), (std::vector<std::string>{"NOEXT"}));
  EXPECT_TRUE(index.Match("*.ZIP").empty());
}

TEST(DirIndexTest, CacheChangesOnlyIndexedDirectoriesAndForgetsTrees) {
  DirIndexCache cache;
  cache.AddName("/never/read", "X");  // will be read in full when first used
  EXPECT_EQ(cache.Find("/never/read"), nullptr);

  // Empty indexes add nothing to the name total, so none of the four is evicted.
  for (const char* dir : {"/a", "/a/b", "/a/b/c", "/a/bc"}) cache.Put(dir, DirIndex{});
  cache.AddName("/a", "NEW");
  EXPECT_TRUE(cache.Find("/a")->Find("new").has_value());
  cache.RemoveName("/a", "NEW");
  EXPECT_FALSE(cache.Find("/a")->Find("new").has_value());

  cache.ForgetTree("/a/b");
  EXPECT_EQ(cache.Find("/a/b"), nullptr);
  EXPECT_EQ(cache.Find("/a/b/c"), nullptr);
  EXPECT_NE(cache.Find("/a/bc"), nullptr);  // a sibling that shares the prefix
  EXPECT_NE(cache.Find("/a"), nullptr);
}

// Makes an index of exactly count names, F0 upward, all distinct even in upper case.
DirIndex Named(int count) {
  DirIndex index;
  for (int i = 0; i < count; ++i) index.Add("F" + std::to_string(i));
  return index;
}

TEST(DirIndexTest, CacheDropsTheDirectoriesUsedLongestAgoPastItsBound) {
  DirIndexCache cache(10);
  cache.Put("/one", Named(4));
  cache.Put("/two", Named(4));
  ASSERT_NE(cache.Find("/one"), nullptr);  // used since /two: /two is now the oldest
  // The total reaches 12, past the bound of 10; dropping /two brings it to 8, so eviction stops
  // there.
  cache.Put("/three", Named(4));
  EXPECT_EQ(cache.Find("/two"), nullptr);
  EXPECT_NE(cache.Find("/one"), nullptr);
  EXPECT_NE(cache.Find("/three"), nullptr);
  // One directory larger than the bound is kept, alone.
  DirIndex& big = cache.Put("/big", Named(20));
  EXPECT_EQ(big.size(), 20u);
  // Of 28 names, both older directories go; the 20 left still exceed 10, but the last entry is
  // never dropped.
  EXPECT_EQ(cache.Find("/one"), nullptr);
  EXPECT_EQ(cache.Find("/three"), nullptr);
  // The reference from Put still points at the stored index after the evictions.
  EXPECT_EQ(cache.Find("/big"), &big);
}

}  // namespace
}  // namespace quorvane
