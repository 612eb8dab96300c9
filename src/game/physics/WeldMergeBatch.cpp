#include "physics/WeldMergeBatch.h"

#include "physics/CoBody.h"

#include <cassert>

void WeldMergeBatch::open() { ++m_openCount; }

void WeldMergeBatch::close() {
    assert(m_openCount > 0 && "close without open");
    if (m_openCount > 0 && --m_openCount == 0) settle();
}

void WeldMergeBatch::take(BodyMembers& group) {
    if (group.m_inBatch) return;
    group.m_inBatch = true;
    m_groups.push_back(StrongPtr<BodyMembers>(&group));
}

void WeldMergeBatch::merge(CoBody& body0, CoBody& body1) {
    // The groups the two pieces are on now, held-back merges counted.
    BodyMembers* from = BodyMembers::of(body0.getBody());
    BodyMembers* onto = BodyMembers::of(body1.getBody());
    assert(from && onto && "merged bodies are made by CoBody");
    if (from == onto) return;
    take(*from);
    take(*onto);
    from->m_mergedInto = onto;
    onto->m_mergedGroups.push_back(from);
    if (!isOpen()) settle();
}

void WeldMergeBatch::settle() {
    // A move settles nothing again: its own checks come back here.
    if (m_settling || m_groups.empty()) return;
    m_settling = true;
    std::vector<StrongPtr<BodyMembers>> groups;
    groups.swap(m_groups);
    std::vector<BodyMembers*> open;
    for (const StrongPtr<BodyMembers>& top : groups) {
        if (top->m_mergedInto || top->m_mergedGroups.empty()) continue;
        // One at a time, a group's members went onto its target behind the
        // target's, each group bringing the groups merged onto it before then
        // behind its own members: a depth-first walk of the merge tree, in
        // merge order, gives the order the target's list would have reached.
        b2Body* target = top->body();
        open.assign(top->m_mergedGroups.rbegin(), top->m_mergedGroups.rend());
        while (!open.empty()) {
            BodyMembers* group = open.back();
            open.pop_back();
            for (auto it = group->list().begin(); it != group->list().end();) {
                CoBody* member = it->m_self;
                ++it;  // moving takes the member off this list
                member->attachToBody(target);
            }
            open.insert(open.end(), group->m_mergedGroups.rbegin(), group->m_mergedGroups.rend());
        }
    }
    for (const StrongPtr<BodyMembers>& group : groups) {
        group->m_mergedInto = nullptr;
        group->m_mergedGroups.clear();
        group->m_inBatch = false;
    }
    m_settling = false;
}

void WeldMergeBatch::drop() {
    for (const StrongPtr<BodyMembers>& group : m_groups) {
        group->m_mergedInto = nullptr;
        group->m_mergedGroups.clear();
        group->m_inBatch = false;
    }
    m_groups.clear();
}
