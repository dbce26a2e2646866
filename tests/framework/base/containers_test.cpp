/*
 * Checks a growable array list, a keyed table that remembers slot order and a list that reports
 * bad indices. The tests drive each container through a sequence of changes and compare contents,
 * order and, for the array list, capacity after the steps that matter. Bad indices and missing
 * keys yield default values instead of exceptions; where an error line is expected too, a fixture
 * opens the log threshold and a ConsoleCapture counts the lines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "framework/base/lum_array_list.h"
#include "framework/base/lum_log.h"
#include "framework/base/varn_obj_dictionary.h"
#include "framework/base/varn_obj_list.h"

namespace {

// Copying through begin() and end() gives a plain vector, which compares the stored elements and
// their order in one step and ignores spare capacity.
template <class T>
std::vector<T> Items(const fw::LumArrayList<T>& list) {
    return std::vector<T>(list.begin(), list.end());
}

// The log threshold is process-wide, so it is opened for these tests only and closed again in
// teardown.
class ContainerErrorsLogged : public ::testing::Test {
protected:
    void SetUp() override { fw::LumLog::LogLevel = fw::LumLog::Type::Error; }
    void TearDown() override { fw::LumLog::LogLevel = fw::LumLog::Type::None; }
};

TEST(LumArrayListTest, GrowsFromTheInitialCapacityByDoublingOrByTheStep) {
    // The first argument is the initial capacity and the second the growth step; a step of 0
    // selects doubling.
    fw::LumArrayList<int> doubling(8, 0);
    EXPECT_EQ(doubling.Capacity(), 0);  // nothing allocated before the first Add
    std::vector<int> seen;
    for (int i = 1; i <= 17; ++i) {
        doubling.Add(i);
        // Capacity is sampled on both sides of each growth: it is 8 after adds 1 and 8, 16 after
        // adds 9 and 16, and 32 after add 17.
        if (i == 1 || i == 8 || i == 9 || i == 16 || i == 17) seen.push_back(doubling.Capacity());
    }
    EXPECT_EQ(seen, (std::vector<int>{8, 8, 16, 16, 32}));
    EXPECT_EQ(doubling.Count(), 17);
    EXPECT_EQ(doubling[16], 17);

    fw::LumArrayList<int> stepped(2, 3);
    for (int i = 0; i < 6; ++i) stepped.Add(i);
    EXPECT_EQ(stepped.Capacity(), 8);  // 2, 5, 8
    // The argument is added to the current capacity, not to the count and not taken as a new
    // total: 8 + 10 = 18.
    stepped.AllocateMore(10);
    EXPECT_EQ(stepped.Capacity(), 18);
    EXPECT_EQ(Items(stepped), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // Doubling 0 would give 0 again, so two adds check that the list finds room both at the first
    // allocation and at the next growth.
    fw::LumArrayList<int> tiny(0, 0);  // a capacity below 1 still works
    tiny.Add(4);
    tiny.Add(5);
    EXPECT_EQ(Items(tiny), (std::vector<int>{4, 5}));
}

TEST(LumArrayListTest, BadIndicesReadDefaultsAndChangeNothing) {
    fw::LumArrayList<std::shared_ptr<int>> empty(4, 0);
    EXPECT_EQ(empty[0], nullptr);  // no buffer yet
    empty.RemoveAt(0);
    empty.Set(0, std::make_shared<int>(1));
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.IndexOf(nullptr), -1);

    fw::LumArrayList<int> list(4, 0);
    list.Add(1);
    list.Add(2);
    // The values cover below the range, exactly the count, and far beyond. Index 2 still lies
    // inside the requested capacity of 4, so the limit has to be the count.
    for (int bad : {-1, 2, 100}) {
        EXPECT_EQ(list[bad], 0) << bad;
        EXPECT_EQ(list.At(bad), nullptr) << bad;
        list.Set(bad, 9);
        list.RemoveAt(bad);
    }
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2}));
}

TEST(LumArrayListTest, InsertRemoveKeepOrder) {
    fw::LumArrayList<std::string> list(2, 0);
    // The contents grow as c, then a c, a c d, a c d e, and finally a b c d e, so no position
    // outside the range is lost or rejected.
    list.Insert(5, "c");  // past the end appends
    list.Insert(0, "a");
    list.Insert(-1, "d");  // negative appends
    list.Insert(list.Count(), "e");
    list.Insert(1, "b");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    EXPECT_FALSE(list.Remove("x"));
    EXPECT_EQ(list.Count(), 5);
    EXPECT_TRUE(list.Remove("c"));
    list.RemoveAt(0);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"b", "d", "e"}));
    EXPECT_TRUE(list.Contains("e"));
    // The supplied comparison replaces equality, so "E" finds "e" at index 2 of b, d, e.
    EXPECT_EQ(list.IndexOf("E",
                           [](const std::string& a, const std::string& b) {
                               return a.size() == b.size() && std::tolower(a[0]) == std::tolower(b[0]);
                           }),
              2);
}

TEST(LumArrayListTest, ClearKeepsTheBufferAndReleaseDropsIt) {
    fw::LumArrayList<int> list(2, 0);
    // The third add doubles the capacity from 2 to 4, which gives Clear a grown buffer to keep.
    for (int i = 1; i <= 3; ++i) list.Add(i);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i], 0);
    list.Add(7);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list[1], 0);  // vacated slots hold the default value

    list.Release();
    EXPECT_EQ(list.Capacity(), 0);
    list.Add(8);
    // After Release the list starts over from its initial capacity of 2, not from the 4 it had
    // reached.
    EXPECT_EQ(list.Capacity(), 2);
    EXPECT_EQ(Items(list), (std::vector<int>{8}));
}

TEST_F(ContainerErrorsLogged, DictionaryKeepsInsertionOrderAndRefillsRemovedSlots) {
    fw::VarnObjDictionary<unsigned int, std::string> table(4);
    table.Add(10, "a");
    table.Add(20, "b");
    // Set covers both cases: key 30 is missing and gets inserted, while key 20 below exists and is
    // overwritten. Add refuses an existing key.
    table.Set(30, "c");
    table.Set(20, "B");  // replaces in place
    EXPECT_EQ(table.Keys(), (std::vector<unsigned int>{10, 20, 30}));
    EXPECT_EQ(table.Get(20), "B");

    EXPECT_TRUE(table.Remove(10));
    EXPECT_FALSE(table.Remove(10));
    table.Add(40, "d");  // takes the freed first slot
    std::vector<std::string> values;
    table.ForEach([&](unsigned int, const std::string& v) { values.push_back(v); });
    // The visit follows slots, not time of insertion: 40 was added last but comes first, because
    // it reuses the slot that 10 left.
    EXPECT_EQ(values, (std::vector<std::string>{"d", "B", "c"}));

    // Capturing starts here so that the count covers just the refused duplicate and the failed
    // Get.
    engine::ConsoleCapture console;
    EXPECT_FALSE(table.Add(40, "again"));
    EXPECT_EQ(table.Get(40), "d");
    EXPECT_EQ(table.Get(99), "");  // missing: default value and an error line
    EXPECT_EQ(console.Count(engine::ConsoleLevel::Error), 2);

    std::string out = "unchanged";
    EXPECT_FALSE(table.TryGetValue(99, out));
    EXPECT_TRUE(table.TryGetValue(30, out));
    EXPECT_EQ(out, "c");
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_FALSE(table.ContainsKey(30));
}

TEST(VarnObjDictionaryTest, PathKeysCanIgnoreLetterCase) {
    // Hash and equality must ignore case together. If only the equality did, two spellings could
    // hash to different buckets and never be compared.
    fw::VarnObjDictionary<std::string, int, fw::OrdinalIgnoreCaseHash, fw::OrdinalIgnoreCaseEqual> paths;
    paths.Add("Lobby/UILobbyWnd", 1);
    EXPECT_TRUE(paths.ContainsKey("lobby/uilobbywnd"));
    EXPECT_FALSE(paths.Add("LOBBY/UILOBBYWND", 2));
    EXPECT_FALSE(paths.ContainsKey("Lobby/UILobbyWnd2"));
    // The refused second Add leaves the spelling of the first key in place.
    EXPECT_EQ(paths.Keys(), (std::vector<std::string>{"Lobby/UILobbyWnd"}));
}

TEST_F(ContainerErrorsLogged, ListReportsBadIndicesAndSorts) {
    fw::VarnObjList<int> list(5);
    for (int v : {3, 1, 2}) list.Add(v);
    engine::ConsoleCapture console;
    // The read, the write and the removal each hit a bad index and log one line, giving the 3
    // counted below; the read also returns the default.
    EXPECT_EQ(list.Get(3), 0);
    list.Set(-1, 5);
    list.RemoveAt(7);
    EXPECT_EQ(console.Count(engine::ConsoleLevel::Error), 3);

    // The base reference shows that sorting, removal, counting and clearing work without knowing
    // the element type. The list goes from 1 2 3 to 2 3, then to 2 alone.
    fw::ObjListBase& base = list;
    base.Sort();
    EXPECT_EQ(list.Context, (std::vector<int>{1, 2, 3}));
    base.RemoveAt(0);
    EXPECT_TRUE(list.Remove(3));
    EXPECT_FALSE(list.Remove(3));
    EXPECT_EQ(base.Count(), 1);
    EXPECT_EQ(list.IndexOf(2), 0);
    base.Clear();
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
