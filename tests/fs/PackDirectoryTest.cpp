/*
 * Round-trips a small in-memory pack tree through the directory encoder and decoder. One test
 * compares the decoded tree with its source and encodes it again; the other feeds the decoder each
 * shorter prefix of the same bytes. An empty string from the decoder counts as success.
 */
#include "fs/MountImplPackNode.h"
#include "fs/PackDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using fs::MountImplPackNode;

// Files beside folders, nesting, and times that need both halves of the i64.
StrongPtr<MountImplPackNode> sampleTree() {
    StrongPtr<MountImplPackNode> root(new MountImplPackNode());
    // The ranges run on from each other: 4 + 10 = 14, where deep.txt starts, and 14 + 6 = 20, the
    // size both tests hand the decoder.
    root->m_files["a.xml"] = {4, 10, 1700000000};
    root->m_files["B.bin"] = {14, 0, -1};
    StrongPtr<MountImplPackNode> sub(new MountImplPackNode());
    // The high half is 0x123 and the low half 0x456789ab, so losing either changes the time.
    sub->m_files["deep.txt"] = {14, 6, INT64_C(0x123456789ab)};
    sub->m_folders["empty"] = new MountImplPackNode();
    root->m_folders["sub"] = sub;
    return root;
}

void expectSameTree(const MountImplPackNode& a, const MountImplPackNode& b) {
    // Equal sizes must be settled first, since the loop checks only ia against its end and ib
    // would run past a shorter map.
    ASSERT_EQ(a.m_files.size(), b.m_files.size());
    for (auto ia = a.m_files.begin(), ib = b.m_files.begin(); ia != a.m_files.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first);
        EXPECT_EQ(ia->second.offset, ib->second.offset) << ia->first;
        EXPECT_EQ(ia->second.size, ib->second.size) << ia->first;
        EXPECT_EQ(ia->second.time, ib->second.time) << ia->first;
    }
    ASSERT_EQ(a.m_folders.size(), b.m_folders.size());
    for (auto ia = a.m_folders.begin(), ib = b.m_folders.begin(); ia != a.m_folders.end(); ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first);
        expectSameTree(*ia->second, *ib->second);
    }
}

TEST(PackDirectoryTest, EncodedDirectoryDecodesToTheSameTree) {
    StrongPtr<MountImplPackNode> tree = sampleTree();
    std::vector<unsigned char> bytes = fs::encodePackDirectory(*tree);
    MountImplPackNode back;
    EXPECT_EQ(fs::decodePackDirectory(bytes, 20, back), "");
    expectSameTree(*tree, back);
    EXPECT_EQ(fs::encodePackDirectory(back), bytes);
}

// A directory cut off anywhere must read as damaged, never as a smaller pack.
TEST(PackDirectoryTest, EveryCutOfADirectoryIsDamage) {
    std::vector<unsigned char> bytes = fs::encodePackDirectory(*sampleTree());
    // Starts at no bytes and stops one short of the full directory, which is valid.
    for (size_t length = 0; length < bytes.size(); ++length) {
        MountImplPackNode back;
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        EXPECT_NE(fs::decodePackDirectory(cut, 20, back), "") << "cut at " << length;
    }
}

}  // namespace
