#include "core/SmallList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes its number into the journal when it goes.
struct Journaled {
    Journaled(int n, std::vector<int>* journal) : number(n), journal(journal) {}
    Journaled(const Journaled& other) = default;
    Journaled& operator=(const Journaled& other) = default;
    ~Journaled() {
        if (journal) journal->push_back(number);
    }
    int number;
    std::vector<int>* journal;
};

}  // namespace

// Whether the values live inside the list or on the heap, they read back in
// the order they went in and go in that order, as a vector's do.
TEST(SmallList, KeepsAndLetsGoInOrderInsideOrOnTheHeap) {
    for (size_t size : {0u, 1u, 3u, 4u, 5u, 12u}) {
        std::vector<int> journal;
        {
            std::vector<Journaled> from;
            for (size_t i = 0; i < size; ++i) from.emplace_back(static_cast<int>(i), nullptr);
            SmallList<Journaled, 4> list(size);
            for (const Journaled& value : from) list.push_back(Journaled(value.number, &journal));
            journal.clear();  // the temporaries pushed
            ASSERT_EQ(list.size(), size);
            std::vector<int> read;
            for (const Journaled& value : list) read.push_back(value.number);
            std::vector<int> expected;
            for (size_t i = 0; i < size; ++i) expected.push_back(static_cast<int>(i));
            EXPECT_EQ(read, expected) << size;
        }
        std::vector<int> expected;
        for (size_t i = 0; i < size; ++i) expected.push_back(static_cast<int>(i));
        EXPECT_EQ(journal, expected) << "let go in order, size " << size;
    }
}

TEST(SmallList, CopiesAVector) {
    const std::vector<std::string> from{"a", "b", "c", "d", "e"};
    const SmallList<std::string, 2> onHeap(from);
    const SmallList<std::string, 8> inside(from);
    EXPECT_EQ(std::vector<std::string>(onHeap.begin(), onHeap.end()), from);
    EXPECT_EQ(std::vector<std::string>(inside.begin(), inside.end()), from);
}
